// Load of tables and listboxes: the place of their private data, a
// table's font table from its stored font map, and the flag repairs of
// their classes.
#include "panel/objects/panel_load_internal.h"
#include "zr/byte_order.h"
#include "zr/memory.h"
#include "zr/text_record.h"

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

namespace {
constexpr int32 kStdTablePlaceAt = 40;
constexpr int32 kStdTableFontsAt = 68;
constexpr int32 kStdTableStateAt = 72;

// The table's font table from its stored font map 'HOBJ' (the next
// sub-resource): a big-endian count of at least 1, then that many
// big-endian font numbers, each a font of the VI's font table.
MgErr LoadTableFonts(ObjHeap heap, int32 object) {
  UHandle map = nullptr;
  if (const MgErr err = PanelLoadNextSubResource(heap, FourCharTag("HOBJ"), &map)) return err;
  const int32 size = AZGetHandleSize(map);
  int32 count = 0;
  if (size >= 4) {
    RevBL(*map);
    count = *reinterpret_cast<const int32 *>(*map);
  }
  MgErr err = kErrNone;
  if (count <= 0) {
    PL_INTERNAL("Error in table font map");
    err = kErrBadData;
  } else if (count > (size - 4) / 4) {
    err = kErrBadData;
  }
  // The map becomes the font table in place: each number turned into a font.
  int32 *entries = reinterpret_cast<int32 *>(*map) + 1;
  for (int32 i = 0; !err && i < count; ++i) {
    RevBL(&entries[i]);
    entries[i] = TLoadFontReference(LoadingFile(heap), entries[i]);
  }
  if (err) {
    AZDisposeHandle(map);
    return err;
  }
  *PanelRecord<UHandle>(heap, object + kStdTableFontsAt) = map;
  return kErrNone;
}
}  // namespace

MgErr StdTableLoad(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, kStdTableStateAt + 4)) return kErrNone;
  *PanelRecord<UHandle>(heap, object + kStdTableFontsAt) = nullptr;
  *PanelRecord<UHandle>(heap, object + kStdTableStateAt) = nullptr;
  if (const MgErr err = LoadDSPlace(heap, object, kStdTablePlaceAt)) return err;
  DataObjectBaseLoad(heap, object);
  return LoadTableFonts(heap, object);
}

MgErr StdTableUnload(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, kStdTableStateAt + 4)) return kErrNone;
  if (UHandle fonts = *PanelRecord<UHandle>(heap, object + kStdTableFontsAt)) {
    // {count, fonts}: each font is a reference the load took.
    const int32 count = *reinterpret_cast<const int32 *>(*fonts);
    for (int32 i = 0; i < count; ++i) TDisposeFont(reinterpret_cast<const int32 *>(*fonts)[1 + i]);
    AZDisposeHandle(fonts);
  }
  DSDisposeHandle(*PanelRecord<UHandle>(heap, object + kStdTableStateAt));
  *PanelRecord<UHandle>(heap, object + kStdTableFontsAt) = nullptr;
  *PanelRecord<UHandle>(heap, object + kStdTableStateAt) = nullptr;
  return kErrNone;
}
