// The mechanism behind queues and notifiers: a unit (MechUnit) holds a
// ring buffer of typed elements (MechBuffer) and two waiter lists; a
// factory (MechFactory) hands out refnums for units, keeps named units
// findable by name and releases everything when refnums close. A notifier
// is a unit whose buffer holds at most one element and drops the old one
// when a new one comes.
//
// Locks, in this order: a factory's main mutex, a unit's mutex, a waiter
// list's mutex, a relaunch record's mutex. The waiting operations release
// a relaunch record's mutex before they take a unit's. An operation finds
// its unit without a lock and holds it in its thread's hazard slot
// (HeldUnit, unit_hazards.h).
#pragma once

#include <cstring>
#include <map>
#include <string>

#include "exec/queues/queues_lock.h"
#include "zr/cookie_jar.h"
#include "zr/debug.h"
#include "zr/event_records.h"
#include "zr/relaunch.h"
#include "zr/strings.h"
#include "exec/queues/synch_rec.h"
#include "exec/queues/unit_hazards.h"
#include "zr/thread.h"
#include "zr/type_desc.h"

// Inside the buffer only: empty and full.
constexpr MgErr kErrBufferEmpty = 114;
constexpr MgErr kErrBufferFull = 115;
constexpr int32 kMechUnbounded = -1;
// Insertion mode of QueueInsert that puts the element at the back.
constexpr int32 kMechAtBack = 2;

// Cleanup procedure registered for a refnum when it is opened.
typedef MgErr (*MechCleanupProc)(UPtr refnum);

// Exchanges two elements; a word-sized element (the common I32, a refnum,
// a handle) without a call.
void MechExchangeBlock(void *a, void *b, int32 size);
inline void MechExchange(void *a, void *b, int32 size) {
  if (size != 4) {
    MechExchangeBlock(a, b, size);
    return;
  }
  uInt32 x, y;
  std::memcpy(&x, a, 4);
  std::memcpy(&y, b, 4);
  std::memcpy(a, &y, 4);
  std::memcpy(b, &x, 4);
}

class MechBuffer {
 public:
  MechBuffer() = default;
  ~MechBuffer();
  MechBuffer(const MechBuffer &) = delete;
  MechBuffer &operator=(const MechBuffer &) = delete;

  // Copies the descriptor, settles the maximum and lossy flag (reported
  // when meaningless) and grows to the initial capacity.
  [[nodiscard]] MgErr Init(int32 initialCapacity, int32 maximum, const TypeDesc *td, bool lossy);
  // requested -1: automatic growth. 115 when no more room may be had.
  [[nodiscard]] MgErr Grow(int32 requested);
  // Exchanges the element with the caller's buffer: at the back or the
  // front. A lossy buffer at its maximum drops the oldest (back) or the
  // newest (front) element into the caller's buffer.
  // An element at the back of a buffer with room is put inline, on the
  // path of every transfer; the rest out of line.
  [[nodiscard]] MgErr Put(void *data, bool atBack) {
    if (!data || !atBack || count_ == capacity_) return PutElsewhere(data, atBack);
    MechExchange(data, Slot(writeIndex_), elementSize_);
    writeIndex_ = Wrap(writeIndex_ + 1);
    ++count_;
    return kErrNone;
  }
  // The oldest element: a copy, or exchanged with the caller's buffer and
  // removed. 114 when empty.
  [[nodiscard]] MgErr Get(void *data, bool copy) {
    if (count_ == 0) return kErrBufferEmpty;
    if (copy) return GetCopy(data);
    if (data) MechExchange(data, Slot(readIndex_), elementSize_);
    readIndex_ = Wrap(readIndex_ + 1);
    --count_;
    return kErrNone;
  }
  // All elements into a new array of arrayTd, oldest first: removed, or
  // copied. Without an array, a removing call only empties the buffer.
  [[nodiscard]] MgErr ToArray(const TypeDesc *arrayTd, UHandle *array, bool copy);

  int32 Count() const { return count_; }
  int32 Capacity() const { return capacity_; }
  int32 Maximum() const { return maximum_; }
  bool Lossy() const { return lossy_ != 0; }
  const TypeDesc *ElementTD() const { return td_; }

 private:
  uInt8 *Slot(int32 index) const { return storage_ + size_t(index) * size_t(elementSize_); }
  int32 Wrap(int32 index) const {
    if (index >= capacity_) return index - capacity_;
    return index < 0 ? index + capacity_ : index;
  }
  // Put at the front, into a full buffer, or without data.
  [[nodiscard]] MgErr PutElsewhere(void *data, bool atBack);
  [[nodiscard]] MgErr GetCopy(void *data);
  void DeflateSlots(uInt8 *block, int32 first, int32 last);
  [[nodiscard]] MgErr Allocate(int32 capacity, uInt8 **block);

