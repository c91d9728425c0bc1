// Synchronisation records: waiter lists in arrival order and their wake
// operations.
#include "exec/queues/synch_rec.h"

#include <climits>
#include <cstring>
#include <mutex>

#include "exec/queues/queues_lock.h"
#include "zr/data_copy.h"
#include "zr/data_size.h"
#include "zr/except.h"
#include "zr/fpu.h"
#include "zr/memory.h"

namespace {
constexpr int32 kFirstRegistrationCapacity = 4;

// The list of all records. Its lock is taken before a record's mutex and
// never while one is held.
std::mutex gAllRecordsLock;
SynchRec *gAllRecords = nullptr;

// Without a key list the record's single key decides. With one, the first word is the count and
// the keys follow: {2, 7, 9} matches status 9 at i = 1. A handle whose block pointer is null
// matches nothing.
bool KeyMatches(const RelaunchRec *waiter, int32 status) {
  if (!waiter->keyList) return waiter->keyOrStatus == status;
  const int32 *words = reinterpret_cast<const int32 *>(*waiter->keyList);
  if (!words) return false;
  for (int32 i = 0; i < words[0]; ++i)
    if (words[1 + i] == status) return true;
  return false;
}
}  // namespace

SynchRec::SynchRec() {
  list_ = AZNewHClr(sizeof(Registration) * kFirstRegistrationCapacity);
  if (!list_) ZR_THROW(kErrMemFull, "Failed AZNewHandle in SynchRec");
  capacity_ = kFirstRegistrationCapacity;
  if (MgErr err = ThMutexCreate(&mutex_, "SynchRec")) {
    // The destructor does not run for a constructor that throws, so the handle must be released
    // here.
    AZDisposeHandle(list_);
    list_ = nullptr;
    ZR_THROW(err, "Failed ThMutexCreate in SynchRec");
  }
  // The record is linked last, once nothing more can fail, so gAllRecords never points to a
  // half-built one.
  std::lock_guard<std::mutex> all(gAllRecordsLock);
  nextRecord_ = gAllRecords;
  if (gAllRecords) gAllRecords->prevRecord_ = this;
  gAllRecords = this;
}

SynchRec::~SynchRec() {
  // The waiters are released before the record leaves the list of all
  // records: a relaunch record disposed meanwhile is taken off this list
  // first, so the release never reads a freed one.
  if (list_) WakeAll(kRelaunchReleased, closingStatus_, 0);
  {
    // ForgetWaiter walks the list under this same lock, so once the record is unlinked no walk can
    // still reach the handle and mutex freed below.
    std::lock_guard<std::mutex> all(gAllRecordsLock);
    if (prevRecord_)
      prevRecord_->nextRecord_ = nextRecord_;
    else
      gAllRecords = nextRecord_;
    if (nextRecord_) nextRecord_->prevRecord_ = prevRecord_;
  }
  if (list_) AZDisposeHandle(list_);
  ThMutexDestroy(mutex_);
}

void SynchRec::ForgetWaiter(const RelaunchRec *waiter) {
  std::lock_guard<std::mutex> all(gAllRecordsLock);
  for (SynchRec *record = gAllRecords; record; record = record->nextRecord_) {
    if (!__atomic_load_n(&record->listed_, __ATOMIC_ACQUIRE)) continue;
    QueuePathLock hold(record->mutex_);
    // By address only: the registration may be stale, its generation
    // long gone.
    int32 index = 0;
    // A removal brings the next entry to the same index, so index advances only past entries that
    // stay. Entries() is asked again each time because RemoveAt may move head_.
    while (index < record->listed_) {
      if (record->Entries()[index].waiter == waiter)
        record->RemoveAt(index);
      else
        ++index;
    }
  }
}

// The index counts from head_, not from the start of the handle, and holds only until the next
// RemoveAt.
int32 SynchRec::Find(Occurrence identifier) const {
  const Registration *entries = Entries();
  for (int32 i = 0; i < listed_; ++i)
    if (entries[i].identifier == identifier) return i;
  return -1;
}

// With capacity 4, head_ 1 and 3 listed, the end is reached: the entries move to 0 to 2 and slot 3
// is free. With head_ 0 and 4 listed, the handle doubles to 8.
MgErr SynchRec::MakeRoom() {
  if (head_ + listed_ < capacity_) return kErrNone;
  Registration *base = reinterpret_cast<Registration *>(*list_);
  if (head_ > 0) {
    std::memmove(base, base + head_, sizeof(Registration) * size_t(listed_));
    head_ = 0;
    return kErrNone;
  }
  // Keeps the doubled byte count below from overflowing int32.
  if (capacity_ > INT32_MAX / int32(2 * sizeof(Registration))) return kErrMemFull;
  if (MgErr err = AZSetHandleSize(list_, int32(sizeof(Registration)) * capacity_ * 2)) return err;
  // Changed only after the resize succeeded, so a failure leaves the list as it was.
  capacity_ *= 2;
  return kErrNone;
}

MgErr SynchRec::AddWaiter(RelaunchRec *waiter) {
  QueuePathLock hold(mutex_);
  const int32 at = Find(waiter->occurrence);
  if (at >= 0) {
    if (!IsStale(Entries()[at])) return kErrNone;
    // Left behind by an earlier wait: the new one queues up at the end.
    RemoveAt(at);
  }
  if (MgErr err = MakeRoom()) return err;
  Entries()[listed_] = {waiter->occurrence, waiter, RelaunchGeneration(waiter)};
  __atomic_store_n(&listed_, listed_ + 1, __ATOMIC_RELEASE);
  return kErrNone;
}

