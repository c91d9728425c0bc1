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
