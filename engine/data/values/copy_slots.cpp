// The copy routines that compiled code calls through the routine table.
// Slots 519 and 523 to 526 hold the copies that have no slot of their own
// name, in the order the family lists them: 519 CopyData, 523 the copy by
// a descriptor at an offset of a descriptor handle (CopyDataAt), 524
// CopyDataI16Ptr, 525 CopyString and 526 the copy into a bounded or
// fixed string (CopyBoundedLStrHandle).
// Each is called with the arguments and result of its own form.
#include "zr/data_copy.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"

void FillDataCopyRoutineSlots(void **table) {
  const SlotRoutine slots[] = {
      {kSlotCopyData, RoutineAddress(CopyData)},
      {kSlotCopyLStrHandle, RoutineAddress(CopyLStrHandle)},
      {kSlotLStrFromSubString, RoutineAddress(LStrFromSubString)},
      {kSlotCopyPathHandle, RoutineAddress(CopyPathHandle)},
      {kSlotCopyDataAt, RoutineAddress(CopyDataAt)},
      {kSlotCopyDataI16Ptr, RoutineAddress(CopyDataI16Ptr)},
      {kSlotCopyString, RoutineAddress(CopyString)},
      {kSlotCopyBoundedLStrHandle, RoutineAddress(CopyBoundedLStrHandle)},
  };
  PutSlotRoutines(table, slots);
}
