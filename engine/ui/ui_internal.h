// The window system's shared pieces: the main loop's state that the event
// queue, the window list and the wake-up share, and the queue's size for
// tests and diagnostics.
#pragma once

#include "zr/events.h"
#include "zr/types.h"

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
// Creates a window record at the head of the window list. 0 without memory.
WindHandle WNewWindowRecord(int32 style, WEventProc proc, intptr_t refValue);
// The title kept in a live window's record (a Pascal string), or null.
uInt8 *WRecordTitle(WindHandle window);

// The event queue's size, for tests and diagnostics.

// Entries in use (held and null entries included) and the capacity.
void WEventQueueStats(int32 *count, int32 *capacity);
