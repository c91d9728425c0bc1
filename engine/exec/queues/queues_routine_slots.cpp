// Relaunch records, queues and notifiers in the routine table of compiled
// code.
#include "zr/queues.h"
#include "zr/relaunch.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"

// Binds the relaunch, notifier and queue routines to their slots in the table through which
// compiled code reaches them. The pairs are built as a local array and handed to PutSlotRoutines
// in one call, so a routine absent from the array is not installed from here.
void FillQueueRoutineSlots(void **table) {
  // The table holds untyped pointers, so the compiler cannot check a routine's signature against
  // what the user of its slot passes. A changed parameter list has to be matched in compiled code,
  // and a row has to keep its own pairing.
  const SlotRoutine slots[] = {
      {kSlotRelaunchInit, RoutineAddress(RelaunchInit)},
      {kSlotRelaunchLock, RoutineAddress(RelaunchLock)},
      {kSlotRelaunchUnlock, RoutineAddress(RelaunchUnlock)},
      {kSlotRelaunchDispose, RoutineAddress(RelaunchDispose)},
      {kSlotNotifierOpen, RoutineAddress(NotifierOpen)},
      {kSlotNotifierClose, RoutineAddress(NotifierClose)},
      {kSlotNotifierStatus, RoutineAddress(NotifierStatus)},
      {kSlotNotifierSend, RoutineAddress(NotifierSend)},
      {kSlotNotifierLatestSequence, RoutineAddress(NotifierLatestSequence)},
      {kSlotNotifierWait, RoutineAddress(NotifierWait)},
      {kSlotNotifierWaitMany, RoutineAddress(NotifierWaitMany)},
      {kSlotNotifierTake, RoutineAddress(NotifierTake)},
      {kSlotNotifierStopWait, RoutineAddress(NotifierStopWait)},
      {kSlotNotifierUnwait, RoutineAddress(NotifierUnwait)},
      {kSlotQueueOpen, RoutineAddress(QueueOpen)},
      {kSlotQueueClose, RoutineAddress(QueueClose)},
      {kSlotQueueStatus, RoutineAddress(QueueStatus)},
      {kSlotQueueInsert, RoutineAddress(QueueInsert)},
      {kSlotQueueRemove, RoutineAddress(QueueRemove)},
      {kSlotQueueRemoveAlt, RoutineAddress(QueueRemoveAlt)},
      {kSlotQueueFlush, RoutineAddress(QueueFlush)},
      {kSlotQueueStopRemoveWait, RoutineAddress(QueueStopRemoveWait)},
      {kSlotQueueStopInsertWait, RoutineAddress(QueueStopInsertWait)},
  };
  PutSlotRoutines(table, slots);
}
