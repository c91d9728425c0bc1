// The notifier routines of compiled code (slots 666 to 675).
#include <cstring>

#include "exec/queues/queues_internal.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/queues.h"
#include "zr/time.h"
#include "zr/typed_data.h"

namespace {
// Turns the notifier calls of compiled code into calls on the one factory from NotifierFactory,
// and gives an error when there is none. Most routines check their arguments and forward, with the
// type looked up from a handle and an offset. Sending also numbers the value and may raise an
// event. Waiting goes through a RelaunchRec: the wait is begun, the factory is asked for a value,
// and the record is then armed with the timeout. NotifierWaitMany does this over several refnums
// and gathers the outcome in a ManyResults.
MgErr CloseNotifierByCleanup(UPtr refnum) {
  MechFactory *factory = NotifierFactory();
  if (!factory) return kErrArg;
  return factory->Close(int32(uintptr_t(refnum)), false, nullptr, nullptr, nullptr, nullptr);
}

// Sequence numbers are never 0.
int32 NextSequence() {
  uInt32 *counter = NotifierSequenceCounter();
  // After 0xFFFFFFFF the add wraps to 0, and a second add gives 1, or more when another thread has
  // drawn a number in between.
  uInt32 sequence = __atomic_add_fetch(counter, 1, __ATOMIC_ACQ_REL);
  if (sequence == 0) sequence = __atomic_add_fetch(counter, 1, __ATOMIC_ACQ_REL);
  return int32(sequence);
}

int32 *Words(UHandle h) { return reinterpret_cast<int32 *>(*h); }

// The results of waiting on many notifiers, before they are handed out.
struct ManyResults {
  // This is the caller's own handle, taken from *firedOut, so the destructor leaves it alone.
  UHandle delivered = nullptr;  // {count, refnums}
  UHandle failed = nullptr;     // {count, refnums}
  UHandle values = nullptr;     // array of the value type
  const TypeDesc *arrayTd = nullptr;
  const TypeDesc *elementTd = nullptr;
  int32 elementSize = 0;

  ~ManyResults() {
    if (failed) DSDisposeHandle(failed);
    // Values still held here were never handed out; HandOutValues clears the field once the caller
    // owns them.
    if (values) DeflateData(arrayTd, &values, &values + 1);
  }
  static void Append(UHandle list, int32 refnum) {
    if (!list) return;
    int32 *words = Words(list);
    // The first word is the count and also picks the free place: {0} becomes {1, 7} when 7 is
    // appended.
    words[1 + words[0]++] = refnum;
  }
  void *ValueSlot(int32 index) const {
    return values ? *values + sizeof(int32) + size_t(index) * size_t(elementSize) : nullptr;
  }
};

MgErr PrepareResults(ManyResults &results, int32 count, UHandle tdHandle, int32 tdOffset, UHandle *valuesOut,
                     UHandle *firedOut) {
  // Room for the count, every refnum and one spare word: 20 bytes for 3 refnums. Both lists have
  // this size, so the failed one can be copied over the delivered one.
  const size_t listBytes = size_t(count) * 4 + 8;
  if (firedOut) {
    if (DSSetHandleSizeOrNew(firedOut, int32(listBytes)) != kErrNone) return kErrMemFull;
    Words(*firedOut)[0] = 0;
    results.delivered = *firedOut;
    results.failed = DSNewHClr(listBytes);
    if (!results.failed) return kErrMemFull;
  }
  results.arrayTd = MechTD(tdHandle, tdOffset);
  if (valuesOut && results.arrayTd) {
    results.elementTd = TDPArrayElement(results.arrayTd);
    results.elementSize = DataSize(results.elementTd);
    results.values = DSNewHClr(sizeof(int32) + size_t(count) * size_t(results.elementSize));
    if (!results.values) return kErrMemFull;
    // Set before the slots are filled, so that when InflateDefData fails midway the destructor
    // deflates the whole array; slots not yet reached are still zero.
    Words(results.values)[0] = count;
    for (int32 i = 0; i < count; ++i)
      if (InflateDefData(results.elementTd, results.ValueSlot(i)) != kErrNone) return kErrMemFull;
  }
  return kErrNone;
}

// Hands the delivered values out in place of the caller's array.
void HandOutValues(ManyResults &results, int32 delivered, UHandle *valuesOut) {
  // Slots past the delivered ones hold only default values. With 4 slots and 1 delivered, slots 1
  // to 3 are deflated and the count becomes 1; with none delivered the caller gets an empty array.
  const int32 made = Words(results.values)[0];
  for (int32 i = delivered; i < made; ++i) {
    uInt8 *slot = static_cast<uInt8 *>(results.ValueSlot(i));
    DeflateData(results.elementTd, slot, slot + results.elementSize);
  }
  Words(results.values)[0] = delivered;
  // The caller's old array is released before its handle is overwritten. Clearing results.values
  // afterwards keeps the destructor from freeing the array just handed out.
  if (*valuesOut) DeflateData(results.arrayTd, valuesOut, valuesOut + 1);
  *valuesOut = results.values;
  results.values = nullptr;
}
}  // namespace

