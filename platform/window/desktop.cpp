// The desktop: its display, its framebuffer, the damage still to compose,
// and when to compose it.
#include "platform/window/desktop.h"

#include "platform/threads/os_thread.h"
#include "platform/time/clock.h"
#include "platform/window/window_internal.h"

namespace platform {
namespace window_detail {
namespace {
using gdi_detail::Region;
using gdi_detail::Surface;

// While busy, the desktop's thread shows what changed at most this often.
constexpr uint32_t kFrameTicks = 16;

// The desktop's lock comes after the window lock.
struct Desktop {
  std::mutex lock;
  std::unique_ptr<Display> display;
  std::shared_ptr<Surface> frame;
  RECT screen{};  // the monitors' bounds: where the frame lies
  Region damage;  // screen coordinates
  // The layers of the composition under way, kept between compositions so
  // that its storage is made once; empty outside ComposeDesktop.
  std::vector<Layer> layers;
  std::atomic<uint32_t> thread{0};
  std::atomic<uint32_t> lastComposed{0};
};

Desktop &TheDesktop() {
  static Desktop *desktop = new Desktop;
  return *desktop;
}

RECT MonitorBounds() {
  const int32_t left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return RECT{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

FrameView ViewOf(const Desktop &d) {
  if (!d.frame) return FrameView{nullptr, 0, 0, 0, {0, 0}};
  return FrameView{d.frame->pixels, d.frame->width, d.frame->height, d.frame->stride, {d.screen.left, d.screen.top}};
}

// Under the desktop's lock: a frame of the monitors' bounds, all of it to
// be composed. The display lets the old one go at once.
bool MakeFrame(Desktop &d) {
  d.screen = MonitorBounds();
  const int width = d.screen.right - d.screen.left, height = d.screen.bottom - d.screen.top;
  // Memory the display presents without copying, when it has some.
  std::shared_ptr<uint32_t> shown;
  if (d.display && width > 0 && height > 0) {
    d.frame.reset();
    shown = d.display->FrameMemory(width, height);
  }
  d.frame = shown ? Surface::MakeOver(std::move(shown), width, height) : Surface::Make(width, height, 32);
  d.damage = Region(d.screen);
  DesktopChanged() = true;
  if (d.display) d.display->Present(ViewOf(d), nullptr, 0);
  return d.frame != nullptr;
}

// Under the window lock: the shown top-level windows back to front into
// the empty list, and what changed on their surfaces added to the damage.
void TakeLayers(std::vector<Layer> &layers, Region *damage) {
  const std::vector<HWND> &order = TopLevelOrder();
  layers.reserve(order.size());
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const Window *w = FindWindow(*it);
    if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE) || !w->surface) continue;
    pixman_box32_t drawn;
    if (w->surface->damage && w->surface->damage->Take(&drawn)) {
      Region changed(RECT{drawn.x1, drawn.y1, drawn.x2, drawn.y2});
      changed.Offset(w->rect.left, w->rect.top);
      damage->Unite(changed);
    }
    const uint8_t alpha = (w->exStyle & WS_EX_LAYERED) ? w->alpha : 255;
    if (alpha > 0) layers.push_back(Layer{w->surface, w->rect, alpha});
  }
}

// Routes the display's next input, on the desktop's thread. The source
// stays ready while more waits: the retrievals between take what this
// piece of input made first.
void RouteNextInput(int, void *) {
  Display *display = DesktopDisplay();
  InputEvent event;
  if (display && display->TakeInput(&event)) RouteInput(event);
}

// Whether the display may have input for RouteNextInput, asked before its
// descriptor is polled.
bool DisplayMayHaveInput(void *) {
  Desktop &d = TheDesktop();
  std::lock_guard<std::mutex> hold(d.lock);
  return d.display && d.display->MayHaveInput();
}

// Under the desktop's lock: presents the composed area of the frame.
void Present(Desktop &d, const Region &dirty) {
  int count = 0;
  const pixman_box32_t *boxes = dirty.Boxes(&count);
  // One box, the common case, is presented without making a list.
  if (count == 1) {
    const RECT one{boxes[0].x1, boxes[0].y1, boxes[0].x2, boxes[0].y2};
    d.display->Present(ViewOf(d), &one, 1);
    return;
  }
  std::vector<RECT> rects;
  rects.reserve(size_t(count));
  for (int i = 0; i < count; ++i) rects.push_back(RECT{boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
  d.display->Present(ViewOf(d), rects.data(), count);
}
}  // namespace

std::atomic<bool> &DesktopChanged() {
  static std::atomic<bool> changed{false};
  return changed;
}

void NoteScreenDamage(const RECT &rect) {
  Desktop &d = TheDesktop();
  std::lock_guard<std::mutex> hold(d.lock);
  if (!d.display) return;
  d.damage.Unite(Region(rect));
  DesktopChanged() = true;
}

namespace {
// ComposeWhenDue once something changed; out of line, so that the common
// case saves no registers.
[[gnu::noinline]] void ComposeChangedWhenDue(bool idle) {
  Desktop &d = TheDesktop();
  if (d.thread.load(std::memory_order_relaxed) != OsThreadId()) return;
  if (!idle && TickCount() - d.lastComposed < kFrameTicks) return;
  ComposeDesktop();
}
}  // namespace

void ComposeWhenDue(bool idle) {
  // Every retrieval comes here: the common case, nothing changed, costs
  // one load.
  if (DesktopChanged().load()) ComposeChangedWhenDue(idle);
}

// Called by SetMonitors after the monitors changed: the frame takes their
// new bounds.
void RemakeDesktopFrame() {
  Desktop &d = TheDesktop();
  std::lock_guard<std::mutex> hold(d.lock);
  if (d.display) MakeFrame(d);
}
}  // namespace window_detail

using namespace window_detail;

bool OpenDesktop(std::string *error) {
  Desktop &d = TheDesktop();
  std::lock_guard<std::mutex> hold(d.lock);
  if (d.display) {
    *error = "a desktop is open already";
    return false;
  }
  d.display = OpenDisplay(error);
  if (!d.display) return false;
  if (!MakeFrame(d)) {
    d.display.reset();
    *error = "no memory for the desktop's framebuffer";
    return false;
  }
  const int fd = d.display->PollDescriptor();
  if (fd >= 0 && !AddMessageSource(fd, RouteNextInput, nullptr, DisplayMayHaveInput)) {
    d.display.reset();
    d.frame.reset();
    *error = "the desktop's input cannot be watched: too many message sources";
    return false;
  }
  d.display->Present(ViewOf(d), nullptr, 0);
  d.thread = OsThreadId();
  d.lastComposed = TickCount();
  return true;
}

void CloseDesktop() {
  Desktop &d = TheDesktop();
  std::lock_guard<std::mutex> hold(d.lock);
  if (!d.display) return;
  if (d.display->PollDescriptor() >= 0) RemoveMessageSource(d.display->PollDescriptor());
  d.display.reset();
  d.frame.reset();
  d.damage.Clear();
  d.thread = 0;
}

Display *DesktopDisplay() {
  Desktop &d = TheDesktop();
  std::lock_guard<std::mutex> hold(d.lock);
  return d.display.get();
}

bool ComposeDesktop() {
  Desktop &d = TheDesktop();
  Region dirty;
  std::unique_lock<std::mutex> hold(d.lock, std::defer_lock);
  {
    // The layers and the damage are taken together, so that no change
    // falls between them.
    std::lock_guard<std::mutex> windows(WindowLock());
    hold.lock();
    // A frame that could not be made for the monitors composes nothing.
    if (!d.display || !d.frame) return false;
    DesktopChanged() = false;
    TakeLayers(d.layers, &dirty);
    dirty.Unite(d.damage);
    d.damage.Clear();
  }
  d.lastComposed = TickCount();
  dirty.IntersectRect(d.screen);
  if (!dirty.Empty()) {
    ComposeLayers(*d.frame, POINT{d.screen.left, d.screen.top}, dirty, d.layers);
    Present(d, dirty);
  }
  // The surfaces go with their windows, not at the next composition.
  d.layers.clear();
  return true;
}

namespace {
std::atomic<HWND> gCloseWindow{0};
}  // namespace

void SetDesktopCloseWindow(HWND window) { gCloseWindow = window; }

HWND window_detail::DesktopCloseWindow() { return gCloseWindow.load(); }

bool MessageBeep(UINT type) {
  if (Display *display = DesktopDisplay()) display->Bell(type);
  return true;
}
}  // namespace platform
