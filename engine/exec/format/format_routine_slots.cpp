// The format, scan, number-text and time-text routines in the routine
// table of compiled code.
#include "zr/format_string.h"
#include "zr/number_time_text.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"

// Pairs the formatting, scanning, number-text and date-time routines with their slot constants and
// passes the pairs to PutSlotRoutines together with the caller's table.
void FillFormatRoutineSlots(void **table) {
  // Each row names its own slot, so a new routine needs a row with the matching constant; a
  // mismatched pair would register a routine under another one's slot.
  const SlotRoutine slots[] = {
      {kSlotFormatIntoString, RoutineAddress(FormatIntoString)},
      {kSlotFormatIntoFile, RoutineAddress(FormatIntoFile)},
      {kSlotScanFromString, RoutineAddress(ScanFromString)},
      {kSlotScanFromFile, RoutineAddress(ScanFromFile)},
      {kSlotFormatValue, RoutineAddress(FormatValue)},
      {kSlotScanValue, RoutineAddress(ScanValue)},
      {kSlotNumberToDecimalString, RoutineAddress(NumberToDecimalString)},
      {kSlotNumberToUnsignedDecimalString, RoutineAddress(NumberToUnsignedDecimalString)},
      {kSlotNumberToExponentialString, RoutineAddress(NumberToExponentialString)},
      {kSlotNumberToFractionalString, RoutineAddress(NumberToFractionalString)},
      {kSlotNumberToHexadecimalString, RoutineAddress(NumberToHexadecimalString)},
      {kSlotNumberToOctalString, RoutineAddress(NumberToOctalString)},
      {kSlotNumberToEngineeringString, RoutineAddress(NumberToEngineeringString)},
      {kSlotFormatDateTimeString, RoutineAddress(FormatDateTimeString)},
  };
  // The array is local to this call, so nothing may keep a pointer into it afterwards.
  PutSlotRoutines(table, slots);
}