extern "C" MgErr NotifierOpen(LStrHandle *name, UHandle tdHandle, int32 tdOffset, uInt8 create, uInt8 *created,
                              int32 *refnum) {
  MechFactory *factory = NotifierFactory();
  if (!factory) {
    if (refnum) *refnum = 0;
    DWarn("notifiermechfactory not initialized. Why?");
    return kErrMechNotInitialized;
  }
  return factory->Open(name, MechTD(tdHandle, tdOffset), create == 1, created, refnum, CloseNotifierByCleanup, 1, true);
}

extern "C" MgErr NotifierClose(int32 refnum, uInt8 force, void *valueOut, UHandle tdHandle, int32 tdOffset,
                               LStrHandle *nameOut) {
  MechFactory *factory = NotifierFactory();
  if (!factory || !refnum) return kErrArg;
  return factory->Close(refnum, force != 0, MechTD(tdHandle, tdOffset), valueOut, nameOut, CloseNotifierByCleanup);
}

extern "C" MgErr NotifierStatus(int32 refnum, LStrHandle *nameOut, int32 *waiting, UHandle tdHandle,
                                int32 tdOffset, void *valueOut) {
  MechFactory *factory = NotifierFactory();
  if (!factory) return kErrArg;
  return factory->Status(refnum, nameOut, waiting, nullptr, nullptr, nullptr, MechTD(tdHandle, tdOffset), valueOut,
                         true);
}

extern "C" MgErr NotifierSend(int32 refnum, void *value, UHandle tdHandle, int32 tdOffset) {
  MechFactory *factory = NotifierFactory();
  if (!factory || !refnum) return kErrArg;
  // The event copies the value before the insertion exchanges it with the
  // notifier's previous one.
  EventRef event;
  const TypeDesc *td = MechTD(tdHandle, tdOffset);
  // A failure to build the event does not hold back the value: it is still inserted, and the
  // event's error is returned afterwards in preference to the insertion's.
  const MgErr eventErr =
      td && value && NotifierEventWanted() ? NotifierEventBuild(refnum, td, value, &event) : kErrNone;
  const MgErr err = factory->Insert(refnum, NextSequence(), value, nullptr);
  // Dispatched only after the insertion succeeded, so a send that fails raises no event.
  if (err == kErrNone && event) NotifierEventDispatch(event);
  return eventErr ? eventErr : err;
}

extern "C" MgErr NotifierLatestSequence(int32 refnum, int32 *sequence) {
  MechFactory *factory = NotifierFactory();
  if (!factory || !refnum) return kErrArg;
  return factory->LatestSequence(refnum, sequence);
}

extern "C" MgErr NotifierWait(int32 refnum, void *valueOut, int32 timeout, RelaunchRec *record, QE *element,
                              int32 copyFlag, int32 ignorePrevious, int32 *lastSeen) {
  MechFactory *factory = NotifierFactory();
  if (!factory || !refnum || !record) return kErrArg;
  if (MgErr err = RelaunchBeginWait(record, element, refnum, copyFlag, valueOut, nullptr)) return err;
  if (!lastSeen) return kErrArg;
  if (MgErr err = factory->Remove(refnum, valueOut, record, ignorePrevious != 0, lastSeen)) return err;
  // Reached whenever Remove gives no error; whether a value had already come is not looked at
  // here, unlike in NotifierWaitMany.
  return RelaunchArmWait(record, timeout);
}

