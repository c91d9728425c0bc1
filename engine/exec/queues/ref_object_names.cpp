// Names of reference objects for the naming routines, and the name
// compares of compiled code. A refnum value is only trusted while the
// registry finds it.
#include <utility>

#include "exec/queues/ref_objects_internal.h"
#include "zr/data_copy.h"
#include "zr/memory.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"
#include "zr/strings.h"

namespace {
// The name of a registered record that is not unnamed, else null. The
// caller holds the lock.
LStrHandle NamedNameLocked(const void *record) {
  // The lookup must precede the read of the name, as the record may already be gone and its
  // pointer stale.
  if (!record || !RefObjListIndexOf(record, false, nullptr)) return nullptr;
  LStrHandle name = static_cast<const RefObj *>(record)->name;
  return RefObjNameIsUnnamed(name) ? nullptr : name;
}

int32 CompareNames(LStrHandle left, LStrHandle right, int32 withCase, int32 swap) {
  // Exchanging the operands reverses the sign: if left sorts before right, the result turns from
  // negative to positive.
  if (swap) std::swap(left, right);
  return withCase ? LStrHandleCmp(left, right) : LStrHandleCaseCmp(left, right);
}
}  // namespace

// Hands out the record's own handle, not a copy. The lock is released before the return, so the
// caller must make sure by other means that the record outlives its use of the name.
LStrHandle RefObjName(const void *record, Bool32 namedOnly) {
  RefObjLock();
  LStrHandle name = nullptr;
  if (record && RefObjListIndexOf(record, false, nullptr)) {
    name = static_cast<const RefObj *>(record)->name;
    // An empty name gives null in either mode; a name with the unnamed prefix does so only under
    // namedOnly.
    if (!name || !*name || LStrLen(*name) == 0 || (namedOnly && RefObjNameIsUnnamed(name))) name = nullptr;
  }
  RefObjUnlock();
  return name;
}

// Unregistered and unnamed records both give 0, so 0 does not tell them apart.
int32 RefObjNameLength(const void *record) {
  RefObjLock();
  LStrHandle name = NamedNameLocked(record);
  const int32 length = name ? LStrLen(*name) : 0;
  RefObjUnlock();
  return length;
}

void RefObjWriteName(const void *record, RefObjNameWriter writer, void *writerArg) {
  RefObjLock();
  // The writer runs with the registry locked and gets null for an unnamed or unregistered record.
  // It has to finish with the handle before it returns, since nothing protects the name
  // afterwards.
  writer(NamedNameLocked(record), writerArg);
  RefObjUnlock();
}

MgErr RefObjGetName(LStrHandle *target, const void *record, int32) {
  if (!target || !record) return kErrArg;
  RefObjLock();
  MgErr err = kErrArg;
  // This copies the name as stored, including one with the unnamed prefix, for which
  // RefObjNameLength reports 0.
  if (RefObjListIndexOf(record, false, nullptr)) err = CopyString(static_cast<const RefObj *>(record)->name, target);
  RefObjUnlock();
  return err;
}

MgErr RefObjInternSlot(LStrHandle name, RefObj **out, const TypeDesc *type) {
  return RefObjIntern(name, out, type, false, true);
}

int32 RefObjCompare(const void *left, const void *right, int32 withCase, int32 swap) {
  RefObjLock();
  // Both names are looked up and compared under one hold, so neither record can leave the registry
  // in between.
  const int32 order = CompareNames(NamedNameLocked(left), NamedNameLocked(right), withCase, swap);
  RefObjUnlock();
  return order;
}

int32 RefObjCompareString(const void *left, LStrHandle right, int32 withCase, int32 swap) {
  RefObjLock();
  const int32 order = CompareNames(NamedNameLocked(left), right, withCase, swap);
  RefObjUnlock();
  return order;
}

int32 RefObjCompareSubString(const void *left, const ZRSubStringRef *right, int32 withCase, int32 swap) {
  LStrHandle text = nullptr;
  // Without memory for the copy the substring compares as empty.
  if (right && LStrFromSubString(right, &text) != kErrNone) text = nullptr;
  // The copy was made before this call, which takes the registry lock itself, so the allocation
  // does not lengthen the hold.
  const int32 order = RefObjCompareString(left, text, withCase, swap);
  DSDisposeHandle(reinterpret_cast<UHandle>(text));
  return order;
}

void FillRefObjRoutineSlots(void **table) {
  const SlotRoutine slots[] = {
      {kSlotRefObjGetName, RoutineAddress(RefObjGetName)},
      {kSlotRefObjIntern, RoutineAddress(RefObjInternSlot)},
      {kSlotRefObjCompare, RoutineAddress(RefObjCompare)},
      {kSlotRefObjCompareString, RoutineAddress(RefObjCompareString)},
      {kSlotRefObjCompareSubString, RoutineAddress(RefObjCompareSubString)},
  };
  PutSlotRoutines(table, slots);
  // The array routines go into the same table, so one call fills both groups.
  FillRefObjArrayRoutineSlots(table);
}
