// The main loop's level and wake mode, as outside callers and blocking
// calls on the user-interface thread see them.
#pragma once

#include "zr/events.h"
#include "zr/types.h"

// Wake modes of the main loop: how a wake reaches the main thread. 1 in
// the engine's own pump (a signal), 2 while the window system runs a loop
// of its own (sent by the wake thread), 3 a posted message, 4 a posted
// message or, when input waits, a timer that comes after the input. Mode 0
// names no mode: setting it changes nothing.
enum : int32 {
  kWakeModeDefault = 0,
  kWakeModeQuick = 1,
  kWakeModeWakeThread = 2,
  kWakeModePostedMessage = 3,
  kWakeModeAfterInput = 4,
};

// 1 when the main loop is not inside a nested loop (or a modal dialog).
int32 WIsAtRootLevel(void);
// Sets the main loop's wake mode and delivers an outstanding wake again in
// the new mode; answers the old mode (0 when nothing changed).
int32 WSetWakeMode(int32 mode);

// The event level of the main loop: the nesting depth of engine event
// handling (1 inside the outermost loop's handlers) plus the modal depth.
int32 WGetEventLevel(void);
// Enters (nonzero) or leaves a modal level; answers the new modal depth.
// Leaving wakes the main loop when events are pending, since events held
// for the shallower level may be deliverable now.
int32 WChangeModalDepth(int32 enter);
// Called by a window procedure that has taken a keyboard or mouse message
// the pump handed to a top-level window in place of its child window: the
// child does not get it after all.
void WResetMessageState(void);
// The screen point of the last message the pump took, packed as i16 v in
// the low and i16 h in the high half.
void WGetLastMousePoint(int32 *point);

// Wakes the main loop when deliverable events are pending.
void WWakeIfEventsPending(void);

// Before and after a modal dialog of the window system: the engine's
// windows take no input meanwhile; a dialog of the user interface also
// counts as a modal level and has wakes posted to the root window.
int32 WNativeDialogSetup(void);
int32 WNativeDialogRestore(void);
int32 WNativeNonUIDialogSetup(void);
int32 WNativeNonUIDialogRestore(void);
// How many such dialogs (and alerts) are up.
int32 WNativeDialogCount(void);
// An alert box counts as one too, without anything else changing.
void WAlertDialogCount(int32 up);

// Mouse tracking. WStartTrack starts tracking on the current port window
// and answers it: with a nonzero flag tracking is on (state 1), with zero
// it also raises the event level by one (state 2). The mouse is captured
// for the window's OS window and the main loop's wakes are served by the
// tracking loop meanwhile. WEndTrack ends it, releases the capture and
// drops what the tracking queue still holds. WIsTracking is true while
// tracking is on, or while the inside-tracking flag of a tracking loop
// that is taking its events is set.
enum : int32 { kTrackingOn = 1, kTrackingRaisesLevel = 2 };
WindHandle WStartTrack(int32 modeFlag);
int32 WEndTrack(void);
int32 WIsTracking(void);
// The inside-tracking flag alone, and its exchange (the old value).
int32 WInsideTracking(void);
int32 WSetInsideTracking(int32 on);
// Asks the running track to end (its abort state becomes 2), and the
// abort state: 0 none, 2 asked for, 1 reported to the tracker.
enum : int32 { kTrackAbortNone = 0, kTrackAbortReported = 1, kTrackAbortRequested = 2 };
void WRequestTrackAbort(void);
int32 WTrackAbortState(void);
// Asks for the abort when the OS window is the tracking window's; answers
// the tracking state.
ZR_EXPORT int32 WAbortIfTracking(uInt32 osWindow);
// Called with 1 when a track starts and with 0 when it ends; answers the
// hook it replaces (null: none).
typedef void (*WTrackHook)(int32 starting);
WTrackHook WSetTrackHook(WTrackHook hook);

// The tracking loop: the next event for the tracker, addressed to the
// current port window. The tracking window's mouse, key and wheel messages
// become events at once, events sent to it meanwhile come from the
// tracking queue, and every other message is dispatched as the main loop
// would, with the idle step run early in each burst of messages. Kind 5
// when tracking is over (ended, aborted, or the application went to the
// back); with a time-out (ms; -1 none) kind 4, the mouse at rest, when it
// passes first.
constexpr int32 kEvtTrackEnded = 5;
void WNextTrackEvent(WEventRec *event, int32 timeout);

// Around a nested call that runs VI code to its end on the user-interface
// thread: save 1 stores the loop's nesting depth and tracking state in the
// two words and clears both, so that the call's events are handled as at
// the root level, and with a set-up record makes no window the drawing
// port; save 0 puts all that back. Until then a loop that the call runs
// at depth 1 ends on event 52.
struct WSetupRec;
void WSaveLoopState(int32 save, int32 *depth, int32 *tracking, WSetupRec *setup);
