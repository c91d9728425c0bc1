// What passes through a unit: insertion, removal, draining, status and
// the stopping of waits. Every operation holds the unit of its refnum
// (HeldUnit) and works under the unit's mutex.
//
// The queue routines that insert and remove are here too: the whole of
// their common path (the relaunch record's fill, the refnum's unit, the
// buffer and the arming that finds no wait) is inline in each of them, as
// a call and its return are most of what an element's transfer costs on
// an emulated processor.
#include "exec/queues/queues_internal.h"
#include "exec/queues/queues_lock.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/queues.h"
#include "zr/time.h"
#include "zr/typed_data.h"

namespace {
[[gnu::always_inline]] inline MgErr InsertInto(MechFactory *factory, int32 refnum, int32 value, void *data,
                                               RelaunchRec *record) {
  if (record) RelaunchSetWaiting(record, false);
  PendingRelaunches woken;  // declared first: relaunched after the unit's lock is released
  HeldUnit unit(factory, refnum);
  if (!unit) return kErrArg;
  QueuePathLock hold(unit->mutex);
  if (unit->destroyed) return kErrArg;
  // Without an element a waiting remover would be woken with nothing.
  if (!data) {
    DWarn("Element to add is a required input.");
    return kErrArg;
  }
  // Written only when it changes (a queue's inserts pass their mode): a
  // store on every element would move the line, which removers read, to
  // the inserter's processor each time.
  if (unit->lastSequence != value) unit->lastSequence = value;
  if (unit->removeWaiters.WakeWithData(unit->buffer.ElementTD(), data, value, refnum, woken)) return kErrNone;
  const MgErr err = unit->buffer.Put(data, value == kMechAtBack);
  if (err != kErrBufferFull) return err;
  if (!record) {
    DWarn("No rdata implies Notifier. Notifier should never return bufferFull!");
    return kErrNone;
  }
  if (MgErr added = unit->insertWaiters.AddWaiter(record)) return added;
  RelaunchSetWaiting(record, true);
  return kErrNone;
}

[[gnu::always_inline]] inline MgErr RemoveFrom(MechFactory *factory, int32 refnum, void *data, RelaunchRec *record,
                                               bool ignorePrevious, int32 *lastSeen, bool registerWhenEmpty,
                                               bool *delivered) {
  if (delivered) *delivered = false;
  if (!record) {
    DWarn("RelaunchData cannot be NULL");
    return kErrArg;
  }
  RelaunchSetWaiting(record, false);
  PendingRelaunches woken;  // declared first: relaunched after the unit's lock is released
  HeldUnit unit(factory, refnum);
  if (!unit) return kErrArg;
  QueuePathLock hold(unit->mutex);
  if (unit->destroyed) return kErrArg;
  auto wait = [&]() -> MgErr {
    if (!registerWhenEmpty) return kErrNone;
    if (MgErr err = unit->removeWaiters.AddWaiter(record)) return err;
    RelaunchSetWaiting(record, true);
    return kErrNone;
  };
  if (factory->IsNotifier() && lastSeen &&
      (MillisecCmp(uInt32(unit->lastSequence), uInt32(*lastSeen)) <= 0 || ignorePrevious)) {
    if (MgErr err = wait()) return err;
    if (registerWhenEmpty) *lastSeen = unit->lastSequence;
    return kErrNone;
  }
  if (unit->buffer.Count() == 0) return wait();
  const bool copy = record->copyFlag != 0;
  const MgErr err = unit->buffer.Get(data, copy);
  if (err) return err;
  if (delivered) *delivered = true;
  // Room was made: the oldest inserter waiting for it retries.
  if (!copy) (void)unit->insertWaiters.WakeWithStatus(refnum, woken);
  if (lastSeen) *lastSeen = unit->lastSequence;
  return kErrNone;
}

MgErr RemoveOrWait(int32 refnum, void *valueOut, int32 timeout, RelaunchRec *record, QE *element, int32 copyFlag) {
  MechFactory *factory = QueueFactory();
  if (!factory || !refnum || !record) return kErrArg;
  if (MgErr err = RelaunchBeginWait(record, element, refnum, copyFlag, valueOut, nullptr)) return err;
  if (MgErr err = RemoveFrom(factory, refnum, valueOut, record, false, nullptr, true, nullptr)) return err;
  return RelaunchArmWait(record, timeout);
}
}  // namespace

MgErr MechFactory::Insert(int32 refnum, int32 value, void *data, RelaunchRec *record) {
  return InsertInto(this, refnum, value, data, record);
}

