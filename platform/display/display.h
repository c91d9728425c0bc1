// The display that shows the engine's desktop: the framebuffer the
// desktop's composer fills is presented on it, and the user's input comes
// from it. Which one is used is chosen by the environment variable
// ZR_DISPLAY: "headless" (no screen: the frame is kept for capture and
// input is injected) or "x11" (the desktop in one window of the X server
// that DISPLAY names). Unset, X11 when DISPLAY is set and its server
// answers, else headless.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace platform {
// One piece of the user's input, in screen coordinates.
struct InputEvent {
  // kFocusIn and kFocusOut: the display's screen took or lost the input
  // focus of the user's system (the application comes to the front or goes
  // to the back); kCloseRequest: the user asked to close it;
  // kKeyboardChanged: the keyboard's map changed (another layout).
  enum class Kind : uint8_t {
    kPointerMove,
    kButtonDown,
    kButtonUp,
    kWheel,
    kKeyDown,
    kKeyUp,
    kFocusIn,
    kFocusOut,
    kCloseRequest,
    kKeyboardChanged
  };
  enum Button : uint8_t { kLeft, kRight, kMiddle };
  Kind kind = Kind::kPointerMove;
  POINT point{0, 0};        // pointer events
  Button button = kLeft;    // kButtonDown, kButtonUp
  int32_t wheelDelta = 0;   // kWheel: WHEEL_DELTA a notch, positive away from the user
  uint32_t virtualKey = 0;  // kKeyDown, kKeyUp: a VK_ code, 1 to 254
  uint32_t scanCode = 0;    // kKeyDown, kKeyUp: its low byte is reported
  bool extended = false;    // kKeyDown, kKeyUp: one of the extended keys (see window.h)
  // kKeyDown: whether the display typed the key itself. Then text is what
  // the key typed in its keyboard layout, as UTF-16 (empty for a key that
  // types nothing, a dead key say); text that comes without a key, as an
  // input method commits it, comes with VK_PACKET. Otherwise the window
  // layer types the key with the US layout.
  bool typed = false;
  std::u16string text{};
};

// What is presented: 32 bits a pixel (0x00RRGGBB), rows `stride` pixels
// apart, its top-left pixel at `origin` on the screen.
struct FrameView {
  const uint32_t *pixels;
  int32_t width, height, stride;
  POINT origin;
};

class Display {
 public:
  virtual ~Display() = default;
  // Shows the rects (screen coordinates, inside the frame) of the frame,
  // which stays valid until the next presentation.
  virtual void Present(const FrameView &frame, const RECT *rects, int count) = 0;
  // A descriptor that is readable while input waits; -1 for none.
  virtual int PollDescriptor() const = 0;
  // False when surely no input waits, known without a system call; true
  // when some may, and the descriptor tells. Any thread may ask.
  virtual bool MayHaveInput() const { return true; }
  // Takes the oldest input that waits; false when none does. Input is
  // taken one piece at a time, so that what one piece does (a press that
  // takes the capture, say) is done before the next is routed.
  virtual bool TakeInput(InputEvent *out) = 0;
  virtual void SetCursor(uintptr_t cursor) = 0;
  virtual void Bell(uint32_t type) = 0;
  // Memory for a frame of width x height pixels, rows `width` apart,
  // zero-filled, that the display presents without copying it (a segment
  // the X server shares); null when it has none for the calling thread,
  // and the frame is allocated as any other. The memory lives while the
  // pointer does, also past the display.
  virtual std::shared_ptr<uint32_t> FrameMemory(int, int) { return nullptr; }
  // Brings the screen to the front of the user's system and gives it the
  // input focus; a display of no screen has nothing to bring.
  virtual void BringToFront() {}
  // The key and shift state that type the character (UTF-16) on the
  // display's keyboard, in VkKeyScanA's form (platform/window/window.h);
  // -1 when no key types it. Any thread may ask. A display without a
  // keyboard of its own answers kNoKeyboardMap: the US layout answers.
  static constexpr int16_t kNoKeyboardMap = -2;
  virtual int16_t KeyForCharacter(char16_t) const { return kNoKeyboardMap; }
};

// Opens the display that ZR_DISPLAY names; null with the reason in *error
// when it names none that can be opened.
std::unique_ptr<Display> OpenDisplay(std::string *error);
}  // namespace platform
