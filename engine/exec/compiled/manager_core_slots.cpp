// The manager core's routines that compiled code calls through the routine
// table: handles and pointers, occurrences and their handlers, clocks and
// dates, long-string compares and character case, the debug print and stop,
// the event-logging entry points and the empty AutoSetPITool, and the file
// manager's path routines.
// Each is called with the arguments and result of its exported form.
#include "zr/debug.h"
#include "zr/empty_exports.h"
#include "zr/event_logging.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/path.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"
#include "zr/strings.h"
#include "zr/time.h"

// Puts the addresses of the manager core's exported routines into their slots of the routine
// table. RunTimeRoutineTable calls it once, while it builds the table, after every slot has been
// given RoutineNotBuilt; a routine dropped from the list therefore leaves its slot with that mark,
// and compiled code that calls it aborts, unless another fill function sets the slot. Compiled
// code reaches these routines by slot number alone. The slot constant and the routine beside it
// must therefore belong together, and a changed argument list or result also changes what existing
// compiled code gets from the call.
void FillManagerCoreRoutineSlots(void **table) {
  // Each row pairs a slot with an address, so the order of the rows carries no meaning and related
  // routines can stay together. RoutineAddress reduces every function to a plain address, whatever
  // its signature; the compiler therefore cannot notice a routine placed in the wrong slot or one
  // whose parameters have changed.
  const SlotRoutine slots[] = {
      {kSlotDBPrintf, RoutineAddress(DBPrintf)},
      {kSlotStopHere, RoutineAddress(StopHere)},
      {kSlotOccur, RoutineAddress(Occur)},
      {kSlotAllocOccur, RoutineAddress(AllocOccur)},
      {kSlotDeallocOccur, RoutineAddress(DeallocOccur)},
      {kSlotAllocOccurHdlr, RoutineAddress(AllocOccurHdlr)},
      {kSlotDeallocOccurHdlr, RoutineAddress(DeallocOccurHdlr)},
      {kSlotCancelOnOccur, RoutineAddress(CancelOnOccur)},
      {kSlotOccurFireHandlerTimeout, RoutineAddress(OccurFireHandlerTimeout)},
      {kSlotBindOccurHdlr, RoutineAddress(BindOccurHdlr)},
      {kSlotHandlerTimedOut, RoutineAddress(HandlerTimedOut)},
      {kSlotOnOccurrence, RoutineAddress(OnOccurrence)},
      {kSlotOccurAtTime, RoutineAddress(OccurAtTime)},
      {kSlotAllocOccurHdlrAnyThread, RoutineAddress(AllocOccurHdlrAnyThread)},
      {kSlotHandlerMissedFiring, RoutineAddress(HandlerMissedFiring)},
      {kSlotAllocCountingOccurHdlr, RoutineAddress(AllocCountingOccurHdlr)},
      {kSlotAZDisposePtr, RoutineAddress(AZDisposePtr)},
      {kSlotDSDisposeHandle, RoutineAddress(DSDisposeHandle)},
      {kSlotDSDisposePtr, RoutineAddress(DSDisposePtr)},
      {kSlotDSNewHClr, RoutineAddress(DSNewHClr)},
      {kSlotDSSetHandleSize, RoutineAddress(DSSetHandleSize)},
      {kSlotMilliSecs, RoutineAddress(MilliSecs)},
      {kSlotTimeInSecs, RoutineAddress(TimeInSecs)},
      {kSlotSecsToDate, RoutineAddress(SecsToDate)},
      {kSlotQJTimeToDateRec, RoutineAddress(QJTimeToDateRec)},
      {kSlotDateToSecs, RoutineAddress(DateToSecs)},
      {kSlotGetFloat64Time, RoutineAddress(GetFloat64Time)},
      {kSlotLStrHandleCmp, RoutineAddress(LStrHandleCmp)},
      {kSlotLStrHandleCaseCmp, RoutineAddress(LStrHandleCaseCmp)},
      {kSlotLStrBufCmp, RoutineAddress(LStrBufCmp)},
      {kSlotLStrBufCaseCmp, RoutineAddress(LStrBufCaseCmp)},
      {kSlotUpperCaseLStr, RoutineAddress(UpperCaseLStr)},
      {kSlotLowerCaseLStr, RoutineAddress(LowerCaseLStr)},
      {kSlotUpperCaseBuf, RoutineAddress(UpperCaseBuf)},
      {kSlotLowerCaseBuf, RoutineAddress(LowerCaseBuf)},
      {kSlotToUpper, RoutineAddress(ToUpper)},
      {kSlotToLower, RoutineAddress(ToLower)},
      {kSlotQJTimeNow, RoutineAddress(QJTimeNow)},
      {kSlotAutoSetPITool, RoutineAddress(AutoSetPITool)},
      {kSlotEventLoggingSetHook, RoutineAddress(EventLoggingSetHook)},
      {kSlotEventLoggingGetFlags, RoutineAddress(EventLoggingGetFlags)},
      {kSlotEventLoggingEnumLogEntry, RoutineAddress(EventLoggingEnumLogEntry)},
      {kSlotFEmptyPath, RoutineAddress(FEmptyPath)},
      {kSlotFNotAPath, RoutineAddress(FNotAPath)},
      {kSlotFTextToPath, RoutineAddress(FTextToPath)},
      {kSlotFPathCmpLexical, RoutineAddress(FPathCmpLexical)},
      {kSlotFIsAPath, RoutineAddress(FIsAPath)},
      {kSlotFIsEmptyPath, RoutineAddress(FIsEmptyPath)},
      {kSlotFPathToDSString, RoutineAddress(FPathToDSString)},
      {kSlotFStringToPath, RoutineAddress(FStringToPath)},
  };
  // No count is passed, so the length comes from the array's own type: a new row needs no change
  // here, but the list has to stay a true array and not decay to a pointer.
  PutSlotRoutines(table, slots);
}
