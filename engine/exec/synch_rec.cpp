// Synchronisation records: waiter lists in arrival order and their wake
// operations.
#include "zr/synch_rec.h"

#include "exec/queues_lock.h"

#include <cstring>

#include "zr/data_copy.h"
#include "zr/data_size.h"
#include "zr/except.h"
#include "zr/fpu.h"
#include "zr/memory.h"

namespace {
// Word 0 is the count and the identifiers follow in arrival order, so two waiters a and b are
// stored as {2, a, b}. The pointer must be fetched again after the handle is resized, as the block
// may move.
int32 *ListWords(UHandle list) { return reinterpret_cast<int32 *>(*list); }

// Without a key list the waiter's single key is compared. With one, any of its keys will do, and a
// list handle whose block is null matches nothing.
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
  list_ = AZNewHClr(sizeof(int32));
  if (!list_) ZR_THROW(kErrMemFull, "Failed AZNewHandle in SynchRec");
  if (MgErr err = ThMutexCreate(&mutex_, "SynchRec")) {
    // The destructor does not run for a constructor that throws, so the list has to be freed here.
    AZDisposeHandle(list_);
    list_ = nullptr;
    ZR_THROW(err, "Failed ThMutexCreate in SynchRec");
  }
}

SynchRec::~SynchRec() {
  if (list_) {
    // Runs while the list and mutex still exist. A match of 0 wakes the waiters whatever their
    // keys.
    WakeAll(kRelaunchReleased, closingStatus_, 0);
    AZDisposeHandle(list_);
  }
  ThMutexDestroy(mutex_);
}

// Keeps one registration per occurrence. A second call while the first is still live changes
// nothing and reports success; the generation stored with it is what later tells a stale
// registration from a current one.
MgErr SynchRec::AddWaiter(RelaunchRec *waiter) {
  QueuePathLock hold(mutex_);
  const uInt32 generation = RelaunchGeneration(waiter);
  auto it = map_.find(waiter->occurrence);
  if (it != map_.end()) {
    if (!IsStale(it->second)) return kErrNone;
    // Left behind by an earlier wait: the new one queues up at the end.
    map_.erase(it);
    RemoveIdentifier(waiter->occurrence);
  }
  const int32 count = ListWords(list_)[0];
  // One word for the count, one for each present entry and one for the new one: with 3 waiters, 5
  // words or 20 bytes. The count is raised only after the resize has succeeded.
  if (MgErr err = AZSetHandleSize(list_, int32(sizeof(int32)) * (count + 2))) return err;
  ListWords(list_)[1 + count] = int32(waiter->occurrence);
  ListWords(list_)[0] = count + 1;
  // Mirrors the count in the list, so that WakeWithData can see without the lock that nobody
  // waits.
  __atomic_store_n(&listed_, count + 1, __ATOMIC_RELEASE);
  map_[waiter->occurrence] = {waiter, generation};
  return kErrNone;
}

// Needs the mutex held and an index below the count. With 4 entries and index 1, the last 2 words
// move down by one; the handle keeps its size.
void SynchRec::RemoveAt(int32 index) {
  int32 *words = ListWords(list_);
  const int32 count = words[0];
  std::memmove(words + 1 + index, words + 2 + index, sizeof(int32) * size_t(count - index - 1));
  words[0] = count - 1;
  __atomic_store_n(&listed_, count - 1, __ATOMIC_RELEASE);
}

void SynchRec::RemoveIdentifier(Occurrence identifier) {
  int32 *words = ListWords(list_);
  for (int32 i = 0; i < words[0]; ++i) {
    if (Occurrence(words[1 + i]) == identifier) {
      RemoveAt(i);
      return;
    }
  }
}

// False means only that the list is empty. An entry that is stale or has no registration is used
// up too, but yields true with a null waiter, which callers must skip.
bool SynchRec::TakeNext(Registration *next) {
  int32 *words = ListWords(list_);
  if (words[0] == 0) return false;
  const Occurrence identifier = Occurrence(words[1]);
  RemoveAt(0);
  auto it = map_.find(identifier);
  *next = {nullptr, 0};
  if (it != map_.end()) {
    if (!IsStale(it->second)) *next = it->second;
    map_.erase(it);
  }
  return true;
}

