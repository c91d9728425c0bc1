// The string primitives' routines in the routine table of compiled code.
#include "zr/patterns.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"

// Pairs slot constants with the addresses of the string routines and hands the pairs to
// PutSlotRoutines together with the caller's table. The table holds untyped pointers, so the
// compiler can't check calls made through it: a changed parameter list here must be matched in the
// compiled code that calls the slot.
void FillPatternRoutineSlots(void **table) {
  const SlotRoutine slots[] = {
      {kSlotLStrToPOrCStr, RoutineAddress(LStrToPOrCStr)},
      {kSlotPOrCStrToLStr, RoutineAddress(POrCStrToLStr)},
      {kSlotArrayToSpreadsheetString, RoutineAddress(ArrayToSpreadsheetString)},
      {kSlotSpreadsheetStringToArray, RoutineAddress(SpreadsheetStringToArray)},
      {kSlotCompareStringBytes, RoutineAddress(CompareStringBytes)},
      {kSlotLexicalClass, RoutineAddress(LexicalClass)},
      {kSlotScanStringForTokens, RoutineAddress(ScanStringForTokens)},
      {kSlotMatchPattern, RoutineAddress(MatchPattern)},
      {kSlotCompilePattern, RoutineAddress(CompilePattern)},
      {kSlotPickLine, RoutineAddress(PickLine)},
      {kSlotMatchFirstString, RoutineAddress(MatchFirstString)},
      {kSlotMatchTrueFalseString, RoutineAddress(MatchTrueFalseString)},
  };
  PutSlotRoutines(table, slots);
}
