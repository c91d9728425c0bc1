// Occurrences: signals that any thread can fire and that handlers wait on.
// A handler binds a callback to one occurrence; arming it asks for one
// callback at the next firing. The callback runs on the thread that armed
// the handler, when that thread services its pending list, except for
// handlers made for any thread, which run on the firing thread itself.
// Occurrences can be fired at a MilliSecs time by the timer thread, armed
// handlers can time out, and code that must take no lock can record a
// firing in a lock-free queue.
#pragma once

#include "zr/types.h"

typedef uInt32 Occurrence;  // cookie of the occurrence jar, 0 = none
typedef uInt32 OccurHdlr;   // cookie of the handler jar, 0 = none
typedef void (*OccurHdlrProc)(void *argument);
typedef void (*OccurWakerProc)(void *argument);

// Pending list serviced by the thread that fires (handlers for any
// thread); lists 0..2047 belong to the slots of the thread table.
constexpr int32 kOccurAnyThreadList = 2048;

// Occurrences.
ZR_EXPORT Occurrence AllocOccur(void);
ZR_EXPORT MgErr DeallocOccur(Occurrence occ);
ZR_EXPORT [[nodiscard]] MgErr Occur(Occurrence occ);
ZR_EXPORT [[nodiscard]] MgErr OccurIfAlive(Occurrence occ);
// 1 while occ is a live occurrence (fires nothing).
Bool32 OccurIsLive(Occurrence occ);
ZR_EXPORT [[nodiscard]] MgErr InterruptSafeOccur(Occurrence occ);
// Fires the occurrence at the MilliSecs time (0 counts as 1); a second
// call moves it.
ZR_EXPORT [[nodiscard]] MgErr OccurAtTime(Occurrence occ, uInt32 time);
ZR_EXPORT MgErr OccurCancelTime(Occurrence occ);

// Handlers.
ZR_EXPORT OccurHdlr AllocOccurHdlr(Occurrence occ, OccurHdlrProc callback, void *argument);
// One callback per firing instead of one for any number of missed firings.
ZR_EXPORT OccurHdlr AllocCountingOccurHdlr(Occurrence occ, OccurHdlrProc callback, void *argument);
// Runs on the firing thread, inside Occur.
ZR_EXPORT OccurHdlr AllocOccurHdlrAnyThread(Occurrence occ, OccurHdlrProc callback, void *argument);
ZR_EXPORT [[nodiscard]] MgErr BindOccurHdlr(OccurHdlr h, Occurrence occ, OccurHdlrProc callback, void *argument);
ZR_EXPORT MgErr DeallocOccurHdlr(OccurHdlr h);
// Arms: 0, 1 not a handler, 69 the occurrence is gone (the callback has
// run at once). A firing missed since the last run makes the callback run
// at once unless ignorePast is set.
ZR_EXPORT [[nodiscard]] MgErr OnOccurrence(OccurHdlr h, int32 ignorePast);
// The same with a time-out in ms (below 0: none).
ZR_EXPORT [[nodiscard]] MgErr OnOccurrenceWithTimeout(OccurHdlr h, int32 ignorePast, int32 timeout);
// OnOccurrence(h, 1) that first gives the handler a new argument for its
// callback, in one hold of the occurrence lock: BindOccurHdlr to the
// occurrence it is bound to, then the arming.
[[nodiscard]] MgErr OnOccurrenceWithArgument(OccurHdlr h, void *argument);
ZR_EXPORT MgErr CancelOnOccur(OccurHdlr h);
// CancelOnOccur that also takes back a callback queued for the handler and
// not yet started: after it, the callback runs only for a later firing.
MgErr WithdrawOnOccur(OccurHdlr h);
ZR_EXPORT [[nodiscard]] MgErr OccurFireHandlerTimeout(OccurHdlr h);
// Whether the last run came from a time-out or a deleted occurrence.
ZR_EXPORT Bool32 HandlerTimedOut(OccurHdlr h);
// Whether the last arming found a firing it had missed.
ZR_EXPORT Bool32 HandlerMissedFiring(OccurHdlr h);

// Threads and their pending lists.
ZR_EXPORT [[nodiscard]] MgErr OccurAliasThread(int32 slot, int32 target);
// The waker runs whenever a handler is queued on the list, as soon as the
// firing has released the occurrence lock (under it when one firing wakes
// many lists); it must only signal its thread. Once this returns, the
// waker it replaced is neither running nor called again.
ZR_EXPORT [[nodiscard]] MgErr OccurSetThreadWaker(int32 slot, OccurWakerProc waker, void *argument);
ZR_EXPORT Bool32 OccurPendingFor(int32 list);
ZR_EXPORT [[nodiscard]] MgErr ServiceOccurrences(int32 list);
ZR_EXPORT [[nodiscard]] MgErr ServiceMyOccurrences(void);
ZR_EXPORT void ServiceThreadOccurrences(int32 list);

// Start-up and shutdown of the occurrence manager (manager start-up).
[[nodiscard]] MgErr OccurInit(void);
// Tells the timer thread to end, so that its exit overlaps the shutdown
// steps run before EndOccurrences, which waits for it.
void OccurAskTimerToStop(void);
void EndOccurrences(void);

// The device countdown points this at its check counter, which is set to 0
// when the interrupt-safe queue is nearly full so that it drains soon.
void OccurSetCountdownCounter(int32 *counter);