MgErr MechFactory::Remove(int32 refnum, void *data, RelaunchRec *record, bool ignorePrevious, int32 *lastSeen,
                          bool registerWhenEmpty, bool *delivered) {
  return RemoveFrom(this, refnum, data, record, ignorePrevious, lastSeen, registerWhenEmpty, delivered);
}

extern "C" MgErr QueueInsert(int32 refnum, QE *element, int32 mode, void *value, int32 timeout, RelaunchRec *record) {
  MechFactory *factory = QueueFactory();
  if (!factory || !refnum || !record) return kErrArg;
  if (MgErr err = RelaunchBeginWait(record, element, refnum, 0, value, nullptr)) return err;
  if (MgErr err = InsertInto(factory, refnum, mode, value, record)) return err;
  return RelaunchArmWait(record, timeout);
}

extern "C" MgErr QueueRemove(int32 refnum, void *valueOut, int32 timeout, RelaunchRec *record, QE *element,
                             int32 copyFlag) {
  return RemoveOrWait(refnum, valueOut, timeout, record, element, copyFlag);
}

extern "C" MgErr QueueRemoveAlt(int32 refnum, void *valueOut, int32 timeout, RelaunchRec *record, QE *element,
                                int32 copyFlag) {
  return RemoveOrWait(refnum, valueOut, timeout, record, element, copyFlag);
}

MgErr MechFactory::Drain(int32 refnum, const TypeDesc *td, void *output) {
  HeldUnit unit(this, refnum);
  if (!unit) return kErrArg;
  QueuePathLock hold(unit->mutex);
  if (unit->destroyed) return kErrArg;
  const MgErr err = unit->ReadOut(td, output, false);
  unit->insertWaiters.WakeAll(kRelaunchDelivered, refnum, 0);
  return err;
}

MgErr MechFactory::Status(int32 refnum, LStrHandle *nameOut, int32 *removeWaiters, int32 *insertWaiters, int32 *count,
                          int32 *maximum, const TypeDesc *td, void *output, bool copy) {
  MgErr err = kErrNone;
  {
    HeldUnit unit(this, refnum);
    if (!unit) {
      err = kErrArg;
    } else {
      QueuePathLock hold(unit->mutex);
      if (unit->destroyed) {
        err = kErrArg;
      } else {
        if (nameOut) {
          const int32 length = unit->name ? (*unit->name)->cnt : 0;
          UHandle h = reinterpret_cast<UHandle>(*nameOut);
          err = DSSetHandleSizeOrNew(&h, length + int32(sizeof(int32)));
          if (!err) {
            *nameOut = reinterpret_cast<LStrHandle>(h);
            (**nameOut)->cnt = length;
            if (length) MoveBlock(LStrBuf(*unit->name), LStrBuf(**nameOut), length);
          }
        }
        if (removeWaiters) *removeWaiters = unit->removeWaiters.WaiterCount();
        if (insertWaiters) *insertWaiters = unit->insertWaiters.WaiterCount();
        if (count) *count = unit->buffer.Count();
        if (maximum) *maximum = unit->buffer.Maximum();
        if (!err && output && td) err = copy ? unit->ReadOut(td, output, true) : MechResetToDefault(td, output);
      }
    }
  }
  if (err) {
    if (removeWaiters) *removeWaiters = 0;
    if (insertWaiters) *insertWaiters = 0;
    if (count) *count = 0;
    if (maximum) *maximum = kMechUnbounded;
    if (nameOut && *nameOut) {
      DSDisposeHandle(reinterpret_cast<UHandle>(*nameOut));
      *nameOut = nullptr;
    }
  }
  return err;
}

MgErr MechFactory::StopWait(int32 refnum, Occurrence occurrence, uInt32 generation, bool removeList) {
  HeldUnit unit(this, refnum);
  if (!unit) return kErrArg;
  QueuePathLock hold(unit->mutex);
  if (unit->destroyed) return kErrArg;
  SynchRec &list = removeList ? unit->removeWaiters : unit->insertWaiters;
  (void)list.WakeOne(occurrence, refnum, generation);
  return kErrNone;
}

MgErr MechFactory::StopRemoveWait(int32 refnum, Occurrence occurrence, uInt32 generation) {
  return StopWait(refnum, occurrence, generation, true);
}

MgErr MechFactory::StopInsertWait(int32 refnum, Occurrence occurrence, uInt32 generation) {
  return StopWait(refnum, occurrence, generation, false);
}

MgErr MechFactory::LatestSequence(int32 refnum, int32 *sequence) {
  HeldUnit unit(this, refnum);
  if (!unit) return kErrArg;
  QueuePathLock hold(unit->mutex);
  if (unit->destroyed) return kErrArg;
  if (sequence) *sequence = unit->lastSequence;
  return kErrNone;
}
