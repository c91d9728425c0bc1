// Where engine windows stand: the content rect and its origin, the place
// on the screen, size limits, the frame a style adds, show states and the
// monitors. Coordinates are the engine's i16 rects and packed points; the
// OS window's rects are converted field by field.
#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_record.h"
#include "zr/automation.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {

// Rect is ordered top, left, bottom, right, unlike RECT, and holds 16 bits a field, so larger
// coordinates are cut off.
Rect ToRect(const platform::RECT &r) { return Rect{int16(r.top), int16(r.left), int16(r.bottom), int16(r.right)}; }

// False for a window without an OS window as well as for a subpanel child.
bool IsTopLevel(const WindowRecord *r) { return r->osWindow && !IsSubpanelChild(r); }

// Offsets 20 and 24 carry the change in width and height, not the new size; offset 32 carries the
// size state passed in.
void SendResized(WindHandle window, int32 dw, int32 dh, int32 before) {
  WEventRec event{};
  event.kind = kEvtResized;
  event.window = window;
  event.source = kEventSourceEngine;
  event.SetI32(20, dw);
  event.SetI32(24, dh);
  event.SetI32(32, before);
  (void)WSendEvent(&event);
}
}  // namespace

void WGetRect(WindHandle window, Rect *rect) {
  const WindowRecord *r = WResolvedRecord(window);
  *rect = r ? r->content : Rect{0, 0, 0, 0};
}

void WGetContentRectOrigin(WindHandle window, Point *origin) {
  Rect content;
  WGetRect(window, &content);
  *origin = Point{content.top, content.left};
}

// Position comes from the screen position, size from the content rect. With content top 10, left
// 20, bottom 110, right 220 and a screen position of v 50, h 60, the result is top 50, left 60,
// bottom 150, right 260.
void WGetGlobalRect(WindHandle window, Rect *rect) {
  const WindowRecord *r = WResolvedRecord(window);
  if (!r) {
    *rect = Rect{0, 0, 0, 0};
    return;
  }
  const Point at = r->screenPosition;
  *rect = Rect{at.v, at.h, int16(at.v + r->content.bottom - r->content.top),
               int16(at.h + r->content.right - r->content.left)};
}

