// The application shell's routine that compiled code calls through the
// routine table: the quit request of a VI, with its exported form.
#include "zr/quit.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"

void FillAppRoutineSlots(void **table) {
  const SlotRoutine slots[] = {
      {kSlotQuitIfStandalone, RoutineAddress(QuitIfStandalone)},
  };
  PutSlotRoutines(table, slots);
}
