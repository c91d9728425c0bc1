// Error clusters, the call chain and script nodes in the routine table of
// compiled code.
#include "zr/call_chain.h"
#include "zr/error_cluster.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"
#include "zr/script_node.h"

// Pairs slot constants with the addresses of the error, call-chain and script-node routines and
// passes the pairs to PutSlotRoutines together with the caller's table.
void FillErrorRoutineSlots(void **table) {
  // Rows carry plain addresses without signatures, so a routine's parameter list must stay in step
  // with what compiled code passes.
  const SlotRoutine slots[] = {
      {kSlotGetCallChain, RoutineAddress(GetCallChain)},
      {kSlotSetErrorCluster, RoutineAddress(SetErrorCluster)},
      {kSlotSetErrorFromStrList, RoutineAddress(SetErrorFromStrList)},
      {kSlotSetErrorWithArg, RoutineAddress(SetErrorWithArg)},
      {kSlotSetErrorWithSource, RoutineAddress(SetErrorWithSource)},
      {kSlotScriptNodeExec, RoutineAddress(ScriptNodeExec)},
      {kSlotScriptNodeCleanup, RoutineAddress(ScriptNodeCleanup)},
      {kSlotScriptNodeInit, RoutineAddress(ScriptNodeInit)},
      {kSlotErrorDialogCheck, RoutineAddress(ErrorDialogCheck)},
  };
  PutSlotRoutines(table, slots);
}