// Takes the content's place on the screen, without the frame. The OS window goes first, then the
// record is brought in line, with a moved event and a resized event only for what differs. Results
// of the OS calls are not looked at. Subpanel children and wrapped windows skip the OS part and
// have just their record changed.
void WSize(WindHandle window, const Rect *globalRect) {
  window = WResolveWindow(window);
  WindowRecord *r = WRecordOf(window);
  if (!r || !globalRect) return;
  const uInt32 os = r->osWindow;
  if (IsTopLevel(r) && !IsWrapped(r)) {
    const intptr_t style = platform::GetWindowLongA(os, platform::GWL_STYLE);
    // A minimized or maximized window is put back to its normal state before it is placed, so that
    // the new rect applies to a normal window.
    if (style & platform::WS_MINIMIZE) (void)platform::ShowWindow(os, platform::SW_SHOWNOACTIVATE);
    if (style & platform::WS_MAXIMIZE) (void)platform::ShowWindow(os, platform::SW_RESTORE);
    const WOSStyles s = WMapStyle(r->style);
    // Grown by the frame that the style adds, so that the content and not the frame's outer edge
    // lands on the given rect.
    platform::RECT frame{globalRect->left, globalRect->top, globalRect->right, globalRect->bottom};
    (void)platform::AdjustWindowRectEx(&frame, s.style, false, s.exStyle);
    (void)platform::SetWindowPos(os, 0, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                                 platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
  }
  // SetWindowPos and ShowWindow run the window procedure before they return, so the record may be
  // gone or already changed by now. It is fetched again and compared afresh below.
  r = WRecordOf(window);
  if (!r) return;
  const Point at{globalRect->top, globalRect->left};
  if (at.v != r->screenPosition.v || at.h != r->screenPosition.h) {
    r->screenPosition = at;
    WEventRec moved{};
    moved.kind = kEvtMoved;
    moved.window = window;
    moved.source = kEventSourceEngine;
    (void)WSendEvent(&moved);
    // The handler of the moved event may have disposed the window.
    if (!(r = WRecordOf(window))) return;
  }
  const int32 width = globalRect->right - globalRect->left, height = globalRect->bottom - globalRect->top;
  const int32 oldWidth = r->content.right - r->content.left, oldHeight = r->content.bottom - r->content.top;
  if (width == oldWidth && height == oldHeight) return;
  // Only the right and bottom edges change. The content's origin stays, and with it the local
  // coordinates of what is in the window.
  r->content.right = int16(r->content.left + width);
  r->content.bottom = int16(r->content.top + height);
  WRecalcClipRegion(r);
  if (window == WCurrentPortWindow()) WSetPort(window);
  SendResized(window, width - oldWidth, height - oldHeight, r->sizeState);
}

// Moving is sizing with an unchanged size. A window at left 60 sent to h 100 has its rect offset
// by 40, and WSize then finds no difference in width or height.
void WMove(WindHandle window, int16 h, int16 v) {
  Rect global;
  WGetGlobalRect(window, &global);
  DOffsetRect(&global, int16(h - global.left), int16(v - global.top));
  WSize(window, &global);
}

// Renumbers the local coordinates; the window stays put on the screen and keeps its size. Content
// of 0, 0, 100, 200 given the origin v 30, h 10 becomes top 30, left 10, bottom 130, right 210.
void WSetOriginEx(WindHandle window, Point origin, int32 moveChildren) {
  window = WResolveWindow(window);
  WindowRecord *r = WRecordOf(window);
  if (!r) return;
  // Done while the content rect still has the old origin; the subpanels follow after the rect and
  // clip have been updated.
  if (moveChildren) EmbedMoveControls(window, origin.h, origin.v);
  const int16 dv = int16(origin.v - r->content.top), dh = int16(origin.h - r->content.left);
  DOffsetRect(&r->content, dh, dv);
  if (r->clipSet) DOffsetRect(&r->clipRect, dh, dv);
  WRecalcClipRegion(r);
  if (moveChildren) WRepositionSubpanels();
  WReapplyPort(window);
}

void WSetOrigin(WindHandle window, Point origin) { WSetOriginEx(window, origin, 1); }

// A null pointer leaves that limit as it was. The window's present size is then fitted to the
// limits at once.
void WSetSizeLimits(WindHandle window, const Point *minSize, const Point *maxSize) {
  WindowRecord *r = WResolvedRecord(window);
  if (!r) return;
  if (minSize) r->minSize = PackSize(minSize->v, minSize->h);
  if (maxSize) r->maxSize = PackSize(maxSize->v, maxSize->h);
  Rect global;
  WGetGlobalRect(window, &global);
  const int32 width = global.right - global.left, height = global.bottom - global.top;
  // std::clamp needs a lower bound no greater than the upper one, so a maximum below the minimum
  // is raised to it: minimum 200 and maximum 100 give a width of 200.
  const int32 fitWidth =
      std::clamp<int32>(width, PackedWidth(r->minSize), std::max(PackedWidth(r->minSize), PackedWidth(r->maxSize)));
  const int32 fitHeight =
      std::clamp<int32>(height, PackedHeight(r->minSize), std::max(PackedHeight(r->minSize), PackedHeight(r->maxSize)));
  if (fitWidth == width && fitHeight == height) return;
  global.right = int16(global.left + fitWidth);
  global.bottom = int16(global.top + fitHeight);
  WSize(window, &global);
}

// Adjusting an empty rect leaves just the frame's outsets: top and left come out zero or negative,
// bottom and right zero or positive. Adding them field by field to a content rect gives the outer
// frame, as WGetFrameRect does.
void WGetShellRect(int32 style, Rect *frame) {
  const WOSStyles s = WMapStyle(style);
  platform::RECT r{0, 0, 0, 0};
  (void)platform::AdjustWindowRectEx(&r, s.style, false, s.exStyle);
  *frame = ToRect(r);
}

// A point outside every monitor gets the nearest one. The rect is the whole monitor, not the work
// area without the taskbar.
void WGetScreenRect(Point at, Rect *screen) {
  platform::MONITORINFO info{};
  (void)platform::GetMonitorInfo(
      platform::MonitorFromPoint(platform::POINT{at.h, at.v}, platform::MONITOR_DEFAULTTONEAREST), &info);
  *screen = ToRect(info.rcMonitor);
}

// Without an OS window the primary monitor is asked; 32 is the answer when the monitor's
// configuration can't be read.
int32 WWindowDepth(uInt32 osWindow) {
  platform::MonitorConfig config{};
  const platform::HMONITOR monitor = osWindow
                                         ? platform::MonitorFromWindow(osWindow, platform::MONITOR_DEFAULTTONEAREST)
                                         : platform::MonitorFromPoint({0, 0}, platform::MONITOR_DEFAULTTOPRIMARY);
  return platform::GetMonitorConfig(monitor, &config) ? config.bitsPerPixel : 32;
}

// Takes the size from the OS window instead of giving it one. A client rect starts at 0, 0, so its
// right and bottom are the width and height. No event is sent and the clip region is not
// recalculated here.
void WFitToClientSize(WindHandle window) {
  WindowRecord *r = WRecordOf(window);
  platform::RECT client{};
  if (!r || !platform::GetClientRect(r->osWindow, &client)) return;
  r->content.right = int16(r->content.left + client.right);
  r->content.bottom = int16(r->content.top + client.bottom);
}

// Answers 0 for shown, 1 for hidden, 2 for minimized and 3 for maximized, the numbers
// WSetShowState takes. Without an OS window the record's visible flag decides between 0 and 1.
int32 WGetShowState(WindHandle window) {
  const WindowRecord *r = WResolvedRecord(window);
  if (!r || !r->osWindow) return r && r->visible ? 0 : 1;
  const intptr_t style = platform::GetWindowLongA(r->osWindow, platform::GWL_STYLE);
  if (!(style & platform::WS_VISIBLE)) return 1;
  // Tested before the maximized bit, so a window with both bits set counts as minimized.
  if (style & platform::WS_MINIMIZE) return 2;
  if (style & platform::WS_MAXIMIZE) return 3;
  return 0;
}

void WSetMaximized(WindHandle window, int32 maximize, int32 activate) {
  WindowRecord *r = WResolvedRecord(window);
  if (!r || !r->osWindow) return;
  if (maximize) {
    // Saved before the call, which changes the window's place and size.
    WGetGlobalRect(window, &r->restore);
    (void)platform::ShowWindow(r->osWindow, platform::SW_SHOWMAXIMIZED);
  } else {
    (void)platform::ShowWindow(r->osWindow, activate ? platform::SW_SHOWNORMAL : platform::SW_SHOWNOACTIVATE);
  }
}

// Without the minimizable style the call does nothing, for restoring as well as for minimizing.
void WSetMinimized(WindHandle window, int32 minimize, int32 activate) {
  const WindowRecord *r = WResolvedRecord(window);
  if (!r || !r->osWindow || !(r->style & kWStyleMinimizable)) return;
  const int command = minimize ? (activate ? platform::SW_SHOWMINIMIZED : platform::SW_SHOWMINNOACTIVE)
                               : (activate ? platform::SW_RESTORE : platform::SW_SHOWNOACTIVATE);
  (void)platform::ShowWindow(r->osWindow, command);
}

// Hiding and minimizing return at once, so only states 0 and 3 reach the reordering at the end.
// The window brought to the front there is the active document, which need not be the one passed
// in.
void WSetShowState(WindHandle window, int32 state, int32 keepOrder) {
  window = WResolveWindow(window);
  switch (state) {
    case 0:
      if (WGetShowState(window) == 2)
        WSetMinimized(window, 0, 1);
      else if (WGetShowState(window) == 3)
        WSetMaximized(window, 0, 1);
      else
        WShow(window);
      break;
    case 1: WHide(window); return;
    case 2: WSetMinimized(window, 1, 1); return;
    case 3: WSetMaximized(window, 1, 1); break;
    default: DWarn("WSetShowState: state %d", int(state)); return;
  }
  if (!keepOrder)
    if (const WindHandle front = WActiveDocWind()) WBringToFront(front);
}

// Through the top-level host: a subpanel child's points pass every level.
void WGlobalToLocal(WindHandle window, Point *point) {
  window = WResolveWindow(window);
  const WindHandle top = WGetTopLevelWindow(window);
  const WindowRecord *r = WRecordOf(top);
  const uInt32 os = WGetHWND(top);
  if (!r || !point) return;
  platform::POINT p{point->h, point->v};
  // Client coordinates start at 0, 0, so the content's origin is added afterwards. With the client
  // area at screen h 300, v 200 and an origin of h 10, v 20, the global point h 350, v 260 becomes
  // client 50, 60 and local h 60, v 80.
  if (os) (void)platform::ScreenToClient(os, &p);
  *point = Point{int16(p.y + r->content.top), int16(p.x + r->content.left)};
  if (window != top) *point = WAncestorToChildPoint(window, *point, top);
}

void WLocalToGlobal(WindHandle window, Point *point) {
  window = WResolveWindow(window);
  const WindHandle top = WGetTopLevelWindow(window);
  const WindowRecord *r = WRecordOf(top);
  const uInt32 os = WGetHWND(top);
  if (!r || !point) return;
  // The steps of WGlobalToLocal in reverse: first up from the child to its top-level host, then
  // off with the host's content origin, then to the screen.
  if (window != top) *point = WChildToAncestorPoint(window, *point, top);
  platform::POINT p{point->h - r->content.left, point->v - r->content.top};
  if (os) (void)platform::ClientToScreen(os, &p);
  *point = Point{int16(p.y), int16(p.x)};
}

void WLocalRectToGlobal(WindHandle window, Rect *rect) {
  Point topLeft{rect->top, rect->left}, bottomRight{rect->bottom, rect->right};
  WLocalToGlobal(window, &topLeft);
  WLocalToGlobal(window, &bottomRight);
  *rect = Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
}

void WGetFrameRect(WindHandle window, Rect *rect) {
  Rect frame;
  WGetGlobalRect(window, rect);
  WGetShellRect(WGetStyle(window), &frame);
  *rect = Rect{int16(rect->top + frame.top), int16(rect->left + frame.left), int16(rect->bottom + frame.bottom),
               int16(rect->right + frame.right)};
}

namespace {
// Bits per pixel times planes (at least one) of a device context.
int32 ContextDepth(platform::HDC dc) {
  const int planes = platform::GetDeviceCaps(dc, platform::PLANES);
  return int32((planes > 0 ? planes : 1) * platform::GetDeviceCaps(dc, platform::BITSPIXEL));
}

// The smallest depth of the monitors; the desktop's when none is known.
int32 ScreenDepth() {
  int32 depth = 0;
  const int monitors = platform::GetSystemMetrics(platform::SM_CMONITORS);
  // Monitor handles are taken to be the numbers from 1 up to the monitor count. A depth of 0 means
  // none has been read yet, so the first one read is taken whatever it is.
  for (int i = 1; i <= monitors; ++i) {
    platform::MonitorConfig config{};
    if (platform::GetMonitorConfig(platform::HMONITOR(i), &config) && (!depth || config.bitsPerPixel < depth))
      depth = config.bitsPerPixel;
  }
  // The desktop's context is used only when the monitor count is 0. If monitors are counted but
  // none can be read, the answer is 0, which WGetDepth turns into 8.
  if (monitors > 0) return depth;
  const platform::HDC desktop = platform::GetDC(0);
  if (!desktop) {
    DWarn("GDI calls failing");
    return 0;
  }
  depth = ContextDepth(desktop);
  (void)platform::ReleaseDC(0, desktop);
  return depth;
}
}  // namespace

// Answers 1 only when the stored depth has changed; an unknown window gives 0 as well.
int32 WRecalcColorDepth(WindHandle window) {
  WindowRecord *r = WResolvedRecord(window);
  if (!r) return 0;
  const int16 depth = int16(WWindowDepth(r->osWindow));
  if (depth == r->colourDepth) return 0;
  r->colourDepth = depth;
  return 1;
}

// For a window this is the depth last stored in its record, not a new measurement; 0 as the window
// asks for the screens. A depth of 0 or less brings a warning and 8.
int32 WGetDepth(WindHandle window) {
  int32 depth = 0;
  if (!window) {
    depth = ScreenDepth();
  } else if (const WindowRecord *r = WResolvedRecord(window)) {
    depth = r->colourDepth;
  }
  if (depth > 0) return depth;
  DWarn(" window's color depth (%ld) is bad", long(depth));
  return 8;
}

void WGetPortRect(WindHandle window, Rect *rect) {
  const WindowRecord *r = WResolvedRecord(window);
  *rect = r ? r->portRect : Rect{0, 0, 0, 0};
}

// Leaves an empty port rect with both corners at the point.
void WSetPortRectToPoint(WindHandle window, Point at) {
  if (WindowRecord *r = WResolvedRecord(window)) r->portRect = Rect{at.v, at.h, at.v, at.h};
}

uintptr_t WGetPaintDC(WindHandle window) {
  const WindowRecord *r = WResolvedRecord(window);
  return r ? r->paintDC : 0;
}

// Hands back the previous context so that the caller can restore it with a second call. A 0 can
// also mean that there is no such window.
uintptr_t WSwapPaintDC(WindHandle window, uintptr_t dc) {
  WindowRecord *r = WResolvedRecord(window);
  if (!r) return 0;
  const uintptr_t before = r->paintDC;
  r->paintDC = dc;
  return before;
}

void WSetPortImage(WindHandle window, int32 image) {
  if (WindowRecord *r = WResolvedRecord(window)) r->portImage = image;
}

// A window that can't be resolved counts as disposed, so false means that a record exists.
bool WIsDisposed(WindHandle window) {
  const WindowRecord *r = WResolvedRecord(window);
  return !r || r->disposed;
}
