// The tracking loop: the events of a track, one per call, read by the
// tracker while the mouse follows something.
//
// Each pass of the loop first serves a pending wake with the idle step (as
// the main loop does, only for the first three messages of each burst of
// twelve, so that input cannot starve engine work); the idle step's events
// for the tracking window end up in the tracking queue, which is read
// next. Then one window message is taken. The tracking window's own mouse,
// key and wheel messages become the event at once; what else the loop
// takes is dispatched as the pump would, and the track is over when that
// ended it (the window lost activation, the application went to the back,
// the window is being re-created). With no message, the loop waits on the
// main wake event, which input for the main thread ends as well: for ever
// (time-out -1) or until the time-out is nearly over; at the time-out the
// tracker gets the mouse at rest, kind 4, so that a held mouse can keep
// scrolling.
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "ui/windows/window_input.h"
#include "zr/automation.h"
#include "zr/debug.h"
#include "zr/thread.h"
#include "zr/time.h"
#include "zr/ui_loop.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {
using platform::MSG;
using platform::UINT;

constexpr int32 kTrackIdleBurstLimit = 3;
constexpr int32 kTrackBurstRun = 10;
constexpr UINT kCancelModeMessage = 0x001F;
// The loop waits for the time left less this, and only while at least
// twice this is left: the rest of a time-out passes without a wait.
constexpr int32 kTrackWaitMargin = 1;

int32 gTrackBurst;

bool TrackIsOver() { return !WTrackingState() || WApplicationInactive() || WTrackAbortState() == kTrackAbortRequested; }

// The end of the track as the tracker hears of it.
void TrackEnded(WEventRec *event) {
  event->kind = kEvtTrackEnded;
  WSetTrackAbortState(kTrackAbortReported);
}

WEventRec TrackInputEvent(int32 kind, WindHandle window) {
  WEventRec event{};
  event.kind = kind;
  event.window = window;
  event.source = kEventSourceInput;
  return event;
}

bool IsKeyMessage(UINT message) { return message >= platform::WM_KEYFIRST && message <= platform::WM_KEYLAST; }

// A key or character event made of the message, with its points; false
// when the message makes none for the tracker.
bool TrackedKey(const MSG &msg, WindHandle window, WEventRec *event) {
  WEventRec key = TrackInputEvent(kEvtKeyDown, window);
  switch (msg.message) {
    case platform::WM_KEYDOWN:
      // A key-down starts afresh: no character it made earlier is pending.
      WClearKeySuppression();
      if (!WTranslateKeyDown(msg.lParam, uInt32(msg.wParam), &key)) return false;
      // Modifier keys alone say nothing to a tracker; the modifier word of
      // its next event tells.
      if (IsModifierKeyCode(key.GetI16(kEvtKeyCode))) return false;
      WNoteHeldKey(&key);
      break;
    case platform::WM_SYSKEYDOWN:
      WClearKeySuppression();
      if (!WTranslateKeyDown(msg.lParam, uInt32(msg.wParam), &key)) return false;
      key.kind = kEvtKeyDown;
      key.SetI16(kEvtKeyCode, int16(kKeyMenu));
      break;
    case platform::WM_CHAR:
      if (!WTranslateChar(msg.lParam, uInt32(msg.wParam), &key)) return false;
      WNoteHeldKey(&key);
      break;
    case platform::WM_SYSCHAR:
      if (!WTranslateChar(msg.lParam, uInt32(msg.wParam), &key)) return false;
      key.kind = kEvtKeyDown;
      key.SetI16(kEvtKeyCode, int16(kKeyMenu));
      break;
    case platform::WM_KEYUP:
    case platform::WM_SYSKEYUP: {
      // No event, but the key is no longer held.
      WEventRec up{};
      WTranslateKeyUp(msg.lParam, uInt32(msg.wParam), &up);
      WReleaseHeldKey(&up);
      return false;
    }
    default: return false;
  }
  key.window = window;
  key.source = kEventSourceInput;
  (void)WFillEventPoints(window, &key, nullptr);
  *event = key;
  return true;
}

// The kind and button of the tracked mouse messages; false for others.
bool TrackedMouseKind(UINT message, int32 *kind, int16 *button) {
  switch (message) {
    case platform::WM_MOUSEMOVE: *kind = kEvtMouseMoved, *button = 0; return true;
    case platform::WM_LBUTTONDOWN:
    case platform::WM_LBUTTONDBLCLK: *kind = kEvtMouseDown, *button = 1; return true;
    case platform::WM_LBUTTONUP: *kind = kEvtMouseUp, *button = 1; return true;
    case platform::WM_RBUTTONDOWN: *kind = kEvtRightMouseDown, *button = 2; return true;
    case platform::WM_RBUTTONUP: *kind = kEvtMouseUp, *button = 2; return true;
    default: return false;
  }
}

// The message's point is where the mouse was: it is the last global mouse
// point already, which the event's points are filled from.
void TrackedMouse(const MSG &msg, int32 kind, int16 button, WindHandle window, WEventRec *event) {
  WEventRec mouse = TrackInputEvent(kind, window);
  int32 modifiers = WGetModifiers();
  if (kind == kEvtMouseDown || kind == kEvtRightMouseDown)
    modifiers |= WClickCount(msg.time, Point{int16(msg.pt.y), int16(msg.pt.x)}, button);
  else if (kind == kEvtMouseUp && WDoubleClickPending())
    modifiers |= kModDoubleClick;
  const Point before = WLastLocalMousePoint();
  const Point local = WFillEventPoints(window, &mouse, nullptr);
  if (kind == kEvtMouseMoved && local.v == before.v && local.h == before.h) mouse.kind = kEvtMouseIdle;
  mouse.SetI32(kEvtModifiers, modifiers);
  if (button) mouse.SetI16(kEvtButton, button);
  *event = mouse;
}

