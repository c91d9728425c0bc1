// The kernel's routines in the routine table of compiled code.
#include "zr/exec.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"

// Pairs the kernel's queueing, waiting and extra-system routines with their slots and passes them
// to PutSlotRoutines with the caller's table. A routine's parameters must stay as compiled code
// passes them through its slot.
void FillExecRoutineSlots(void **table) {
  const SlotRoutine slots[] = {
      {kSlotEnQDeferred, RoutineAddress(EnQDeferred)},
      {kSlotMergeAllDeferred, RoutineAddress(MergeAllDeferred)},
      {kSlotSchedQE, RoutineAddress(SchedQE)},
      {kSlotEnqPrRunQ, RoutineAddress(EnqPrRunQ)},
      {kSlotHardWaitUntil, RoutineAddress(HardWaitUntil)},
      {kSlotStartNewExtraESystem, RoutineAddress(StartNewExtraESystem)},
      {kSlotStopExtraESystem, RoutineAddress(StopExtraESystem)},
  };
  PutSlotRoutines(table, slots);
}
