// The kernel's routines in the routine table of compiled code.
#include "zr/ds_buffers.h"
#include "zr/exec.h"
#include "zr/routine_slots.h"
#include "zr/run_time_cleanup.h"
#include "zr/run_time_routine_table.h"
#include "zr/subvi.h"
#include "zr/ui_loop.h"
#include "zr/ui_proc_post.h"
#include "zr/unit_access.h"
#include "zr/vi_run.h"
#include "zr/vi_run_procs.h"

// Hands compiled code the addresses of the kernel routines it calls through the routine table,
// such as scheduling, VI entry and exit, waits and extra execution systems. Nothing is run here:
// each routine is paired with its slot in a local list, and the whole list goes to PutSlotRoutines
// together with the caller's table. The table holds plain void pointers, so the compiler cannot
// check a routine's signature against the calls made through its slot.
void FillExecRoutineSlots(void **table) {
  // The array takes its length from its rows, so a routine is added or dropped by its row alone.
  // Slot and address must stay paired.
  const SlotRoutine slots[] = {
      {kSlotEnQDeferred, RoutineAddress(EnQDeferred)},
      {kSlotMergeAllDeferred, RoutineAddress(MergeAllDeferred)},
      {kSlotVIEntrance, RoutineAddress(VIEntrance)},
      {kSlotSchedQE, RoutineAddress(SchedQE)},
      {kSlotCondSchedClmp, RoutineAddress(CondSchedClmp)},
      {kSlotVIExit, RoutineAddress(VIExit)},
      {kSlotEnqPrRunQ, RoutineAddress(EnqPrRunQ)},
      {kSlotResetDS, RoutineAddress(ResetDS)},
      {kSlotUnitAccess, RoutineAddress(UnitAccess)},
      {kSlotRTPostUIProc, RoutineAddress(RTPostUIProc)},
      {kSlotGetSetZRInfo, RoutineAddress(GetSetZRInfo)},
      {kSlotSubroutineEnter, RoutineAddress(SubroutineEnter)},
      {kSlotSubroutineExit, RoutineAddress(SubroutineExit)},
      {kSlotHardWaitUntil, RoutineAddress(HardWaitUntil)},
      {kSlotFillStdVIProcs, RoutineAddress(FillStdVIProcs)},
      {kSlotGeneratedCodeFailure, RoutineAddress(GeneratedCodeFailure)},
      {kSlotInitDSLayout, RoutineAddress(InitDSLayout)},
      {kSlotReleaseDSBuffers, RoutineAddress(ReleaseDSBuffers)},
      {kSlotSetDefaultsAndShow, RoutineAddress(SetDefaultsAndShow)},
      {kSlotSubVIFastEntry, RoutineAddress(zr_subvi_fast_entry)},
      {kSlotRTSetCleanupProc, RoutineAddress(RTSetCleanupProc)},
      {kSlotOpenPanelOnCall, RoutineAddress(OpenPanelOnCall)},
      {kSlotOccurWaitTimeout, RoutineAddress(OccurWaitTimeout)},
      {kSlotOccurWaitOrAt, RoutineAddress(OccurWaitOrAt)},
      {kSlotRequestDeallocation, RoutineAddress(RequestDeallocation)},
      {kSlotStartNewExtraESystem, RoutineAddress(StartNewExtraESystem)},
      {kSlotStopExtraESystem, RoutineAddress(StopExtraESystem)},
      {kSlotWIsAtRootLevel, RoutineAddress(WIsAtRootLevel)},
  };
  // No count is passed beside the list, and the list itself ends with this function.
  PutSlotRoutines(table, slots);
}
