// Where windows stand on the screen. Nothing is drawn yet, so
// each window record's rectangle, visibility, zoom state, host window,
// stacking order, content origin, keyboard hook and special mode are kept
// in a side table keyed by the window's handle. Entries of windows that no
// longer exist are dropped when met.
#include <vector>

#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "zr/debug.h"
#include "zr/window_ops.h"

namespace {

struct Placement {
  WindHandle window;
  Rect rect;
  bool visible;
  bool zoomed;
  WindHandle host;
  uInt32 stackOrder;  // higher is nearer the front
  Point origin;       // the content point shown at the top-left corner
  bool keyboardHook;  // keys reach the panel's hook before the window
  bool specialMode;
};

// The frame of a titled window: a 20-pixel title bar and 4-pixel borders.
constexpr Rect kFrame = {-24, -4, 4, 4};

std::vector<Placement> gPlacements;
uInt32 gNextStackOrder = 1;

void DropGonePlacements() {
  for (auto it = gPlacements.begin(); it != gPlacements.end();)
    it = WindowExists(it->window) ? it + 1 : gPlacements.erase(it);
}

// The window's entry, made when missing; NULL for a window that does not
// exist.
Placement *PlacementOf(WindHandle window) {
  DropGonePlacements();
  if (!WindowExists(window)) return nullptr;
  for (Placement &p : gPlacements)
    if (p.window == window) return &p;
  gPlacements.push_back({window, {0, 0, 0, 0}, false, false, 0, 0, {0, 0}, false, false});
  return &gPlacements.back();
}

}  // namespace

// The screen is the desktop's primary monitor.
void WSetScreenRect(const Rect *screen) {
  if (!screen) {
    platform::SetMonitors(nullptr, 0);
    return;
  }
  const platform::RECT r{screen->left, screen->top, screen->right, screen->bottom};
  const platform::MonitorConfig one{r, r, 32, 96};
  if (!platform::SetMonitors(&one, 1)) DWarn("WSetScreenRect: an empty screen is refused");
}

void WGetScreenRect(Rect *screen) {
  platform::MONITORINFO info{};
  platform::GetMonitorInfo(1, &info);
  *screen = Rect{int16(info.rcMonitor.top), int16(info.rcMonitor.left), int16(info.rcMonitor.bottom),
                 int16(info.rcMonitor.right)};
}

void WGetShellRect(int32 style, Rect *frame) {
  *frame = (style & kWStyleEventHandler) ? Rect{0, 0, 0, 0} : kFrame;
}

WindHandle WCreateWindow(int32 style, WEventProc proc, intptr_t refValue, const Rect *rect, bool show) {
  const WindHandle window = WNewWindowRecord(style, proc, refValue);
  Placement *p = PlacementOf(window);
  if (!p) return window;
  if (rect) p->rect = *rect;
  p->visible = show;
  p->stackOrder = gNextStackOrder++;
  return window;
}

MgErr WSetWindowRect(WindHandle window, const Rect *rect) {
  Placement *p = PlacementOf(window);
  if (!p || !rect) return kErrArg;
  p->rect = *rect;
  return kErrNone;
}

MgErr WGetWindowRect(WindHandle window, Rect *rect) {
  Placement *p = PlacementOf(window);
  if (!p || !rect) return kErrArg;
  *rect = p->rect;
  return kErrNone;
}

void WShow(WindHandle window, bool show) {
  if (Placement *p = PlacementOf(window)) p->visible = show;
}

bool WIsVisible(WindHandle window) {
  const Placement *p = PlacementOf(window);
  return p && p->visible;
}

bool WIsZoomed(WindHandle window) {
  const Placement *p = PlacementOf(window);
  return p && p->zoomed;
}

void WSetZoomed(WindHandle window, bool zoomed) {
  if (Placement *p = PlacementOf(window)) p->zoomed = zoomed;
}

void WBringToFront(WindHandle window) {
  if (Placement *p = PlacementOf(window)) {
    p->visible = true;
    p->stackOrder = gNextStackOrder++;
  }
}

WindHandle WFrontWindow(void) {
  DropGonePlacements();
  const Placement *front = nullptr;
  for (const Placement &p : gPlacements)
    if (p.visible && (!front || p.stackOrder > front->stackOrder)) front = &p;
  return front ? front->window : 0;
}

void WSetSubpanelHost(WindHandle window, WindHandle host) {
  if (Placement *p = PlacementOf(window)) p->host = host;
}

bool WIsSubpanelWindow(WindHandle window) {
  const Placement *p = PlacementOf(window);
  return p && p->host != 0;
}

int32 WSendCloseEvent(WindHandle window) {
  if (!WindowExists(window)) return 0;
  WEventRec event{};
  event.kind = kEvtCloseRequest;
  event.window = window;
  return WSendEvent(&event);
}

void WSetOrigin(WindHandle window, Point origin) {
  if (Placement *p = PlacementOf(window)) p->origin = origin;
}

Point WGetOrigin(WindHandle window) {
  const Placement *p = PlacementOf(window);
  return p ? p->origin : Point{0, 0};
}

void WSetKeyboardHook(WindHandle window, bool installed) {
  if (Placement *p = PlacementOf(window)) p->keyboardHook = installed;
}

bool WHasKeyboardHook(WindHandle window) {
  const Placement *p = PlacementOf(window);
  return p && p->keyboardHook;
}

void WSetSpecialMode(WindHandle window, bool on) {
  if (Placement *p = PlacementOf(window)) p->specialMode = on;
}

bool WInSpecialMode(WindHandle window) {
  const Placement *p = PlacementOf(window);
  return p && p->specialMode;
}
