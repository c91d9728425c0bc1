// Making engine windows: the record, and the OS window of the class and
// styles that the record's style bits map to.
#include <cstring>

#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_classes.h"
#include "ui/windows/window_record.h"
#include "zr/config.h"
#include "zr/debug.h"
#include "zr/strings.h"
#include "zr/window_ops.h"

using platform::HWND;
using platform::RECT;

namespace {
// The dialog-frame bit of a modal frame's OS style.
constexpr uint32_t kOSModalFrame = 0x80;

bool UseTaskBar() {
  Bool32 on = 0;
  (void)CfgGetDefaultC(kCfgBool, "useTaskBar", &on);  // missing: off
  return on != 0;
}

RECT ToRECT(const Rect &r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// A rect on another monitor than the placement window's moves onto that
// monitor, by the origin of its work area.
void PlaceOnMonitorOf(HWND placement, RECT *rect) {
  const platform::HMONITOR target = platform::MonitorFromWindow(placement, platform::MONITOR_DEFAULTTONEAREST);
  if (!target || platform::MonitorFromRect(rect, platform::MONITOR_DEFAULTTONEAREST) == target) return;
  platform::MONITORINFO info{};
  if (!platform::GetMonitorInfo(target, &info)) return;
  // Both edges move by the same amount, so the size stays: with a work area origin of (1920, 0),
  // left 100 and right 500 become 2020 and 2420.
  rect->left += info.rcWork.left;
  rect->right += info.rcWork.left;
  rect->top += info.rcWork.top;
  rect->bottom += info.rcWork.top;
}

// Takes the commands out of the system menu that the styles have no use for.
void TrimSystemMenu(HWND window, int32 style, uint32_t osStyle) {
  const platform::HMENU menu = platform::GetSystemMenu(window, false);
  if (!menu) return;
  // Without either box, Maximize, Size, Restore and Minimize all go. A window with just a minimize
  // box keeps Restore, which brings it back from the minimized state.
  if (!(osStyle & platform::WS_MAXIMIZEBOX)) {
    (void)platform::DeleteMenu(menu, platform::SC_MAXIMIZE, platform::MF_BYCOMMAND);
    (void)platform::DeleteMenu(menu, platform::SC_SIZE, platform::MF_BYCOMMAND);
    if (!(osStyle & platform::WS_MINIMIZEBOX))
      (void)platform::DeleteMenu(menu, platform::SC_RESTORE, platform::MF_BYCOMMAND);
  }
  if (!(osStyle & platform::WS_MINIMIZEBOX))
    (void)platform::DeleteMenu(menu, platform::SC_MINIMIZE, platform::MF_BYCOMMAND);
  // Greyed, not deleted, so that Close can be enabled later if the style becomes closeable.
  if (!(style & kWStyleCloseable))
    (void)platform::EnableMenuItem(menu, platform::SC_CLOSE, platform::MF_BYCOMMAND | platform::MF_GRAYED);
}

// The window to create a new one behind: for documents, the oldest modal
// window, unless that one floats.
WindHandle InsertBehindFor(int32 style) {
  if (style & (kWStyleModal | kWStyleFloater)) return 0;
  WindHandle oldest = 0;
  // The stack is linked from the newest window down, so the last one reached is the oldest; an
  // empty stack leaves 0.
  for (WindHandle w = WModalStackTop(); w; w = WRecordOf(w)->nextModal) oldest = w;
  const WindowRecord *r = WRecordOf(oldest);
  return r && !IsFloater(r->style) ? oldest : 0;
}

// While a modal window is up, a floater that is neither modal nor allowed over modals is only
// marked showPending. With no modal window up, a floater that is not modal is marked the same way
// if no document window is active. Everything else is shown at once.
void ShowNewWindow(WindHandle window, WindowRecord *r) {
  const int32 style = r->style;
  if (WModalStackTop() && !IsFloater(style)) {
    WShow(window);
  } else if (WModalStackTop()) {
    if (style & (kWStyleModal | kWStyleFloaterOverModal))
      WShow(window);
    else
      r->showPending = 1;
  } else if (IsFloater(style) && !(style & kWStyleModal) && !WActiveDocWind()) {
    r->showPending = 1;
  } else {
    WShow(window);
  }
}
}  // namespace

// Builds the OS styles bit by bit, then lets the floater and modal cases adjust them, so those
// come last. For example, caption, resizable, minimizable and modal without floating give a thick
// frame with a maximize box; the minimize box is set first and then cleared, and the dialog-frame
// bit is added.
WOSStyles WMapStyle(int32 style) {
  WOSStyles s{kDocumentClass, 0, 0};
  if (style == kWStyleEventHandler) {
    s.style = platform::WS_SYSMENU | platform::WS_MINIMIZEBOX;  // for frame computations only
    return s;
  }
  if (style & kWStyleCaption) {
    s.style = platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_CLIPCHILDREN;
    s.exStyle = platform::WS_EX_WINDOWEDGE | ((style & kWStyleModal) ? 0 : platform::WS_EX_CLIENTEDGE);
  } else {
    s.style = platform::WS_POPUP | platform::WS_CLIPCHILDREN;
  }
  if (style & kWStyleResizable) s.style |= platform::WS_THICKFRAME | platform::WS_MAXIMIZEBOX;
  if (style & kWStyleMinimizable) {
    s.style |= platform::WS_MINIMIZEBOX;
    if (UseTaskBar()) s.exStyle |= platform::WS_EX_APPWINDOW;
  } else {
    s.exStyle |= platform::WS_EX_CONTROLPARENT;
  }
  if (style & kWStyleBorder) s.style |= platform::WS_BORDER;
  if (IsFloater(style)) {
    s.exStyle |= platform::WS_EX_TOPMOST;
    // A floating modal takes the menu class and no dialog-frame bit, so WCreateOSWindow makes the
    // root window its owner.
    if (style & kWStyleModal) s.className = kMenuClass;
  } else if (style & kWStyleModal) {
    s.style |= kOSModalFrame;
    s.exStyle |= platform::WS_EX_DLGMODALFRAME;
    if (style & kWStyleResizable) s.style &= ~platform::WS_MINIMIZEBOX;
  }
  return s;
}

// Turns the content rect into a frame rect and creates an OS window for it. An existing OS window
// instead gets just the new title and size, keeping its position and its OS styles.
MgErr WCreateOSWindow(int32 style, ConstPStr title, const Rect *rect, int32 visible, uInt32 insertBehind,
                      uInt32 *osWindow, uInt32 existingOSWindow) {
  if (style == kWStyleUnlisted || style == kWStyleEventHandler || !osWindow) {
    DWarn("WCreateOSWindow: no OS window for style 0x%x", unsigned(style));
    return kErrArg;
  }
  *osWindow = 0;
  // A Pascal string holds at most 255 characters, so with the closing zero it fits in 256 bytes.
  char text[256];
  if (title)
    PToCStr(title, text);
  else
    text[0] = 0;
  const WOSStyles s = WMapStyle(style);
  const HWND parent = WGetParentHWND();
  // A modal frame is owned by the parent window, if there is one, which keeps it above that
  // window; other windows belong to the root window.
  const HWND owner = (s.style & kOSModalFrame) && parent ? parent : WRootOSWindow();
  RECT frame = ToRECT(*rect);
  const bool topMost = (s.exStyle & platform::WS_EX_TOPMOST) != 0;
  const bool ownedModal = (s.style & kOSModalFrame) && owner == parent && parent;
  // Monitor placement works on the content rect, so it comes before AdjustWindowRectEx adds the
  // frame.
  if (s.className == kDocumentClass && WGetPlacementHWND() && !existingOSWindow && !((ownedModal) || topMost))
    PlaceOnMonitorOf(WGetPlacementHWND(), &frame);
  else if (!(style & kWStyleCaption) && ownedModal && !topMost)
    PlaceOnMonitorOf(parent, &frame);
  (void)platform::AdjustWindowRectEx(&frame, s.style, false, s.exStyle);
  HWND window = existingOSWindow;
  if (window) {
    (void)platform::SetWindowTextA(window, text);
    (void)platform::SetWindowPos(window, 0, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                                 platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
  } else {
    window = WCreateClassWindow(s.exStyle, s.className, text, s.style, frame, owner);
    if (!window) return kErrNoOSWindow;
    TrimSystemMenu(window, style, s.style);
  }
  if (visible) {
    constexpr uInt32 kKeepPlace = platform::SWP_NOSIZE | platform::SWP_NOMOVE;
    constexpr uInt32 kQuiet = platform::SWP_NOACTIVATE | platform::SWP_NOOWNERZORDER;
    // This sets the stacking order: none of the flags shows a hidden window, which is left to
    // ShowNewWindow.
    if (insertBehind || topMost) {
      (void)platform::SetWindowPos(window, insertBehind ? insertBehind : platform::HWND_TOPMOST, 0, 0, 0, 0,
                                   kKeepPlace | kQuiet);
    } else {
      (void)platform::SetWindowPos(window, platform::HWND_TOP, 0, 0, 0, 0,
                                   kKeepPlace | (platform::IsWindowVisible(window) ? 0 : kQuiet));
    }
  }
  *osWindow = window;
  return kErrNone;
}

WindHandle WCreateEx(int32 style, ConstPStr title, WEventProc proc, const Rect *rect, int32, int32 visible,
                     intptr_t refValue, uInt32 existingOSWindow, int32 animation) {
  const WindHandle window = WNewRecord();
  if (!window) return 0;
  WindowRecord *r = WRecordOf(window);
  r->eventProc = proc;
  r->refValue = refValue;
  r->style = style;
  r->animation = animation;
  // An unlisted window gets a record but neither a list entry nor an OS window; an event handler
  // is listed but has no OS window.
  if (style != kWStyleUnlisted) WListInsert(window);
  if (style == kWStyleEventHandler) return window;
  Rect global = rect ? *rect : Rect{0, 0, 0, 0};
  // A missing, empty or inverted rect becomes 5 by 5 at the origin.
  if (global.left >= global.right || global.top >= global.bottom) global = Rect{0, 0, 5, 5};
  if (style != kWStyleUnlisted) {
    const WindowRecord *behind = WRecordOf(InsertBehindFor(style));
    uInt32 os = 0;
    if (WCreateOSWindow(style, title, &global, visible, behind ? behind->osWindow : 0, &os, existingOSWindow) !=
        kErrNone) {
      // A record without its OS window would have its callers draw into
      // nothing: it goes, as when it cannot be allocated.
      WListRemove(window);
      WFreeRecord(window);
      return 0;
    }
    r = WRecordOf(window);
    WSetRecordProperty(os, window);
    if (existingOSWindow) {
      // Kept so that disposal can hand the window back to its own procedure. The property is
      // already set when ZRDChildProc starts to receive messages.
      r->oldWindowProc = platform::GetWindowLongA(os, platform::GWL_WNDPROC);
      (void)platform::SetWindowLongA(os, platform::GWL_WNDPROC, reinterpret_cast<intptr_t>(ZRDChildProc));
    }
    r->screenPosition = Point{global.top, global.left};
    r->osWindow = os;
  }
  // Content is in local coordinates: a global rect of top 100, left 50, bottom 400, right 650
  // gives {0, 0, 300, 600}.
  r->content = Rect{0, 0, int16(global.bottom - global.top), int16(global.right - global.left)};
  r->colourDepth = int16(WWindowDepth(r->osWindow));
  r->restore = global;
  r->minSize = PackSize(1, 1);
  r->maxSize = PackSize(30000, 30000);
  WRecalcClipRegion(r);
  WEventRec created{};
  created.kind = kEvtWindowCreated;
  created.window = window;
  created.source = kEventSourceEngine;
  (void)WDispatchEvent(&created);
  // The handler of the created event may have destroyed the window, so the record is read again;
  // the handle is returned even then, and nothing is shown.
  r = WRecordOf(window);
  if (!r || r->disposed) return window;
  if (existingOSWindow) WFitToClientSize(window);
  if (visible) ShowNewWindow(window, r);
  return window;
}

WindHandle WCreate(int32 style, ConstPStr title, WEventProc proc, const Rect *rect, int32 ignored, int32 visible,
                   intptr_t refValue) {
  return WCreateEx(style, title, proc, rect, ignored, visible, refValue, 0, 0);
}