  int32 elementSize_ = 0;
  TypeDesc *td_ = nullptr;
  int32 capacity_ = 0;
  int32 maximum_ = kMechUnbounded;
  uInt8 *storage_ = nullptr;
  int32 lossy_ = 0;
  int32 writeIndex_ = 0;
  int32 readIndex_ = 0;
  int32 count_ = 0;
};

class MechUnit {
 public:
  // Raises ZRExcept when a part cannot be made.
  MechUnit(LStrHandle name, int32 initialCapacity, int32 maximum, const TypeDesc *td, bool lossy);
  virtual ~MechUnit();
  // Reads the held value(s) into output: slot 1 of the unit's methods.
  [[nodiscard]] virtual MgErr ReadOut(const TypeDesc *td, void *output, bool copy) = 0;

  // The lock in lockStorage, null until made: read before the lock is
  // taken, so not on the lock's line, which it would bring over shared
  // just before the take wants it exclusive.
  ThMutex *mutex = nullptr;
  // The unit's lock and all that a transfer reads or writes under it but
  // the elements and the waiter lists, on one cache line: a producer and a
  // consumer on two processors pass the line to each other on every
  // transfer, and a lock on a line of its own would make that two lines.
  alignas(64) ThMutex lockStorage{};
  MechBuffer buffer;
  int32 destroyed = 0;
  int32 lastSequence = 0;
  SynchRec removeWaiters;
  SynchRec insertWaiters;
  LStrHandle name = nullptr;
  int32 refnums = 1;
};

class QueueUnit final : public MechUnit {
 public:
  using MechUnit::MechUnit;
  [[nodiscard]] MgErr ReadOut(const TypeDesc *td, void *output, bool copy) override;
};

class NotifierUnit final : public MechUnit {
 public:
  using MechUnit::MechUnit;
  [[nodiscard]] MgErr ReadOut(const TypeDesc *td, void *output, bool copy) override;
};

// Names ordered by their bytes, then by length.
struct MechNameLess {
  bool operator()(const std::string &a, const std::string &b) const { return a < b; }
};

class MechFactory {
 public:
  // Raises ZRExcept when the jar or a mutex cannot be made. counter: the
  // notification sequence counter of the notifier factory, else null.
  explicit MechFactory(uInt32 *counter);
  virtual ~MechFactory();
  MechFactory(const MechFactory &) = delete;
  MechFactory &operator=(const MechFactory &) = delete;

  // Slot 0: a new unit of the factory's kind.
  virtual MechUnit *MakeUnit(LStrHandle name, int32 initialCapacity, int32 maximum, const TypeDesc *td,
                             bool lossy) = 0;

  [[nodiscard]] MgErr Open(LStrHandle *name, const TypeDesc *td, bool create, uInt8 *created, int32 *refnum,
                           MechCleanupProc cleanup, int32 maximum, bool lossy);
  [[nodiscard]] MgErr Close(int32 refnum, bool force, const TypeDesc *td, void *output, LStrHandle *nameOut,
                            MechCleanupProc cleanup);
  [[nodiscard]] MgErr Insert(int32 refnum, int32 value, void *data, RelaunchRec *record);
  // registerWhenEmpty false: a call that finds nothing registers no waiter.
  // *delivered (when given) tells whether an element was read.
  [[nodiscard]] MgErr Remove(int32 refnum, void *data, RelaunchRec *record, bool ignorePrevious,
                             int32 *lastSeen, bool registerWhenEmpty = true, bool *delivered = nullptr);
  [[nodiscard]] MgErr Drain(int32 refnum, const TypeDesc *td, void *output);
  [[nodiscard]] MgErr Status(int32 refnum, LStrHandle *nameOut, int32 *removeWaiters, int32 *insertWaiters,
                             int32 *count, int32 *maximum, const TypeDesc *td, void *output, bool copy);
  [[nodiscard]] MgErr StopRemoveWait(int32 refnum, Occurrence occurrence, uInt32 generation);
  [[nodiscard]] MgErr StopInsertWait(int32 refnum, Occurrence occurrence, uInt32 generation);
  // The unit's last sequence: 0, or 1 for an invalid refnum.
  [[nodiscard]] MgErr LatestSequence(int32 refnum, int32 *sequence);

  // The unit of a live refnum, or null; read from the jar without a lock.
  // The unit may be destroyed at once by a close on another thread: only
  // a HeldUnit may use it.
  MechUnit *Lookup(int32 refnum) const {
    MechUnit *unit = nullptr;
    if (!refnum || MCGetCookieInfo(jar_, Cookie(refnum), &unit) != kErrNone) return nullptr;
    return unit;
  }
  bool IsNotifier() const { return counter_ != nullptr; }

