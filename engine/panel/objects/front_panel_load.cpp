// Load and Unload of the Front Panel, the root object of a panel heap: it
// binds the VI's data space to the panel and unbinds it again.
#include "panel/objects/panel_load_internal.h"
#include "zr/ds_buffers.h"
#include "zr/memory.h"

using namespace panelload;

namespace {
constexpr uInt32 kPanelLoadPending = 0x4000000;

void RecordDataSpace(ObjHeap heap, int32 panel, UHandle ds) {
  PanelRecord<PanelFrontPanel>(heap, panel)->dataSpace = ds;
  const int32 root = (*heap)->root;
  if (Holds(heap, root, kHdrExtSize)) *PanelRecord<UHandle>(heap, root + kHdrExtDataSpace) = ds;
}
}  // namespace

MgErr FrontPanelLoad(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelFrontPanel))) return kErrNone;
  // Words that hold handles in memory mean nothing when read from a file.
  PanelRecord<PanelFrontPanel>(heap, object)->region = nullptr;
  if (const int32 top = PanelFrontPanelOf(heap)) PanelPartOf(heap, top)->flags &= ~kPanelLoadPending;
  const LoadTarget target = TargetOf(heap);
  RecordDataSpace(heap, object, target.dataSpace);
  if (target.dataSpace && *target.dataSpace) {
    DSAttachPanel(*target.dataSpace, heap, false, 0);
    DSSetPanelOpen(heap, target.vi->panelWindow != 0);
  }
  return kErrNone;
}

MgErr FrontPanelUnload(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelFrontPanel))) return kErrNone;
  const UHandle ds = PanelRecord<PanelFrontPanel>(heap, object)->dataSpace;
  if (ds && *ds) {
    DSSetPanelOpen(heap, false);
    DSAttachPanel(*ds, nullptr, false, 0);
  }
  RecordDataSpace(heap, object, nullptr);
  if (const UHandle region = PanelRecord<PanelFrontPanel>(heap, object)->region) DSDisposeHandle(region);
  PanelRecord<PanelFrontPanel>(heap, object)->region = nullptr;
  return kErrNone;
}
