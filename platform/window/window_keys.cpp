// Keys: each press and release the display reports becomes a key message
// for the focus window, and the key pressed last repeats while it is held.
//
// The repeat runs on a thread timer of the thread that routes the input
// (the desktop's), so it follows the tick clock, wakes that thread's wait
// like any timer, and stands still under a test's clock until the test
// moves it. The timer is made afresh for each repeat: it fires at the next
// repeat's tick, and a thread that comes to it late sends one message
// whose repeat count covers the repeats it missed. The held key's record,
// under its own lock, says which timer is the live one; a timer that finds
// it is not (the repeat ended on another thread, which cannot kill it)
// kills itself.
#include <mutex>

#include "platform/threads/os_thread.h"
#include "platform/time/clock.h"
#include "platform/window/desktop.h"
#include "platform/window/window_input_internal.h"
#include "platform/window/window_internal.h"

namespace platform {
namespace window_detail {
namespace {
// A press or release, or a repeat, as it becomes a key message.
struct KeyStroke {
  UINT key;
  uint32_t scanCode;
  bool extended;
  bool down;
  bool wasDown;
  bool alt;  // Alt is down (for a release: was down before it)
  uint32_t repeats;
  bool typed;  // the display typed it: text is what it typed
  std::u16string text;
};

struct HeldKeyRecord {
  std::mutex lock;
  bool active = false;
  KeyStroke stroke{};
  uint32_t nextRepeat = 0;  // tick
  uintptr_t timer = 0;      // a thread timer of `thread`
  uint32_t thread = 0;
};

HeldKeyRecord &TheHeldKey() {
  static HeldKeyRecord *held = new HeldKeyRecord;
  return *held;
}

bool RepeatsWhenHeld(UINT key) {
  switch (key) {
    case VK_LBUTTON:
    case VK_RBUTTON:
    case VK_MBUTTON:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_PACKET: return false;
    default: return true;
  }
}

void QueueKeyMessage(const KeyStroke &k) {
  const HWND focus = GetFocus();
  if (!focus) return;
  const bool context = k.alt && !KeyIsDown(VK_CONTROL);
  const bool system = context || k.key == VK_F10;
  const uint32_t bits = (k.repeats & 0xFFFF) | (k.scanCode & 0xFF) << 16 | uint32_t(k.extended) << 24 |
                        uint32_t(context) << 29 | uint32_t(k.wasDown) << 30 | uint32_t(!k.down) << 31;
  const UINT message = system ? (k.down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (k.down ? WM_KEYDOWN : WM_KEYUP);
  const MSG msg{focus, message, WPARAM(k.key), LPARAM(bits), TickCount(), LastPointerPosition()};
  if (k.down) NoteKeyText(msg, k.typed ? k.text : UsLayoutText(k.key, ShiftKeysNow()));
  QueueInputMessage(&msg);
}

// Under the record's lock: ends the repeat. Only the thread that made the
// timer can kill it; elsewhere it kills itself when it fires.
void EndRepeatLocked(HeldKeyRecord &h) {
  if (h.active && h.thread == OsThreadId()) KillTimer(0, h.timer);
  h.active = false;
  h.timer = 0;
}

void RepeatHeldKey(HWND, UINT, uintptr_t id, uint32_t);

// Under the record's lock: the timer for the next repeat, from now.
void ArmRepeatLocked(HeldKeyRecord &h, uint32_t now) {
  if (h.timer) KillTimer(0, h.timer);
  h.timer = SetTimer(0, 0, h.nextRepeat - now, RepeatHeldKey);
  h.thread = OsThreadId();
  h.active = h.timer != 0;
}

void StartRepeat(const KeyStroke &press) {
  HeldKeyRecord &h = TheHeldKey();
  std::lock_guard<std::mutex> hold(h.lock);
  EndRepeatLocked(h);
  h.stroke = press;
  h.stroke.wasDown = true;
  const uint32_t now = TickCount();
  h.nextRepeat = now + kKeyRepeatDelay;
  ArmRepeatLocked(h, now);
}

void EndRepeatOf(UINT key) {
  HeldKeyRecord &h = TheHeldKey();
  std::lock_guard<std::mutex> hold(h.lock);
  if (h.active && h.stroke.key == key) EndRepeatLocked(h);
}

void RepeatHeldKey(HWND, UINT, uintptr_t id, uint32_t) {
  HeldKeyRecord &h = TheHeldKey();
  KeyStroke repeat;
  {
    std::lock_guard<std::mutex> hold(h.lock);
    if (!h.active || h.timer != id || h.thread != OsThreadId()) {
      KillTimer(0, id);
      return;
    }
    // The key was let go where no release reached (the desktop closed).
    if (!KeyIsDown(h.stroke.key) || !DesktopDisplay()) {
      EndRepeatLocked(h);
      return;
    }
    const uint32_t now = TickCount();
    const int32_t late = int32_t(now - h.nextRepeat);
    if (late >= 0) {
      repeat = h.stroke;
      repeat.repeats = 1 + uint32_t(late) / kKeyRepeatInterval;
      if (repeat.repeats > 0xFFFF) {
        repeat.repeats = 0xFFFF;
        h.nextRepeat = now + kKeyRepeatInterval;
      } else {
        h.nextRepeat += repeat.repeats * kKeyRepeatInterval;
      }
    }
    ArmRepeatLocked(h, now);
    if (late < 0) return;
  }
  repeat.alt = KeyIsDown(VK_MENU);
  QueueKeyMessage(repeat);
}
}  // namespace

void RouteKey(const InputEvent &event) {
  const UINT key = event.virtualKey;
  if (key == 0 || key > 0xFE) return;  // names no key
  const bool down = event.kind == InputEvent::Kind::kKeyDown;
  const bool wasDown = KeyIsDown(key);
  const bool altBefore = KeyIsDown(VK_MENU);
  SetKeyDown(key, down);
  const KeyStroke stroke{key, event.scanCode, event.extended, down, wasDown, down ? KeyIsDown(VK_MENU) : altBefore,
                         1,   event.typed,    event.text};
  if (down && RepeatsWhenHeld(key))
    StartRepeat(stroke);
  else if (!down)
    EndRepeatOf(key);
  QueueKeyMessage(stroke);
}
}  // namespace window_detail
}  // namespace platform
