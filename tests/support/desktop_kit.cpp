/*
 * Gives a test a desktop on the headless display: it opens one, feeds it input events, runs the
 * message loop and copies pixels out for comparison with text pictures. Input calls only inject
 * events; PumpUntilIdle dispatches the resulting messages and composes the desktop, so it belongs
 * between input and capture. The pointer position set by MovePointer is shared by all later
 * events. When the display is not the headless one, input is dropped and the screen captures come
 * back empty.
 */
#include "tests/support/desktop_kit.h"

#include "platform/locale/utf8_text.h"
#include "platform/window/desktop.h"
#include "platform/window/window_internal.h"
#include "tests/support/env_overrides.h"

namespace desktop_kit {
using namespace platform;

namespace {
// stride counts pixels, not bytes. The right and bottom edges are excluded, and an inverted
// rectangle gives a width or height of 0 and no pixels. r must already lie within the buffer, as
// nothing is checked here.
Capture Crop(const uint32_t *pixels, int stride, RECT r) {
  Capture out;
  out.width = std::max(0, r.right - r.left);
  out.height = std::max(0, r.bottom - r.top);
  out.pixels.reserve(size_t(out.width) * size_t(out.height));
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) out.pixels.push_back(pixels[size_t(y) * size_t(stride) + size_t(x)]);
  return out;
}
}  // namespace

::testing::AssertionResult Matches(const char *name, const Capture &capture, const text_picture::Legend &legend,
                                   const char *picture) {
  // The width is passed twice because a Capture's rows are packed, so its stride equals its width.
  return text_picture::MatchesPicture(name, capture.pixels.data(), capture.width, capture.height, capture.width, legend,
                                      picture);
}

TestDesktop::TestDesktop(int width, int height) {
  // One monitor with its corner at 0,0, so screen coordinates start at the top left of the frame.
  const MonitorConfig monitor{{0, 0, width, height}, {0, 0, width, height}, 32, 96};
  EXPECT_TRUE(SetMonitors(&monitor, 1));
  std::string error;
  {
    EnvOverrides env;
    env.Set("ZR_DISPLAY", std::string("headless"));
    EXPECT_TRUE(OpenDesktop(&error)) << error;
  }
  // The cast gives null for any other kind of display. The failure is recorded without stopping,
  // since gtest's fatal assertions cannot be used in a constructor; the other methods therefore
  // test display_.
  display_ = dynamic_cast<HeadlessDisplay *>(DesktopDisplay());
  if (!display_) ADD_FAILURE() << "the desktop's display is not the headless one";
}

TestDesktop::~TestDesktop() {
  CloseDesktop();
  SetMonitors(nullptr, 0);
}

int TestDesktop::PumpUntilIdle(bool translateKeys) {
  int count = 0;
  MSG msg;
  // PeekMessage does not wait, so the loop ends once the queue is empty; messages posted by a
  // handler are taken in the same run. The bound ends a loop whose handlers keep posting, and
  // reaching it fails the test.
  while (count < 10000 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    if (translateKeys) TranslateMessage(&msg);
    DispatchMessage(&msg);
    ++count;
  }
  EXPECT_LT(count, 10000) << "the desktop never became idle";
  ComposeDesktop();
  return count;
}

Capture TestDesktop::Screen() const {
  if (!display_) return Capture{};
  const FrameView frame = display_->Frame();
  return Crop(frame.pixels, frame.stride, RECT{0, 0, frame.width, frame.height});
}