void TrackedWheel(const MSG &msg, WindHandle window, WEventRec *event) {
  WEventRec wheel = TrackInputEvent(kEvtWheel, window);
  wheel.SetI32(kEvtModifiers, WGetModifiers());
  (void)WFillEventPoints(window, &wheel, nullptr);
  WSetWheelDelta(&wheel, int16((msg.wParam >> 16) & 0xFFFF));
  *event = wheel;
}

enum class Tracked { kEvent, kDropped, kNotTracked };

// A message for the tracking window's OS window.
Tracked TranslateTracked(const MSG &msg, WindHandle window, WEventRec *event) {
  int32 kind = 0;
  int16 button = 0;
  if (TrackedMouseKind(msg.message, &kind, &button)) {
    TrackedMouse(msg, kind, button, window, event);
    return Tracked::kEvent;
  }
  if (msg.message == platform::WM_MOUSEWHEEL) {
    TrackedWheel(msg, window, event);
    return Tracked::kEvent;
  }
  if (IsKeyMessage(msg.message)) return TrackedKey(msg, window, event) ? Tracked::kEvent : Tracked::kDropped;
  if (msg.message == kCancelModeMessage) return Tracked::kDropped;
  return Tracked::kNotTracked;
}

// Takes one message; true when it made the event (kind 5 included).
bool TakeTrackMessage(const MSG &taken, WindHandle window, WEventRec *event) {
  WNoteTakenMessage(taken, false);
  MSG msg;
  bool otherThread;
  (void)WRetargetInput(taken, &msg, &otherThread);
  const WindHandle tracking = WTrackingWindow();
  const uInt32 tracked = tracking ? WGetHWND(tracking) : 0;
  if (tracked && msg.hwnd == tracked) {
    // The key messages that make characters, as the pump's are.
    if (IsKeyMessage(msg.message)) (void)platform::TranslateMessage(&taken);
    switch (TranslateTracked(msg, window, event)) {
      case Tracked::kEvent: return true;
      case Tracked::kDropped: return false;
      case Tracked::kNotTracked: break;
    }
  }
  if (!OleAutoHandleThreadMsg(&taken)) {
    if (IsKeyMessage(taken.message)) (void)platform::TranslateMessage(&taken);
    const WScopedWakeMode mode(WMessageWakeMode(msg));
    WDeliverMessage(msg, otherThread);
  }
  if (!TrackIsOver()) return false;
  TrackEnded(event);
  return true;
}

// Waits for a wake or a message. A wake already outstanding is served on
// the next pass: its signal may have been taken by another wait.
void WaitForTrackInput(int32 timeout, uInt32 deadline) {
  if (WPumpWakePending()) return;
  ThEvent *wake = WGetWakeEvent();
  if (!wake) return;
  if (timeout < 0) {
    (void)ThEventWaitTimed(wake, -1);
    return;
  }
  const int32 left = MillisecCmp(deadline, MilliSecs());
  if (left >= 2 * kTrackWaitMargin) (void)ThEventWaitTimed(wake, left - kTrackWaitMargin);
}

// The mouse at rest: the current modifiers and points.
void TrackTimedOut(WindHandle window, WEventRec *event) {
  WEventRec idle = TrackInputEvent(kEvtMouseIdle, window);
  idle.SetI32(kEvtModifiers, WGetModifiers());
  (void)WFillEventPoints(window, &idle, nullptr);
  *event = idle;
}
}  // namespace

void WResetTrackBurst(void) { gTrackBurst = 0; }

void WNextTrackEvent(WEventRec *event, int32 timeout) {
  if (!event) {
    DInternalWarn("WNextTrackEvent: no event record");
    return;
  }
  WindHandle window = WCurrentPortWindow();
  if (!window) window = WTrackingWindow();
  *event = WEventRec{};
  event->window = window;
  if (WTrackAbortState() == kTrackAbortReported) DWarn("weAbort not being paid attention to");
  if (TrackIsOver()) {
    TrackEnded(event);
    return;
  }
  const uInt32 deadline = MilliSecs() + uInt32(timeout);
  for (;;) {
    if (gTrackBurst < kTrackIdleBurstLimit && WPumpWakePending()) {
      WDoIdleWork(1, 1);
      if (TrackIsOver()) {
        TrackEnded(event);
        return;
      }
    } else if (gTrackBurst > kTrackBurstRun) {
      gTrackBurst = 0;
    }
    if (WTrackQueueTake(event)) return;
    MSG msg;
    if (platform::PeekMessage(&msg, 0, 0, 0, platform::PM_REMOVE)) {
      ++gTrackBurst;
      if (TakeTrackMessage(msg, window, event)) return;
    } else {
      gTrackBurst = 0;
      // Messages sent from other threads were served by the look.
      if (TrackIsOver()) {
        TrackEnded(event);
        return;
      }
      WaitForTrackInput(timeout, deadline);
    }
    if (timeout >= 0 && MillisecCmp(MilliSecs(), deadline) >= 0) {
      TrackTimedOut(window, event);
      return;
    }
  }
}
