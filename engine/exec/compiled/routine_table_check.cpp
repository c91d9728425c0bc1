// The routine table's own consistency: the routines of its empty and
// not-built slots, which end the process when called, and the start-up
// check of its sentinel.
#include "zr/debug.h"
#include "zr/run_time_routine_table.h"

extern "C" void NonExistentRoutine(void) {
  DPrintf("Call to non existant Zorrel routine!!!");
  DAbort("Call to non existant Zorrel routine");
  __builtin_trap();  // DAbort with the debug-stop flag returns; this routine must not
}

extern "C" void RoutineNotBuilt(void) {
  DAbort("Call to a routine this engine does not offer yet");
  __builtin_trap();
}

bool RunTimeRoutineBuilt(int32 slot) {
  if (slot < 0 || slot >= kRunTimeRoutineCount) return false;
  void *routine = RunTimeRoutineTable()[slot];
  return routine != reinterpret_cast<void *>(&RoutineNotBuilt) && routine != reinterpret_cast<void *>(&NonExistentRoutine);
}

void CheckRoutineTable(void) {
  void **table = RunTimeRoutineTable();
  if (table[kRunTimeRoutineCount] != static_cast<void *>(table)) DAbort("Callback table is out of sync");
}