// Serves waiters in arrival order. Those with copyFlag get a copy and the loop goes on; the first
// one without it takes the data by swap and ends the loop with 1. The result is therefore 0 even
// if copying waiters were woken.
int32 SynchRec::WakeWithData(const TypeDesc *td, void *data, int32 value, int32 status) {
  if (!__atomic_load_n(&listed_, __ATOMIC_ACQUIRE)) return 0;
  QueuePathLock hold(mutex_);
  Registration next;
  while (TakeNext(&next)) {
    RelaunchRec *waiter = next.waiter;
    if (!waiter) continue;
    // The waiter's mutex is taken inside the record's mutex, the same order as in WakeOne and
    // WakeAll; reversing it anywhere could deadlock.
    ThMutexAcquireInline(waiter->mutex);
    bool relaunch;
    if (!RelaunchFireLocked(waiter, status, value, kRelaunchDelivered, 0, next.generation, &relaunch)) {
      ThMutexReleaseInline(waiter->mutex);
      continue;
    }
    const bool copy = waiter->copyFlag != 0;
    if (waiter->dataBuffer && data && td) {
      if (copy)
        (void)CopyData(td, data, waiter->dataBuffer);
      else
        SwapBlock(data, waiter->dataBuffer, DataSize(td));
    }
    // The data is in place before the waiter is unlocked and scheduled, so it cannot resume with
    // an unfilled buffer.
    ThMutexReleaseInline(waiter->mutex);
    if (relaunch) RelaunchSchedule(waiter);
    if (!copy) return 1;
  }
  return 0;
}

int32 SynchRec::WakeWithStatus(int32 status) { return WakeWithData(nullptr, nullptr, 0, status); }

// Generation 0 accepts whichever wait is registered; another value must equal the registered one.
// The result is 1 only if this call fired the waiter.
int32 SynchRec::WakeOne(Occurrence identifier, int32 status, uInt32 generation) {
  QueuePathLock hold(mutex_);
  auto it = map_.find(identifier);
  if (it == map_.end()) return 0;
  const Registration registration = it->second;
  // A time-out of an older generation leaves the current wait registered.
  if (generation && generation != registration.generation) return 0;
  map_.erase(it);
  RemoveIdentifier(identifier);
  if (IsStale(registration)) return 0;
  RelaunchRec *waiter = registration.waiter;
  ThMutexAcquireInline(waiter->mutex);
  bool relaunch = false;
  const bool fired =
      RelaunchGeneration(waiter) == registration.generation &&
      RelaunchFireLocked(waiter, status, waiter->value, kRelaunchStopped, 0, registration.generation, &relaunch);
  ThMutexReleaseInline(waiter->mutex);
  if (relaunch) RelaunchSchedule(waiter);
  return fired ? 1 : 0;
}

// With match 0 all entries go; otherwise waiters whose key differs from the status stay, unless
// they are stale or have already fired. The index advances only past entries that stay, since
// RemoveAt shifts the next one into the current place.
void SynchRec::WakeAll(int32 reason, int32 status, int32 match) {
  QueuePathLock hold(mutex_);
  int32 index = 0;
  while (index < ListWords(list_)[0]) {
    const Occurrence identifier = Occurrence(ListWords(list_)[1 + index]);
    auto it = map_.find(identifier);
    const bool listed = it != map_.end();
    RelaunchRec *waiter = listed && !IsStale(it->second) ? it->second.waiter : nullptr;
    bool relaunch = false;
    if (waiter) {
      ThMutexAcquireInline(waiter->mutex);
      // A wait that moved on since the check above is dropped unread, as a
      // stale registration is.
      const bool current = RelaunchGeneration(waiter) == it->second.generation;
      const bool take = !current || waiter->fired || !match || KeyMatches(waiter, status);
      if (!take) {
        ThMutexReleaseInline(waiter->mutex);
        ++index;
        continue;
      }
      if (current)
        (void)RelaunchFireLocked(waiter, status, waiter->value, reason, reason, it->second.generation, &relaunch);
      ThMutexReleaseInline(waiter->mutex);
    }
    if (listed) map_.erase(it);
    RemoveAt(index);
    if (relaunch) RelaunchSchedule(waiter);
  }
}

// Not a plain read: stale registrations are removed from both the map and the list before the
// count is taken.
int32 SynchRec::WaiterCount() {
  QueuePathLock hold(mutex_);
  // Registrations left by earlier waits wait for nothing: they go first.
  int32 index = 0;
  while (index < ListWords(list_)[0]) {
    auto it = map_.find(Occurrence(ListWords(list_)[1 + index]));
    if (it == map_.end() || !IsStale(it->second)) {
      ++index;
      continue;
    }
    map_.erase(it);
    RemoveAt(index);
  }
  return ListWords(list_)[0];
}

// The destructor hands this status to the waiters it wakes.
void SynchRec::SetClosingStatus(int32 status) {
  QueuePathLock hold(mutex_);
  closingStatus_ = status;
}
