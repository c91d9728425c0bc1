// The main loop's level and wake mode, as outside callers and blocking
// calls on the user-interface thread see them.
#pragma once

#include "zr/types.h"

// Wake modes of the main loop; mode 3 wakes it with a posted message.
enum : int32 { kWakeModeDefault = 0, kWakeModeQuick = 1, kWakeModePostedMessage = 3 };

// 1 when the main loop is not inside a nested loop (or a modal dialog).
int32 WIsAtRootLevel(void);
// Sets the main loop's wake mode: the old mode.
int32 WSetWakeMode(int32 mode);

// The event level of the main loop: the nesting depth of engine event
// handling (1 inside the outermost loop's handlers) plus the modal depth.
int32 WGetEventLevel(void);
// Enters (nonzero) or leaves a modal level; answers the new modal depth.
// Leaving wakes the main loop when events are pending, since events held
// for the shallower level may be deliverable now.
int32 WChangeModalDepth(int32 enter);
// Wakes the main loop when deliverable events are pending.
void WWakeIfEventsPending(void);

// Mouse tracking. The window system has no pointer input yet: tracking
// starts only through WBeginTrack. Either of the two tracking flags (the
// tracking of a window, and the inside-tracking flag of a tracking loop
// that is taking its events) makes WIsTracking true.
void WBeginTrack(int32 inside);
void WEndTrack(void);
int32 WIsTracking(void);
// The inside-tracking flag alone, and its exchange (the old value).
int32 WInsideTracking(void);
int32 WSetInsideTracking(int32 on);

// Around a nested call that runs VI code to its end on the user-interface
// thread: save 1 stores the loop's nesting depth and tracking state in the
// two words and clears both, so that the call's events are handled as at
// the root level; save 0 puts the stored ones back.
void WSaveLoopState(int32 save, int32 *depth, int32 *tracking);