 private:
  [[nodiscard]] MgErr OpenLocked(LStrHandle *name, const TypeDesc *td, bool create, uInt8 *created,
                                 int32 *refnum, int32 maximum, bool lossy);
  [[nodiscard]] MgErr StopWait(int32 refnum, Occurrence occurrence, uInt32 generation, bool removeList);
  // Destroys a unit whose refnums are all out of the jar, once no
  // operation holds it any more.
  static void DestroyUnit(MechUnit *unit);

  // Refnums are made and taken out under the main mutex, read without it.
  CookieJar jar_ = nullptr;
  uInt32 *counter_ = nullptr;
  std::map<std::string, UHandle, MechNameLess> names_;
  ThMutex *mainMutex_ = nullptr;
};

// The unit of a refnum for the length of one operation, or none (false):
// a refnum that is not live, or a thread with no free slot. The unit is
// not freed before the HeldUnit ends (unit_hazards.h); whether it was
// closed meanwhile its destroyed flag tells, under its mutex. Inline, on
// the path of every transfer.
class HeldUnit {
 public:
  [[gnu::always_inline]] HeldUnit(const MechFactory *factory, int32 refnum) {
    UnitHazardRecord *record = UnitHazardRecordOfThread();
    if (record->used == kUnitHazardsPerThread) [[unlikely]] {
      DWarn("Too many queue operations nested on one thread");
      return;
    }
    MechUnit **slot = &record->slots[record->used];
    MechUnit *unit = nullptr;
    const auto remembers = [&](int32 k) {
      return record->remembered[k].refnum == refnum && record->remembered[k].factory == factory;
    };
    const bool first = remembers(0), known = first || remembers(1);
    // A refnum not remembered takes the place of the one used less recently.
    const int32 entry = first ? 0 : known ? 1 : record->usedLessRecently;
    RememberedUnit &remembered = record->remembered[entry];
    record->usedLessRecently = 1 - entry;
    if (known) {
      unit = __atomic_load_n(&remembered.unit, __ATOMIC_RELAXED);
      if (unit) {
        (void)__atomic_exchange_n(slot, unit, __ATOMIC_SEQ_CST);  // the store and the fence in one
        if (__atomic_load_n(&remembered.unit, __ATOMIC_RELAXED) != unit) unit = nullptr;  // forgotten by a close
      }
    }
    if (!unit) {
      unit = factory->Lookup(refnum);
      if (!unit) {
        __atomic_store_n(slot, nullptr, __ATOMIC_RELEASE);
        return;
      }
      remembered.factory = factory;
      remembered.refnum = refnum;
      __atomic_store_n(&remembered.unit, unit, __ATOMIC_RELAXED);
      __atomic_store_n(slot, unit, __ATOMIC_RELAXED);
      __atomic_thread_fence(__ATOMIC_SEQ_CST);
      if (factory->Lookup(refnum) != unit) {  // closed meanwhile: a close may be waiting for the slot
        __atomic_store_n(&remembered.unit, nullptr, __ATOMIC_RELAXED);
        __atomic_store_n(slot, nullptr, __ATOMIC_RELEASE);
        return;
      }
    }
    ++record->used;
    slot_ = slot;
    record_ = record;
    unit_ = unit;
  }
  ~HeldUnit() {
    if (!slot_) return;
    __atomic_store_n(slot_, nullptr, __ATOMIC_RELEASE);
    --record_->used;
  }
  HeldUnit(const HeldUnit &) = delete;
  HeldUnit &operator=(const HeldUnit &) = delete;
  MechUnit *operator->() const { return unit_; }
  MechUnit *Get() const { return unit_; }
  explicit operator bool() const { return unit_ != nullptr; }

 private:
  MechUnit *unit_ = nullptr;
  MechUnit **slot_ = nullptr;
  UnitHazardRecord *record_ = nullptr;
};

// The two factories; null before InitMechFactories and after shutdown.
MechFactory *QueueFactory(void);
MechFactory *NotifierFactory(void);
// The global notification sequence counter.
uInt32 *NotifierSequenceCounter(void);

// Notifier events: whether an event structure wants them; the event of a
// send (the refnum and a copy of the value); its delivery.
bool NotifierEventWanted(void);
[[nodiscard]] MgErr NotifierEventBuild(int32 refnum, const TypeDesc *td, const void *value, EventRef *event);
void NotifierEventDispatch(const EventRef &event);

// The descriptor at offset of the descriptor handle; null for a null
// handle or a negative offset.
const TypeDesc *MechTD(UHandle tdHandle, int32 offset);
// Resets a value to its type's default data.
[[nodiscard]] MgErr MechResetToDefault(const TypeDesc *td, void *data);
