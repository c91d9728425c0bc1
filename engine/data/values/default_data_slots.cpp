// The default-data walks that compiled code calls through the routine
// table, each with the arguments and result of its own form:
//   466 InflateMissingDefDataAt (base handle, offset, descriptor): fills
//       in what is missing of a value inside a data space;
//   512 InflateDefData (descriptor, data): a value made its default;
//   513 DeflateData (descriptor, data, end): every handle disposed;
//   514 DeflateSubData_Old (base handle, offset, descriptor, end): a value
//       inside a data space emptied, its top-level storage kept;
//   515 DeflateDataAt (base handle, offset, descriptor): every handle of a
//       value inside a data space disposed;
//   602 ResetToDefaultData (descriptor, data): a value reset in place.
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"
#include "zr/typed_data.h"

void FillDefaultDataRoutineSlots(void **table) {
  const SlotRoutine slots[] = {
      {kSlotInflateMissingDefDataAt, RoutineAddress(InflateMissingDefDataAt)},
      {kSlotInflateDefData, RoutineAddress(InflateDefData)},
      {kSlotDeflateData, RoutineAddress(DeflateData)},
      {kSlotDeflateSubData_Old, RoutineAddress(DeflateSubData_Old)},
      {kSlotDeflateDataAt, RoutineAddress(DeflateDataAt)},
      {kSlotResetToDefaultData, RoutineAddress(ResetToDefaultData)},
  };
  PutSlotRoutines(table, slots);
}
