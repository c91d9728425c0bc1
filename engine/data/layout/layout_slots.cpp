// The size and alignment answers that compiled code calls through the
// routine table: a datum's aligned offset and the element counts of an
// array's sizes and of a sub-array reference's {count, stride} pairs.
// Each is called with the arguments and result of its exported form.
#include "zr/data_size.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"

void FillDataLayoutRoutineSlots(void **table) {
  const SlotRoutine slots[] = {
      {kSlotAlignDatum, RoutineAddress(AlignDatum)},
      {kSlotArrayNumElts, RoutineAddress(ArrayNumElts)},
      {kSlotSubArrayNumElts, RoutineAddress(SubArrayNumElts)},
  };
  PutSlotRoutines(table, slots);
}
