// Unit access records: the holder, the waiting elements in priority lists,
// and the hop to and from the unit's execution system.
#include "exec/kernel/exec_internal.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/unit_access.h"

namespace {
constexpr int32 kUnitRecordMin = 20;
constexpr int32 kUnitListsMax = 5;

bool ValidUnit(const UnitAccessRec *record) {
  if (record && record->tag == kTagUACC) return true;
  DWarn("bad Unit Access Record pointer");
  return false;
}

// Reads the priority byte from the element's data space, so an element passed to a grouped unit
// must have one.
int32 ElementPriority(const QE *qe) { return DSField<uInt8>(qe->dataSpace, ZR_DS_PRIORITY); }

// The system on which an element holds a unit of this group.
int32 UnitSystem(const UnitAccessRec *record, const QE *qe) { return ESysLookup(ElementPriority(qe), record->group); }

int32 SystemOf(const ExecCtx *ctx) { return ctx ? ctx->system : -1; }

// The context's own queue is preferred, so the element runs again where it ran before. Without a
// context, or with one that has no queue, the scheduler picks the place.
void EnQOnContext(ExecCtx *ctx, QE *qe) {
  if (ctx && ctx->preq)
    EnQ(ctx->preq, qe);
  else
    SchedQE(qe);
}

// kUnitHeld means the element may carry on at once. kUnitGiveUp means it now sits in a queue and
// the caller must stop running it: either in the wait list until Release hands it the unit, or on
// the unit's system, already as holder.
int32 Acquire(UnitAccessRec *record, QE *qe) {
  if (qe->kind == 1) return kUnitHeld;  // its data space is being reset
  bool waits = false;
  {
    ExecLockHold hold(record->lock);
    // Holds are not counted: asking again while holding succeeds, and a single release frees the
    // unit.
    if (record->holder == qe) return kUnitHeld;
    if (record->holder) {
      EnQUnprotected(record->waitList, qe);
      waits = true;
    } else {
      record->holder = qe;
    }
  }
  // Once the lock is dropped, another thread may hand over the unit and run the element, so this
  // path returns without reading qe again.
  if (waits) return kUnitGiveUp;
  if (record->group == kUnitNoGroup) return kUnitHeld;
  const int32 target = UnitSystem(record, qe);
  if (target == SystemOf(qe->runningCtx)) return kUnitHeld;
  EnqPrRunQ(target, qe);
  return kUnitGiveUp;
}

int32 Release(UnitAccessRec *record, QE *qe) {
  QE *next = nullptr;
  bool proper = false;
  {
    ExecLockHold hold(record->lock);
    if (record->holder == qe) {
      proper = true;
      record->holder = nullptr;
    } else {
      DPrintf("qe 0x%lx releasing unit access it does not have", (unsigned long)uintptr_t(qe));
    }
    // The successor is installed under the same lock that cleared the old holder, so no newcomer
    // can take the unit ahead of the waiters. With an empty wait list the holder simply stays
    // null.
    if (!record->holder) next = record->holder = DeqUnprotected(record->waitList);
  }
  int32 result = kUnitDone;
  const bool grouped = record->group != kUnitNoGroup;
  if (proper && grouped) {
    const int32 system = SystemOf(qe->runningCtx);
    // The element is sent home only if it runs on the unit's system and that is not its home. With
    // the unit on system 3 and home on 1 it is queued at home and the result is kUnitGoHome; with
    // home also on 3 it stays and gets kUnitDone.
    if (system == UnitSystem(record, qe) && system != SystemOf(qe->homeCtx)) {
      EnQOnContext(qe->homeCtx, qe);
      result = kUnitGoHome;
    }
  }
  if (next) {
    if (grouped)
      EnqPrRunQ(UnitSystem(record, next), next);
    else
      EnQOnContext(next->runningCtx, next);
  }
  return result;
}

// Withdraws a waiting element and queues it to run again. A holder is not in the wait list, so
// cancelling it changes nothing.
int32 Cancel(UnitAccessRec *record, QE *qe) {
  bool removed;
  {
    ExecLockHold hold(record->lock);
    removed = RemQUnprotected(record->waitList, qe) != 0;
  }
  if (removed) EnQOnContext(qe->runningCtx, qe);
  return kUnitDone;
}
}  // namespace

UnitAccessRec *NewUnitAccess(int32 size, int32 lists, int32 group, bool withLock) {
  if (size < kUnitRecordMin) return nullptr;
  auto *record = reinterpret_cast<UnitAccessRec *>(AZNewPClr(size_t(size)));
  if (!record) return nullptr;
  // Set before anything below can fail, because DisposeUnitAccess ignores a record without this
  // tag and would leak it.
  record->tag = kTagUACC;
  record->group = group;
  const int32 count = lists <= 0 ? 1 : (lists > kUnitListsMax ? kUnitListsMax : lists);
  record->waitList = NewExecQ(uInt32(count));
  if (!record->waitList || (withLock && ThMutexCreate(&record->lock, "UnitRights") != kErrNone)) {
    DisposeUnitAccess(record);
    return nullptr;
  }
  return record;
}

UnitAccessRec *NewUnitAccessDefault(int32 group) { return NewUnitAccess(kUnitRecordMin, kUnitListsMax, group, true); }

void DisposeUnitAccess(UnitAccessRec *record) {
  if (!ValidUnit(record)) return;
  DisposeExecQ(record->waitList);
  ThMutexDestroy(record->lock);
  record->waitList = nullptr;
  record->lock = nullptr;
  record->tag = 0;
  record->group = kUnitNoGroup;
  AZDisposePtr(reinterpret_cast<UPtr>(record));
}

extern "C" int32 UnitAccess(UnitAccessRec *record, QE *element, int32 operation) {
  if (!ValidUnit(record) || !element) return kUnitDone;
  switch (operation) {
    case kUnitCancel:
      return Cancel(record, element);
    case kUnitAcquire:
      return Acquire(record, element);
    case kUnitRelease:
      return Release(record, element);
    default:
      DWarn("bad fn in UnitAccess");
      return kUnitDone;
  }
}

void UnitAccessReleaseAll(UnitAccessRec *record) {
  if (!ValidUnit(record)) return;
  QE *waiting = nullptr;
  {
    ExecLockHold hold(record->lock);
    // Taken off in priority order and chained through their next words.
    QE **tail = &waiting;
    while (QE *qe = DeqUnprotected(record->waitList)) {
      *tail = qe;
      tail = &qe->next;
    }
  }
  while (waiting) {
    QE *qe = waiting;
    // The link is read and cleared before the element is queued, since from then on the queue and
    // other threads may use it.
    waiting = qe->next;
    qe->next = nullptr;
    EnQOnContext(qe->homeCtx, qe);
  }
}
