// Load of tables and listboxes: the place of their private data and the
// flag repairs of their classes.
#include "panel/objects/panel_load_internal.h"

using namespace panelload;

namespace {
constexpr int32 kListboxPlaceAt = 40;
constexpr int32 kTablePlaceAt = 44;
constexpr int32 kListboxStateAt = 48;
constexpr uInt32 kListboxStaleSelection = 0x100000;
constexpr uInt32 kDigitalTableFlags = 0x130;
constexpr int16 kPartDigitalTableCells = 100;
constexpr uInt32 kVersionListboxState = 0x07006002;
}  // namespace

MgErr DigitalTableLoad(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelDDO))) return kErrNone;
  DataObjectBaseLoad(heap, object);
  if (const MgErr err = LoadDSPlace(heap, object, kTablePlaceAt)) return err;
  // The flags belong to the cell part, which shows them.
  PanelPart *table = PanelPartOf(heap, object);
  const uInt32 moved = table->flags & kDigitalTableFlags;
  table->flags &= ~kDigitalTableFlags;
  if (const int32 cells = FindPart(heap, object, kPartDigitalTableCells, 0)) PanelPartOf(heap, cells)->flags |= moved;
  return kErrNone;
}

MgErr TableControlLoad(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelDDO))) return kErrNone;
  DataObjectBaseLoad(heap, object);
  return LoadDSPlace(heap, object, kTablePlaceAt);
}

MgErr ListboxLoad(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelDDO))) return kErrNone;
  DataObjectBaseLoad(heap, object);
  if (LoadingVersion() > kVersionListboxState && Holds(heap, object, kListboxStateAt + 4))
    *PanelRecord<int32>(heap, object + kListboxStateAt) = 0;
  if (const MgErr err = LoadDSPlace(heap, object, kListboxPlaceAt)) return err;
  PanelPartOf(heap, object)->flags &= ~kListboxStaleSelection;
  return kErrNone;
}
