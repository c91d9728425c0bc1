// Thread events.
//
// The event's state is the lock bit: set means taken (unsignalled), clear
// means free (signalled). A waiter takes the event by setting the bit when
// it was clear; a signaller clears it. The OS event underneath only wakes
// sleepers: the signaller sets it when the waiter count says someone may
// sleep, and a woken waiter tries the bit again. Every change of the bit
// and of the count is an interlocked operation, so a signal that comes
// between a waiter's failed try and its sleep is never lost: the waiter
// counted itself first, so the signaller sets the OS event, and the sleep
// returns at once. A stale OS signal only costs one extra try.
#include <cerrno>
#include <cstdint>

#include "manager/threads/thread_internal.h"
#include "platform/time/clock.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/memory.h"
#include "zr/thread.h"
#include "zr/time.h"

namespace {
constexpr int16 kLockBit = 1;

bool TryTake(ThEvent *e) {
  return (__atomic_fetch_or(&e->lock, kLockBit, __ATOMIC_SEQ_CST) & kLockBit) == 0;
}

void AddWaiter(ThEvent *e, int32 delta) { __atomic_add_fetch(&e->waiters, delta, __ATOMIC_SEQ_CST); }

bool GoodEvent(const ThEvent *e) { return e && e->tag == kThEventTag; }
}  // namespace

MgErr ThEventCreate(ThEvent **out, void * /*ignored*/, int32 free) {
  ThEvent *e = reinterpret_cast<ThEvent *>(DSNewPClr(sizeof(ThEvent)));
  if (!e) {
    *out = nullptr;
    return kErrMemFull;
  }
  e->os = platform::OsEventCreate(free != 0);
  if (!e->os) {
    MgErr err = (errno == EMFILE || errno == ENFILE) ? kErrTooManyFiles : kErrMemFull;
    DSDisposePtr(reinterpret_cast<UPtr>(e));
    *out = nullptr;
    return err;
  }
  e->lock = free ? 0 : kLockBit;
  e->waiters = 0;
  e->tag = kThEventTag;
  *out = e;
  return kErrNone;
}

void ThEventDestroy(ThEvent *e) {
  if (!e) {
    DWarn("Bad ThEvent in ThEventDestroy()");
    return;
  }
  if (e->tag != kThEventTag) return;
  e->tag = 0;
  if (!platform::OsEventClose(e->os)) DWarn("CloseHandle() in ThEventDestroy() failed");
  DSDisposePtr(reinterpret_cast<UPtr>(e));
}

namespace {
// Sleeps until the caller, counted as a waiter, takes e.
void SleepUntilTaken(ThEvent *e) {
  while (!TryTake(e)) {
    if (platform::OsWaitAny(&e->os, 1, -1, false, nullptr) != platform::WaitResult::kSignalled)
      DAbort("Wait for single object failed");
  }
}

// Spins until the caller, counted as a waiter, takes e or spinNs have
// passed. The bit is read before it is tried, so the spin only reads the
// event's line until the signaller writes it; the clock is read every 32
// rounds. A signal taken here leaves the OS event set when the signaller
// saw the waiter counted: a stale signal, which costs the next sleep one
// extra try.
bool SpinUntilTaken(ThEvent *e, int32 spinNs) {
  const int64_t until = platform::MonotonicNanoseconds() + spinNs;
  for (uInt32 round = 1;; ++round) {
    if ((__atomic_load_n(&e->lock, __ATOMIC_RELAXED) & kLockBit) == 0 && TryTake(e)) return true;
    __builtin_ia32_pause();
    if (round % 32 == 0 && platform::MonotonicNanoseconds() >= until) return false;
  }
}
}  // namespace

void ThEventWait(ThEvent *e) {
  if (!GoodEvent(e)) DAbort("Bad ThEvent in ThEventWait()");
  AddWaiter(e, 1);
  SleepUntilTaken(e);
  AddWaiter(e, -1);
}

// The spinning waiter is counted as a waiter from the start, so that a
// signaller that finds it counts the signal as one that released a waiter
// (and wakes no other thread in its place).
Bool32 ThEventWaitSpinning(ThEvent *e, int32 spinNs) {
  if (!GoodEvent(e)) DAbort("Bad ThEvent in ThEventWaitSpinning()");
  AddWaiter(e, 1);
  const bool spun = SpinUntilTaken(e, spinNs);
  if (!spun) SleepUntilTaken(e);
  AddWaiter(e, -1);
  return spun;
}

Bool32 ThEventSignal(ThEvent *e) {
  if (!GoodEvent(e)) DAbort("Bad ThEvent in ThEventSignal()");
  __atomic_fetch_and(&e->lock, int16(~kLockBit), __ATOMIC_SEQ_CST);
  if (__atomic_load_n(&e->waiters, __ATOMIC_SEQ_CST) > 0) return platform::OsEventSet(e->os);
  return false;
}

namespace {
// Takes e within ms (-1: no limit); true when taken. With wake given, a
// signal of that event (consumed) ends the wait with false; with
// watchMessages, so does a message for the calling thread.
Bool32 WaitTimed(ThEvent *e, int32 ms, ThEvent *wake, bool watchMessages) {
  AddWaiter(e, 1);
  if (wake) AddWaiter(wake, 1);

  platform::OsEvent *os[2] = {e->os, wake ? wake->os : nullptr};
  const int count = wake ? 2 : 1;
  const uInt32 start = MilliSecs();
  Bool32 taken = false;
  for (;;) {
    if (TryTake(e)) {
      taken = true;
      break;
    }
    if (wake && TryTake(wake)) break;
    // A woken waiter may find the bit taken by another thread: it waits
    // again for what is left of its time.
    int timeout = -1;
    if (ms >= 0) {
      int32 spent = MillisecCmp(MilliSecs(), start);
      timeout = spent < ms ? ms - spent : 0;
    }
    platform::WaitResult r = platform::OsWaitAny(os, count, timeout, watchMessages, nullptr);
    if (r == platform::WaitResult::kSignalled) continue;
    if (r == platform::WaitResult::kFailed) DAbort("Wait for multiple objects failed");
    break;  // time-out or a message
  }

  if (wake) AddWaiter(wake, -1);
  AddWaiter(e, -1);
  return taken;
}
}  // namespace

// On the main thread the main loop's wake event ends the wait too (with 0,
// its signal consumed), and so does a message for the main thread.
Bool32 ThEventWaitTimed(ThEvent *e, int32 ms) {
  if (!GoodEvent(e)) DAbort("Bad ThEvent in ThEventWaitTimed()");
  const bool onMain = ThIsMainThread();
  ThEvent *wake = nullptr;
  if (onMain) {
    wake = WGetWakeEvent();
    if (wake == e || !GoodEvent(wake)) wake = nullptr;
  }
  return WaitTimed(e, ms, wake, onMain);
}

Bool32 ThEventWaitTimedAlone(ThEvent *e, int32 ms) {
  if (!GoodEvent(e)) DAbort("Bad ThEvent in ThEventWaitTimedAlone()");
  return WaitTimed(e, ms, nullptr, false);
}

Bool32 ThEventWaitPumping(ThEvent *e, int32 messages) {
  if (!GoodEvent(e)) DAbort("Bad ThEvent in ThEventWaitPumping()");
  for (;;) {
    ThYield(messages);
    if (ThEventWaitTimed(e, -1)) return true;
  }
}
