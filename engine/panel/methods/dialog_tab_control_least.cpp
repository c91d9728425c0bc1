// The least form of the dialog-style control tests, which the tests of
// the other control classes complete: a tab control has the system look
// when its page selector's frame is a procedural picture that says it is
// the system's tab pane.
#include "panel/objects/panel_heap_checks.h"
#include "zr/images.h"
#include "zr/panel_draw.h"
#include "zr/panel_methods.h"

using namespace panelobj;

namespace {
// What a procedural picture answers to message 18 when it is the system's
// tab pane.
constexpr int32 kSystemTabPaneAnswer = 3;
}  // namespace

Bool32 IsDialogTabControl(ObjHeap heap, int32 tab) {
  if (!heap || !ObjIsKindOf(heap, tab, kClassTabControl) || !HoldsRecord(heap, tab, sizeof(PanelGrouper))) return false;
  const int32 selector = FindPart(heap, tab, kPartTabPageSelector, 0);
  if (!selector || !HoldsRecord(heap, selector, sizeof(PanelGrouper))) return false;
  const int32 frame = FindPart(heap, selector, kPartFrame, 0);
  if (!frame || !ObjIsKindOf(heap, frame, kClassCosmetic) || !HoldsRecord(heap, frame, sizeof(PanelCosmetic)))
    return false;
  const ImageID image = ImageOfTag(PanelRecord<PanelCosmetic>(heap, frame)->imageTag);
  return image && IGetType(image) == kProcImage && IProcImageMsg18(image) == kSystemTabPaneAnswer;
}