Capture TestDesktop::Window(HWND window, bool clientOnly) const {
  const std::shared_ptr<gdi_detail::Surface> surface = window_detail::WindowSurface(window);
  // Climbs to the top-level window, on whose surface children are placed. WS_CHILD is tested as
  // well because GetParent also returns the owner of a popup, which would lead to the wrong
  // window.
  HWND top = window;
  while ((GetWindowLongA(top, GWL_STYLE) & WS_CHILD) && GetParent(top)) top = GetParent(top);
  RECT whole, client, topRect;
  if (!surface || !GetWindowRect(window, &whole) || !GetClientRect(window, &client) || !GetWindowRect(top, &topRect))
    return Capture{};
  // Places on the top-level window's surface.
  RECT r{whole.left - topRect.left, whole.top - topRect.top, whole.right - topRect.left, whole.bottom - topRect.top};
  if (clientOnly) {
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // A client rectangle starts at 0,0, so its right and bottom are the width and height to add to
    // the origin.
    r = RECT{origin.x - topRect.left, origin.y - topRect.top, origin.x - topRect.left + client.right,
             origin.y - topRect.top + client.bottom};
  }
  // Clipping keeps Crop inside the surface. A child reaching past it gives a smaller capture, and
  // one wholly outside gives an empty one.
  r = RECT{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, surface->width),
           std::min(r.bottom, surface->height)};
  return Crop(surface->pixels, surface->stride, r);
}

Capture TestDesktop::ScreenUnder(HWND window) const {
  RECT r;
  if (!display_ || !GetWindowRect(window, &r)) return Capture{};
  const FrameView frame = display_->Frame();
  // Screen coordinates become frame coordinates: with a frame origin of -100, a window at 20
  // starts in column 120. The pixels are the display's, so they need not match those of Window.
  r = RECT{std::max(r.left - frame.origin.x, 0), std::max(r.top - frame.origin.y, 0),
           std::min(r.right - frame.origin.x, frame.width), std::min(r.bottom - frame.origin.y, frame.height)};
  return Crop(frame.pixels, frame.stride, r);
}

void TestDesktop::Inject(InputEvent event) {
  if (display_) display_->Inject(event);
}

void TestDesktop::MovePointer(int x, int y) {
  pointer_ = POINT{x, y};
  Inject(InputEvent{.kind = InputEvent::Kind::kPointerMove, .point = pointer_});
}

void TestDesktop::Button(InputEvent::Button button, bool down) {
  Inject(InputEvent{
      .kind = down ? InputEvent::Kind::kButtonDown : InputEvent::Kind::kButtonUp, .point = pointer_, .button = button});
}

void TestDesktop::Wheel(int delta) {
  Inject(InputEvent{.kind = InputEvent::Kind::kWheel, .point = pointer_, .wheelDelta = delta});
}

void TestDesktop::Key(uint32_t virtualKey, uint32_t scanCode, bool down, bool extended) {
  Inject(InputEvent{.kind = down ? InputEvent::Kind::kKeyDown : InputEvent::Kind::kKeyUp,
                    .point = pointer_,
                    .virtualKey = virtualKey,
                    .scanCode = scanCode,
                    .extended = extended});
}

// Sends the press alone; the release is a separate Key call with down false.
void TestDesktop::KeyTyping(uint32_t virtualKey, uint32_t scanCode, const std::string &utf8) {
  Inject(InputEvent{.kind = InputEvent::Kind::kKeyDown,
                    .point = pointer_,
                    .virtualKey = virtualKey,
                    .scanCode = scanCode,
                    .typed = true,
                    .text = Utf8ToWide(utf8)});
}

void TestDesktop::Text(const std::string &utf8) {
  const std::u16string units = Utf8ToWide(utf8);
  for (size_t i = 0; i < units.size(); ++i) {
    // A character outside the 16-bit range is two units and must travel in one event: U+1F600 is
    // D83D DE00. A lone surrogate is sent by itself.
    const bool pair = units[i] >= 0xD800 && units[i] < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                      units[i + 1] < 0xE000;
    const std::u16string character = units.substr(i, pair ? 2 : 1);
    if (pair) ++i;
    Inject(InputEvent{.kind = InputEvent::Kind::kKeyDown,
                      .point = pointer_,
                      .virtualKey = VK_PACKET,
                      .typed = true,
                      .text = character});
    // Each character gets its own release, so no key is left down between characters.
    Inject(InputEvent{.kind = InputEvent::Kind::kKeyUp, .point = pointer_, .virtualKey = VK_PACKET});
  }
}
}  // namespace desktop_kit
