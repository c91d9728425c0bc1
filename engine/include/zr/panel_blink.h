// The blink slot that the blinking objects of every panel share: how many
// objects the blink lists of the loaded panels hold, whether its timer is
// to stop at the next tick, and its phase. Only the panels of top-level
// VIs (kinds 2 and 10) have a blink list: an object list {i32 count,
// objects} in the panel heap.
#pragma once

#include "zr/objheap.h"
#include "zr/types.h"

struct BlinkSlot {
  int32 count;
  int32 stopPending;
  int16 phase;  // 34 the normal phase, 35 the blink-colour phase
};
inline constexpr BlinkSlot kBlinkSlotAtStart = {0, 1, 34};
constexpr int16 kBlinkPhaseNormal = 34;
constexpr int16 kBlinkPhaseColours = 35;

// After a panel heap is loaded: its blink list's count joins the slot's,
// and the timer starts when the count leaves 0. Heaps of other VIs, and
// lists that are not list objects of the heap, add nothing.
void UpdateBlinkTimeRect(ObjHeap heap);
// Starts the blink timer of the slot (only slot 1 exists: another gives
// the warning "StartBlinkTimer::speed problem") when its count is above 0.
void StartBlinkTimer(int32 slot);

// The slot's state, and its reset to the start-up state.
BlinkSlot BlinkSlotState(void);
void ResetBlinkSlot(void);
// The timer starts asked for. This engine has no window timers yet.
int32 BlinkTimerStarts(void);

// 1 when the part id is among the blinking parts of the object's class
// (Boolean, Numeric, Color Box, Color Ramp, String, Tag, Combo Box, Ring,
// Slide, Knob, Path, Table, Graph/Chart, Time Stamp); the classes that
// blink as a whole (Listbox, Tab Control, plug-in controls) list none, and
// any other class gets none and the warning "GetArray called with invalid
// ObjDPID - Oh no".
Bool32 PartBlinks(ObjHeap heap, int32 object, int32 partId);
// The slot (1) when the object is in its panel's blink list; 0 otherwise
// and for heaps of other kinds or VIs.
int32 IsObjBlinking(ObjHeap heap, int32 object);
// The draw state of an object: for state 4, a listed object of a running
// top-level VI (exec state bit 0x2 or 0x8) draws in the current phase's
// state (the blink-colour phase 1, the normal phase 2); states 1 and 2 are
// kept; any other is the warning "wrong blink state" and gives 4.
int32 GetBlinkDrawState(ObjHeap heap, int32 object, int32 state);
// Sets the phase (tests; the blink tick switches it).
void SetBlinkPhase(int16 phase);
