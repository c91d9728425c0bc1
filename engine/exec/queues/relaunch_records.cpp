// Relaunch records: creation, filling before each wait, firing, arming
// the time-out and disposal.
#include <cstring>

#include "exec/queues/queues_lock.h"

#include "zr/debug.h"
#include "zr/exec.h"
#include "zr/relaunch.h"
#include "exec/queues/synch_rec.h"
#include "zr/time.h"

// The handler of a record and the generation it belongs to.
MgErr RelaunchMakeHandler(RelaunchRec *record, RelaunchTimeoutProc timeout, uInt32 *generation);
MgErr RelaunchRenewGeneration(RelaunchRec *record, uInt32 *generation);
MgErr RelaunchArmHandler(RelaunchRec *record);
void RelaunchDropHandler(RelaunchRec *record);

namespace {
// Only the waiting operation of the record's clump writes the state word
// (wakers only read it), so its bits change by a plain load and store: no
// interlocked operation on the path of every wait.
void SetState(RelaunchRec *record, uInt32 state) { __atomic_store_n(&record->state, state, __ATOMIC_RELEASE); }
void ChangeState(RelaunchRec *record, uInt32 set, uInt32 clear) {
  const uInt32 state = __atomic_load_n(&record->state, __ATOMIC_RELAXED);
  const uInt32 changed = (state & ~clear) | set;
  if (changed != state) SetState(record, changed);
}
}  // namespace

extern "C" MgErr RelaunchInit(RelaunchRec *record, QE *element, int32 key, int32 copyFlag,
                              RelaunchTimeoutProc timeout, void *dataBuffer) {
  if (!record) return kErrArg;
  std::memset(record, 0, sizeof *record);
  if (MgErr err = ThMutexCreate(&record->mutex, "relaunch data")) {
    record->mutex = nullptr;
    return err;
  }
  record->occurrence = AllocOccur();
  uInt32 generation = 0;
  const MgErr err = record->occurrence ? RelaunchMakeHandler(record, timeout, &generation) : kErrMemFull;
  if (err) {
    if (record->occurrence) DeallocOccur(record->occurrence);
    ThMutexDestroy(record->mutex);
    std::memset(record, 0, sizeof *record);
    return err;
  }
  SetState(record, generation << kRelaunchGenerationShift);
  RelaunchFill(record, element, key, copyFlag, dataBuffer, nullptr);
  return kErrNone;
}

MgErr RelaunchReset(RelaunchRec *record, QE *element, int32 key, int32 copyFlag, void *dataBuffer,
                    UHandle keyList) {
  const uInt32 state = __atomic_load_n(&record->state, __ATOMIC_ACQUIRE);
  uInt32 generation = state >> kRelaunchGenerationShift;
  if (state & kRelaunchArmed) {
    if (MgErr err = RelaunchRenewGeneration(record, &generation)) return err;
  }
  SetState(record, generation << kRelaunchGenerationShift | kRelaunchDeciding);
  RelaunchFill(record, element, key, copyFlag, dataBuffer, keyList);
  return kErrNone;
}

MgErr RelaunchBeginAfterArmed(RelaunchRec *record, QE *element, int32 key, int32 copyFlag, void *dataBuffer,
                               UHandle keyList) {
  QueuePathLock hold(record->mutex);
  return RelaunchReset(record, element, key, copyFlag, dataBuffer, keyList);
}

extern "C" void RelaunchLock(RelaunchRec *record) { ThMutexAcquire(record->mutex); }
extern "C" void RelaunchUnlock(RelaunchRec *record) { ThMutexRelease(record->mutex); }

extern "C" MgErr RelaunchDispose(RelaunchRec *record) {
  if (!record) return kErrArg;
  // Registrations left on waiter lists (a wait on many notifiers ended by
  // one of them stays listed on the others) would be read after the
  // record is freed.
  SynchRec::ForgetWaiter(record);
  RelaunchDropHandler(record);
  if (record->occurrence) DeallocOccur(record->occurrence);
  record->occurrence = 0;
  if (record->mutex) ThMutexDestroy(record->mutex);
  record->mutex = nullptr;
  record->keyList = nullptr;
  return kErrNone;
}

bool RelaunchFireLocked(RelaunchRec *record, int32 status, int32 value, int32 reason, int32 reason2,
                        uInt32 generation, bool *relaunch) {
  *relaunch = false;
  // The generation first: a waker holding a registration of an earlier
  // wait reads nothing else of a record that may be filling its next wait.
  if (generation && generation != RelaunchGeneration(record)) return false;
  if (record->fired) return false;
  // While the waiting operation decides, its clump still runs: relaunched
  // now, the element could run on a second thread of its system, start its
  // next wait and leave the first run to take that wait for its own.
  const uInt32 state = __atomic_load_n(&record->state, __ATOMIC_ACQUIRE);
  const bool deciding = state & kRelaunchDeciding;
  *relaunch = !deciding;
  record->fired = 1;
  record->keyOrStatus = status;
  record->value = value;
  record->reason = reason;
  record->reason2 = reason2;
  // A wait still deciding has armed nothing yet (its operation arms the
  // handler and sets the time only once it has stopped deciding, under
  // this mutex), and the wait before it left the handler disarmed, with no
  // callback queued: there is nothing to cancel.
  if (deciding) return true;
  if (state & kRelaunchTimed) (void)OccurCancelTime(record->occurrence);
  // A time-out callback queued before this firing is taken back: the next
  // wait binds the handler to its own generation.
  (void)WithdrawOnOccur(record->handler);
  return true;
}

void RelaunchSchedule(RelaunchRec *record) {
  if (record->element) SchedQE(record->element);
}

MgErr RelaunchArmRegistered(RelaunchRec *record, int32 timeout) {
  {
    QueuePathLock hold(record->mutex);
    ChangeState(record, kRelaunchArmed, kRelaunchDeciding);
    if (!record->fired) {
      MgErr err = RelaunchArmHandler(record);
      if (!err) {
        if (record->element && record->element->kind == 1)
          err = OccurFireHandlerTimeout(record->handler);
        else if (timeout >= 0) {
          ChangeState(record, kRelaunchTimed, 0);
          err = OccurAtTime(record->occurrence, MilliSecs() + uInt32(timeout));
        }
      }
      // A record that compiled code damaged must not end the process: the
      // failure is reported and returned.
      if (err) DWarn("Occurrence or Occurrence Handler has been stomped");
      return err;
    }
  }
  // A waker fired the record between its registration and here and left
  // the relaunch to this call: the clump suspends and runs again at once,
  // its reasons telling what ended the wait. The next wait takes a new
  // generation, as after an armed wait: a wait on many notifiers may still
  // be listed on those that did not fire it.
  RelaunchSchedule(record);
  return kErrNone;
}
