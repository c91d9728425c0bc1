// Changing an engine window's style: the OS window of the old style is
// replaced by one of the new style at the same place, in the same show
// state, and the record moves over to it.
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_classes.h"
#include "ui/windows/window_record.h"
#include "zr/automation.h"
#include "zr/strings.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"

namespace {

// Where the new OS window goes: the content's global rect, or, out of the
// maximized or minimized state, the rect it is restored to.
Rect PlaceFor(WindHandle window, const WindowRecord *r, int32 state) {
  if (state == 2 || state == 3) return r->restore;
  Rect global;
  WGetGlobalRect(window, &global);
  return global;
}

void RestoreState(WindHandle window, uInt32 os, int32 state) {
  if (state == 3)
    WSetMaximized(window, 1, 0);
  else if (state == 2)
    (void)platform::ShowWindow(os, platform::SW_SHOWMINNOACTIVE);
}
}  // namespace

MgErr WChangeStyle(WindHandle window, int32 style, int32 *recreated) {
  if (recreated) *recreated = 0;
  window = WResolveWindow(window);
  WindowRecord *r = WRecordOf(window);
  if (!r) return kErrArg;
  if (IsSubpanelChild(r) || IsWrapped(r)) return kErrNone;
  if (r->portImage || r->paintDC || !WNotPainting()) return kErrArg;
  if (style == r->style) return kErrNone;
  if ((style ^ r->style) == kWStyleCloseable || !r->osWindow) {
    r->style = style;
    if (r->osWindow) WSetCloseable(window, style & kWStyleCloseable);
    return kErrNone;
  }
  const int32 state = WGetShowState(window);
  const Rect place = PlaceFor(window, r, state);
  uInt8 title[256];
  WGetTitle(window, title);
  uInt32 fresh = 0;
  if (WCreateOSWindow(style, title, &place, 0, 0, &fresh, 0) != kErrNone) return kErrNoOSWindow;
  EmbedDetachControls(window);
  r = WRecordOf(window);
  const uInt32 old = r->osWindow;
  const int32 oldStyle = r->style;
  const bool wasVisible = r->visible != 0;
  const bool hadFocus = platform::GetFocus() == old;
  if (wasVisible && WTrackingState() && WTrackingWindow() == window) WRequestTrackAbort();
  WRemoveRecordProperty(old);
  r->osWindow = fresh;
  r->style = style;
  WSetRecordProperty(fresh, window);
  (void)platform::ShowWindow(old, platform::SW_HIDE);
  (void)platform::DestroyWindow(old);
  r = WRecordOf(window);
  // The new OS window is not shown yet: showing it again tells the window.
  r->visible = 0;
  const bool showAgain =
      wasVisible || (style & kWStyleModal) || (IsFloater(oldStyle) && !IsFloater(style) && r->showPending);
  if (showAgain) WShow(window);
  RestoreState(window, fresh, state);
  if (hadFocus) (void)platform::SetFocus(fresh);
  EmbedAttachControls(window);
  if (recreated) *recreated = 1;
  return kErrNone;
}
