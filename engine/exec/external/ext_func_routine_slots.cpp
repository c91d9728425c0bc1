// The routines of calls into outside libraries and of timed loops in the
// routine table of compiled code.
#include "zr/ext_func.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"
#include "exec/external/timed_loop.h"

void FillExtCallRoutineSlots(void **table) {
  const SlotRoutine slots[] = {
      {kSlotExtFuncGuardedCall, RoutineAddress(ExtFuncGuardedCall)},
      {kSlotTimedLoopWait, RoutineAddress(TimedLoopWait)},
      {kSlotTimedLoopSetup, RoutineAddress(TimedLoopSetup)},
      {kSlotTimedLoopActivate, RoutineAddress(TimedLoopActivate)},
      {kSlotTimedLoopDeactivate, RoutineAddress(TimedLoopDeactivate)},
      {kSlotTimedLoopAbort, RoutineAddress(TimedLoopAbort)},
  };
  PutSlotRoutines(table, slots);
}