void SynchRec::RemoveAt(int32 index) {
  if (index == 0) {
    ++head_;
  } else {
    Registration *entries = Entries();
    std::memmove(entries + index, entries + index + 1, sizeof(Registration) * size_t(listed_ - index - 1));
  }
  const int32 left = listed_ - 1;
  // An emptied list starts again at slot 0, so the next additions have the whole capacity without
  // a move.
  if (left == 0) head_ = 0;
  __atomic_store_n(&listed_, left, __ATOMIC_RELEASE);
}

// A stale entry still answers true, with a null waiter, so that the caller's loop goes on to the
// next one instead of taking the list for empty.
bool SynchRec::TakeNext(Registration *next) {
  if (listed_ == 0) return false;
  *next = Entries()[0];
  RemoveAt(0);
  if (IsStale(*next)) next->waiter = nullptr;
  return true;
}

int32 SynchRec::WakeListed(const TypeDesc *td, void *data, int32 value, int32 status, PendingRelaunches &woken) {
  QueuePathLock hold(mutex_);
  Registration next;
  while (TakeNext(&next)) {
    RelaunchRec *waiter = next.waiter;
    if (!waiter) continue;
    QueuePathAcquire(waiter->mutex);
    bool relaunch;
    // The registration is already off the list, so a waiter that refuses the firing (already
    // fired, or in a later generation) is simply passed over.
    if (!RelaunchFireLocked(waiter, status, value, kRelaunchDelivered, 0, next.generation, &relaunch)) {
      QueuePathRelease(waiter->mutex);
      continue;
    }
    // Read while the waiter's mutex is held, since it is needed after the release, when the record
    // may be filled for another wait.
    const bool copy = waiter->copyFlag != 0;
    if (waiter->dataBuffer && data && td) {
      if (copy)
        (void)CopyData(td, data, waiter->dataBuffer);
      else
        SwapBlock(data, waiter->dataBuffer, DataSize(td));
    }
    QueuePathRelease(waiter->mutex);
    if (relaunch) woken.Add(waiter);
    // With waiters copy, copy, plain, plain, the first three wake, the answer is 1 and the fourth
    // stays listed.
    if (!copy) return 1;
  }
  return 0;
}

int32 SynchRec::WakeOne(Occurrence identifier, int32 status, uInt32 generation) {
  QueuePathLock hold(mutex_);
  const int32 at = Find(identifier);
  if (at < 0) return 0;
  const Registration registration = Entries()[at];
  // A time-out of an older generation leaves the current wait registered.
  if (generation && generation != registration.generation) return 0;
  RemoveAt(at);
  if (IsStale(registration)) return 0;
  RelaunchRec *waiter = registration.waiter;
  QueuePathAcquire(waiter->mutex);
  bool relaunch = false;
  // IsStale ran without the waiter's mutex, so the generation is compared again under it. Passing
  // the waiter's own value leaves that field unchanged.
  const bool fired =
      RelaunchGeneration(waiter) == registration.generation &&
      RelaunchFireLocked(waiter, status, waiter->value, kRelaunchStopped, 0, registration.generation, &relaunch);
  QueuePathRelease(waiter->mutex);
  if (relaunch) RelaunchSchedule(waiter);
  return fired ? 1 : 0;
}

void SynchRec::WakeAll(int32 reason, int32 status, int32 match) {
  QueuePathLock hold(mutex_);
  int32 index = 0;
  while (index < listed_) {
    const Registration registration = Entries()[index];
    RelaunchRec *waiter = IsStale(registration) ? nullptr : registration.waiter;
    bool relaunch = false;
    if (waiter) {
      QueuePathAcquire(waiter->mutex);
      // A wait that moved on since the check above is dropped unread, as a
      // stale registration is.
      const bool current = RelaunchGeneration(waiter) == registration.generation;
      // The fired test comes before KeyMatches because firing overwrites keyOrStatus, which then
      // no longer holds the key.
      const bool take = !current || waiter->fired || !match || KeyMatches(waiter, status);
      if (!take) {
        QueuePathRelease(waiter->mutex);
        ++index;
        continue;
      }
      // For a waiter that has already fired this changes nothing and leaves relaunch false: it is
      // only taken off the list.
      if (current)
        (void)RelaunchFireLocked(waiter, status, waiter->value, reason, reason, registration.generation, &relaunch);
      QueuePathRelease(waiter->mutex);
    }
    RemoveAt(index);
    if (relaunch) RelaunchSchedule(waiter);
  }
}

int32 SynchRec::WaiterCount() {
  QueuePathLock hold(mutex_);
  // Registrations left by earlier waits wait for nothing: they go first.
  int32 index = 0;
  while (index < listed_) {
    if (IsStale(Entries()[index]))
      RemoveAt(index);
    else
      ++index;
  }
  return listed_;
}

// The destructor hands this status to the waiters it releases; it is 0 unless set here.
void SynchRec::SetClosingStatus(int32 status) {
  QueuePathLock hold(mutex_);
  closingStatus_ = status;
}
