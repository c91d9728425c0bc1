// The rectangle a dialog places itself against for an object of a panel:
// the object's visible body where the object has one (the content of a
// container, the frame of a refnum), else its bounds words.
#include "zr/obj_class.h"
#include "zr/panel_object.h"
#include "exec/run/vi_state_queries.h"

namespace {
// A Connector Pane is no Part: its rectangle follows its first word.
struct ConnectorPaneRecord {
  int32 word0;
  Rect bounds;
};

// The bounds of the object's part with that part id (index 0); the
// object's own when it has no such part.
bool PartBounds(ObjHeap heap, int32 object, int32 partId, Rect *bounds) {
  const int32 part = FindPart(heap, object, partId, 0);
  *bounds = PanelPartOf(heap, part ? part : object)->bounds;
  return part != 0;
}
}  // namespace

int32 GetObjBoundsForDlg(ObjHeap heap, int32 object, Rect *bounds, Bool32 *found) {
  if (!heap || !*heap || !object || !bounds || !found || (*heap)->kind != kObjHeapFrontPanel) return 0;
  bool isFound = true;
  switch (PanelObjClass(heap, object)) {
    case kClassFrontPanel:
      *bounds = PanelPartOf(heap, object)->bounds;
      break;
    case kClassArray:
    case kClassCluster:
    case kClassTabControl:
    case kClassRadioButtons:
      isFound = PartBounds(heap, object, kPartContent, bounds);
      break;
    case kClassRefNum:
      isFound = PartBounds(heap, object, kPartFrame, bounds);
      break;
    case kClassConnectorPane:
      *bounds = PanelRecord<ConnectorPaneRecord>(heap, object)->bounds;
      break;
    case kClassPage:
      *bounds = PanelRecord<PanelPage>(heap, object)->bounds;
      (void)oGetBounds(heap, object, ObjArg(bounds), 0);
      isFound = false;
      break;
    default:
      *bounds = PanelPartOf(heap, object)->bounds;
      isFound = false;
      break;
  }
  *found = isFound;
  return 1;
}
