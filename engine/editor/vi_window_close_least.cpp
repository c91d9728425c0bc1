// The least form of closing a VI window on its close request: the
// clipboard VI only hides its window; only front-panel heaps close. At the
// outermost event level, for a VI no longer listed, or for a top-level VI
// (not polymorphic) that has callers, the VI is closed, every disposable
// VI goes and the application ends when this was the last VI window.
// Otherwise only the front panel closes.
#include "zr/app.h"
#include "zr/objheap.h"
#include "zr/panel_core.h"
#include "zr/panel_windows.h"
#include "zr/ui_loop.h"
#include "zr/vi.h"
#include "zr/window_ops.h"

namespace {
bool Listed(const VI *vi) {
  for (VI *v = TestSetHead(); v; v = v->next)
    if (v == vi) return true;
  return false;
}
}  // namespace

MgErr CloseVIWindow(ObjHeap heap, int32 flags) {
  VI *vi = heap ? ObjHeapOwnerVI(heap) : nullptr;
  if (!vi) return kErrNone;
  if (vi == gClipVI) {
    if (vi->panelWindow) WHide(vi->panelWindow);
    return kErrNone;
  }
  if (vi->fpHeap != heap) return kErrNone;
  const bool topLevelWithCallers =
      vi->kind == kVIKindTopLevel && !(vi->viFlags2 & kVI2Polymorphic) && vi->callers.Count() > 0;
  if (WIsAtRootLevel() || !Listed(vi) || topLevelWithCallers) {
    if (const MgErr err = CloseInstrument(vi, 1, 0, flags)) return err;
    CloseAllDisposableVIs(0);
    (void)QuitWhenLastVIClosed();
    return kErrNone;
  }
  CloseVIFrontPanel(vi);
  return kErrNone;
}
