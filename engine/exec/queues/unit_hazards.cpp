// The records of the threads that use units, and the wait of a close for
// the operations still under way on its unit.
#include "exec/queues/unit_hazards.h"

#include "platform/threads/os_thread.h"

namespace {
// The list of all records, pushed at the front, never shortened.
UnitHazardRecord *gRecords = nullptr;

constinit thread_local UnitHazardRecord *tRecord = nullptr;

// Gives the thread's record back when the thread ends; its slots are all
// clear then, as every operation clears its slot before it returns.
struct RecordRelease {
  ~RecordRelease() {
    if (tRecord) __atomic_store_n(&tRecord->owned, 0, __ATOMIC_RELEASE);
    tRecord = nullptr;
  }
};
thread_local RecordRelease tRecordRelease;

UnitHazardRecord *TakeFreeRecord() {
  for (UnitHazardRecord *r = __atomic_load_n(&gRecords, __ATOMIC_ACQUIRE); r; r = r->next) {
    int32 free = 0;
    if (__atomic_compare_exchange_n(&r->owned, &free, 1, false, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED)) return r;
  }
  auto *made = new UnitHazardRecord;
  made->owned = 1;
  made->next = __atomic_load_n(&gRecords, __ATOMIC_RELAXED);
  while (!__atomic_compare_exchange_n(&gRecords, &made->next, made, false, __ATOMIC_RELEASE, __ATOMIC_RELAXED)) {
  }
  return made;
}
}  // namespace

UnitHazardRecord *UnitHazardRecordOfThread(void) {
  if (tRecord) [[likely]]
    return tRecord;
  (void)&tRecordRelease;  // registers the release at the thread's end
  tRecord = TakeFreeRecord();
  return tRecord;
}

void UnitHazardsRetire(MechUnit *unit) {
  // The fences order the caller's removal of the refnums before the
  // records' forgetting, and that before the reads of the slots, against
  // the fence of an operation between its slot's store and its check.
  __atomic_thread_fence(__ATOMIC_SEQ_CST);
  for (UnitHazardRecord *r = __atomic_load_n(&gRecords, __ATOMIC_ACQUIRE); r; r = r->next) {
    for (RememberedUnit &remembered : r->remembered) {
      MechUnit *expected = unit;
      (void)__atomic_compare_exchange_n(&remembered.unit, &expected, nullptr, false, __ATOMIC_SEQ_CST,
                                        __ATOMIC_RELAXED);
    }
  }
  __atomic_thread_fence(__ATOMIC_SEQ_CST);
  for (UnitHazardRecord *r = __atomic_load_n(&gRecords, __ATOMIC_ACQUIRE); r; r = r->next) {
    for (MechUnit *const &slot : r->slots) {
      while (__atomic_load_n(&slot, __ATOMIC_ACQUIRE) == unit) platform::OsThreadSleep(0);
    }
  }
}
