// The slots of the routine table that compiled code calls for work this
// engine does not have to do: each holds the shared empty routine, which
// takes whatever it is given and does nothing.
#include "zr/empty_exports.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"

void FillEmptyRoutineSlots(void **table) {
  const SlotRoutine slots[] = {
      {kSlotDNReleaseCookie, RoutineAddress(DNReleaseCookie)},
      {kSlotDNReleaseCookie2, RoutineAddress(DNReleaseCookie)},
      {kSlotDNReleaseCookie3, RoutineAddress(DNReleaseCookie)},
      {kSlotDNReleaseCookie4, RoutineAddress(DNReleaseCookie)},
  };
  PutSlotRoutines(table, slots);
}
