// A press on the grow box of a resizable window: the bottom-right square
// of its content, as wide as the system's vertical scroll bar and as high
// as its horizontal one. The press runs the window system's own sizing
// loop, as a press on the frame's bottom-right corner would, with the
// diagonal sizing cursor shown. The loop holds the main thread until the
// button is released, so the main loop's wakes go through the wake thread
// meanwhile.
#include "platform/system/system_look.h"
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_classes.h"
#include "ui/windows/window_cursors.h"
#include "ui/windows/window_record.h"
#include "zr/debug.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"

namespace {
bool InGrowBox(const WindowRecord *r, Point where) {
  const platform::SystemLook &look = platform::SystemLookGet();
  const Rect &content = r->content;
  return where.v >= content.bottom - look.hScrollBarHeight && where.v < content.bottom &&
         where.h >= content.right - look.vScrollBarWidth && where.h < content.right;
}
}  // namespace

int32 WHandleGrowClick(WindHandle window, Point where) {
  window = window ? WResolveWindow(window) : 0;
  const WindowRecord *r = WRecordOf(window);
  if (!r) {
    DInternalWarn("WHandleGrowClick: no such window");
    return 0;
  }
  if (!(r->style & kWStyleResizable) || IsSubpanelChild(r) || !r->osWindow || !InGrowBox(r, where)) return 0;
  const uInt32 os = r->osWindow;
  (void)WSetCursorID(kCursorSizeNWSE);
  Point at = where;
  WLocalToGlobal(window, &at);
  const platform::LPARAM screen = platform::LPARAM((uInt32(uInt16(at.v)) << 16) | uInt16(at.h));
  const WScopedWakeMode mode(kWakeModeWakeThread);
  // The loop runs at the depth of the window procedure that got the
  // press, as inside any default processing.
  const int32 lowered = WNestingDepth() > 0 ? 1 : 0;
  WChangeNestingDepth(-lowered);
  (void)WDefProc(os, platform::WM_NCLBUTTONDOWN, platform::HTBOTTOMRIGHT, screen);
  WChangeNestingDepth(lowered);
  return 1;
}