// Polls each refnum in turn and registers the record on those without a value for as long as
// nothing has been delivered or failed. It then settles under the record's mutex whether the wait
// is over. If not, the record is armed; if so, it is taken off the notifiers again, and the call
// either completes at once or schedules the relaunch that a producer left to it.
extern "C" MgErr NotifierWaitMany(const int32 *refnums, int32 count, QE *element, int32 timeout,
                                  UHandle tdHandle, int32 tdOffset, UHandle *valuesOut, RelaunchRec *record,
                                  int32 ignorePrevious, int32 *lastSeen, UHandle *refnumArray,
                                  UHandle *firedOut) {
  MechFactory *factory = NotifierFactory();
  if (!factory || !record || count < 0 || (count && !refnums)) return kErrArg;
  RelaunchSetWaiting(record, false);
  if (!lastSeen) return kErrMemFull;
  if (MgErr err =
          RelaunchBeginWait(record, element, 0, 1, record->dataBuffer, refnumArray ? *refnumArray : nullptr))
    return err;
  ManyResults results;
  if (MgErr err = PrepareResults(results, count, tdHandle, tdOffset, valuesOut, firedOut)) return err;

  MgErr result = kErrNone;
  bool registered = false, failed = false;
  int32 delivered = 0;
  uInt32 newest = uInt32(*lastSeen);
  for (int32 i = 0; i < count; ++i) {
    // Each notifier is given the caller's number, not the newest found so far. If the caller has
    // 10 and the first delivers 12, the second is still asked with 10, and an 11 from it leaves
    // newest at 12.
    int32 seen = *lastSeen;
    bool got = false;
    // Once something came, the others are only read, not waited on.
    const bool mayWait = delivered == 0 && !failed;
    // The slot follows the number delivered, not i, so values stay packed in the order of the
    // delivered refnums: if the first and third of three deliver, they take slots 0 and 1.
    const MgErr err = factory->Remove(refnums[i], results.ValueSlot(delivered), record, ignorePrevious != 0, &seen,
                                      mayWait, &got);
    if (err) {
      ManyResults::Append(results.failed, refnums[i]);
      // The loop goes on after an error so that the failed list is complete; the last error is the
      // one returned.
      result = err;
      failed = true;
    } else if (got) {
      ManyResults::Append(results.delivered, refnums[i]);
      ++delivered;
      if (MillisecCmp(uInt32(seen), newest) > 0) newest = uInt32(seen);
    } else if (RelaunchIsWaiting(record)) {
      registered = true;
      // With several registrations this keeps the last refnum only.
      record->keyOrStatus = refnums[i];
    }
  }
  if (!failed) {
    // Done even when nothing was delivered, so the caller's array is empty while the wait is on.
    // After a failure the caller's array and *lastSeen stay unchanged.
    if (results.values) HandOutValues(results, delivered, valuesOut);
    if (delivered && MillisecCmp(newest, uInt32(*lastSeen)) > 0) *lastSeen = int32(newest);
  } else if (results.delivered) {
    const int32 failures = Words(results.failed)[0];
    // On failure the caller's list names the refnums that failed instead of those that delivered:
    // the count word and two refnums, 12 bytes, for two failures.
    std::memcpy(*results.delivered, *results.failed, sizeof(int32) * size_t(1 + failures));
  }

  bool armed = false;
  bool firedElsewhere = false;
  {
    // Once registered, the record can be fired by a producer on another thread, so fired and the
    // waiting state are read and changed together under its mutex.
    ThMutexLock hold(record->mutex);
    if (delivered || failed) {
      // A producer that fired the record through one of the notifiers it
      // was registered on left its relaunch to this call.
      firedElsewhere = record->fired != 0;
      record->fired = 1;
      if (delivered) record->value = int32(newest);
      RelaunchSetWaiting(record, false);
    } else {
      RelaunchSetWaiting(record, true);
      armed = true;
    }
  }
  if (armed) return RelaunchArmWait(record, timeout);
  // Every refnum is tried, including those the record was not registered on, and the results are
  // ignored.
  if (registered)
    for (int32 i = 0; i < count; ++i) (void)NotifierUnwait(refnums[i], record->occurrence);
  // The clump is relaunched only once the record has left every list, so
  // that its next wait cannot be taken off them here.
  if (firedElsewhere) {
    RelaunchSchedule(record);
    return kErrNone;
  }
  // Without a failure this point is reached only when a value was delivered and no relaunch was
  // scheduled, so the caller goes on at once.
  return failed ? result : kErrCompletedWithoutWait;
}

extern "C" MgErr NotifierTake(int32 refnum, UHandle tdHandle, int32 tdOffset, void *valueOut) {
  MechFactory *factory = NotifierFactory();
  if (!factory || !refnum) return kErrArg;
  return factory->Drain(refnum, MechTD(tdHandle, tdOffset), valueOut);
}

extern "C" MgErr NotifierStopWait(RelaunchRec *record) {
  MechFactory *factory = NotifierFactory();
  if (!factory || !record) return kErrArg;
  // A direct call stops the wait that is current now, and only that one.
  uInt32 generation = RelaunchTimeoutGeneration();
  // A generation of 0 from RelaunchTimeoutGeneration means that none is set, and the record's
  // present one is taken.
  if (!generation) generation = RelaunchGeneration(record);
  // A wait on many notifiers is registered on each of its refnums: it
  // leaves all of them, so that none keeps the record once it runs again.
  if (record->keyList && *record->keyList) {
    const int32 count = Words(record->keyList)[0];
    for (int32 i = 0; i < count; ++i)
      (void)factory->StopRemoveWait(Words(record->keyList)[1 + i], record->occurrence, generation);
    // A wait listed nowhere (no refnums) ends here.
    ThMutexAcquire(record->mutex);
    bool relaunch;
    (void)RelaunchFireLocked(record, 0, record->value, kRelaunchStopped, 0, generation, &relaunch);
    // The record is fired under its mutex, but scheduled only after the mutex is released.
    ThMutexRelease(record->mutex);
    if (relaunch) RelaunchSchedule(record);
    return kErrNone;
  }
  // A wait on a single notifier has no key list and is found through keyOrStatus.
  if (!record->keyOrStatus) return kErrArg;
  return factory->StopRemoveWait(record->keyOrStatus, record->occurrence, generation);
}

extern "C" MgErr NotifierUnwait(int32 refnum, Occurrence occurrence) {
  MechFactory *factory = NotifierFactory();
  if (!factory || !refnum) return kErrArg;
  // Passes generation 0 where NotifierStopWait names one particular wait.
  return factory->StopRemoveWait(refnum, occurrence, 0);
}
