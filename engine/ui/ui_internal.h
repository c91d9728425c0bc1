// The window system's shared pieces: the main loop's state that the event
// queue, the window list and the wake-up share, and the queue's size for
// tests and diagnostics.
#pragma once

#include "zr/events.h"
#include "zr/types.h"

namespace platform {
struct MSG;
}

// State of the main loop that the event queue, the window list and the
// wake-up share. Everything here belongs to the main thread except where
// noted.

// The quit flag: set by WQuit, cleared when the window system starts.
// Read by WSendEvent on any thread.
void WSetQuitFlag(bool on);

// Nesting depth of engine event handling: the pump raises it around its
// idle step, event procedures run one level deeper. Read by posting
// threads for the poster-depth level kind.
int32 WNestingDepth(void);
void WChangeNestingDepth(int32 delta);

// Start and end of the wake machinery (the window system calls these).
[[nodiscard]] MgErr WWakeInit(void);
void WWakeTerm(void);
// True while a wake is outstanding (set by WWakeMainLoop, cleared by the
// idle step).
bool WWakePending(void);
// True while an outstanding wake is one for the pump (delivered in mode 1).
bool WPumpWakePending(void);
// The wake mode now in force (1 to 4).
int32 WCurrentWakeMode(void);
// The root window's share of the wake: the wake message and the wake
// timer of the root window run the idle step unless the pump serves wakes.
void WServeRootWake(void);

// The wake message and the id of the wake timer of the root window.
constexpr uInt32 kWakeMessage = 0x0403;
constexpr uintptr_t kWakeTimerId = 768;
// The hidden root window of the window system (0 while there is none):
// it owns the engine's top-level windows and receives the wakes.
uInt32 WRootOSWindow(void);
// While an alert box is up (the window procedures give every message
// default processing meanwhile).
bool WAlertUp(void);
// 1 while another application is in front.
int32 WApplicationInactive(void);
void WSetApplicationInactive(int32 inactive);
// Makes the root window on the calling thread, and destroys it.
[[nodiscard]] MgErr WCreateRootOSWindow(void);
void WDestroyRootOSWindow(void);

// Hands one message that the pump took to its window; true when a
// non-blocking pass ends with it (a WM_TIMER). The message taken last
// stays the current message.
bool WHandleMessage(const platform::MSG &msg, int32 block);
const platform::MSG *WCurrentMessage(void);
// The steps of handing a message on that the pump and the tracking loop
// share. A message taken becomes the current message, its point the last
// global mouse point; redispatch arms the pump's second delivery to the
// window the message arrived at (cleared by WResetMessageState).
void WNoteTakenMessage(const platform::MSG &taken, bool redispatch);
// Keyboard and mouse messages go to the top-level window above the
// window they arrived at (mouse points converted), unless that window
// holds the capture or is a wrapped outside window. True when the target
// differs; *otherThread when it belongs to another thread.
bool WRetargetInput(const platform::MSG &taken, platform::MSG *target, bool *otherThread);
// The wake mode a message is delivered in: 2 for presses on a window
// frame (the window system runs its own loop), 3 for windows of no engine
// record, else 0 (the mode in force).
int32 WMessageWakeMode(const platform::MSG &msg);
// Holds a wake mode (0: none, the mode in force stays) for its scope,
// with the floating-point unit prepared for outside code meanwhile and
// reset afterwards.
class WScopedWakeMode {
 public:
  explicit WScopedWakeMode(int32 mode);
  ~WScopedWakeMode();
  WScopedWakeMode(const WScopedWakeMode &) = delete;
  WScopedWakeMode &operator=(const WScopedWakeMode &) = delete;

 private:
  int32 mode_;
  int32 kept_ = 0;
};
// DispatchMessage, or SendMessage for a window of another thread.
void WDeliverMessage(const platform::MSG &msg, bool otherThread);
// A click counted as a double click turns the current message into the
// double-click message of its button.
void WSetCurrentMessageKind(uInt32 message);
// The last global mouse point (i16 v in the low half, h in the high half),
// as input events fill their points.
void WSetLastMousePoint(int32 point);

// The root and dispose windows' records, for the queue (which readdresses
// events to them) and the loop.
WindHandle WRootWindowHandle(void);
WindHandle WDisposeWindowHandle(void);
// Resolves an addressee (-2: the root window) to a live window's event
// procedure and reference value. False when the window does not exist.
bool WLookupEventProc(WindHandle window, WEventProc *proc, intptr_t *refValue);
// True for a window that has an event procedure: one that exists.
inline bool WindowExists(WindHandle window) {
  WEventProc proc = nullptr;
  intptr_t refValue = 0;
  return window != 0 && WLookupEventProc(window, &proc, &refValue);
}
// Raises or lowers how many setups of the window for drawing are open;
// answers the new count.
int32 WChangeSetupDepth(WindHandle window, int32 delta);
// The window that got the last mouse-down, which gets the mouse-up too.
WindHandle WMouseDownWindow(void);
void WSetMouseDownWindow(WindHandle window);
// Frees what an undelivered event owns; runs a call event's function.
void WReleaseUndelivered(const WEventRec *event);
void WRunCallEvent(const WEventRec *event);
// Whether a mouse move to the client point of the OS window is worth an
// event: only over an active listed window, when the point's membership in
// the window's idle region equals the window's idle sense.
bool WIdleRegionWantsMove(uInt32 osWindow, int32 clientH, int32 clientV);
// The tracking state (0 off, or kTrackingOn or kTrackingRaisesLevel) as
// the loop state saves and restores it, and the tracking window.
int32 WTrackingState(void);
void WSetTrackingState(int32 state);
WindHandle WTrackingWindow(void);
// Sets the abort state of the running track (0 none, 2 asked for, 1
// reported to the tracker).
void WSetTrackAbortState(int32 state);
// Starts the tracking loop's count of messages taken since it last found
// none again (its idle step runs only early in such a burst).
void WResetTrackBurst(void);
// The tracking queue: appending answers false when it could not grow.
bool WTrackQueueAppend(const WEventRec *event);
bool WTrackQueueTake(WEventRec *out);
void WTrackQueueEmpty(void);
// True while a loop runs with the loop state saved (event 52 ends it).
bool WLoopSuspended(void);
// Flush predicate of the window system's shutdown: frees at once the
// record of every disposal queued for the dispose window (the user word).
int32 WDisposeQueued(const WEventRec *event, intptr_t disposeWindow);
// Frees every record still alive: those whose disposal was refused and
// the unlisted ones nobody destroyed.
void WDisposeLeftoverRecords(void);
// True while WForceSetFocus tells the windows of a focus change.
bool WFocusChangeInProgress(void);

// The event queue's size, for tests and diagnostics.

// Entries in use (held and null entries included) and the capacity.
void WEventQueueStats(int32 *count, int32 *capacity);
