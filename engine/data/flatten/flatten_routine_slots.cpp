// The flatten entry points that compiled code calls through the routine
// table, each with the arguments and result of its own form:
//   502 FlattenToLStr (address of a string handle, descriptor, data,
//       flags): the value flattened into the string;
//   503 UnflattenFromLStrCallerFlags (string, descriptor, data, caller
//       flags): the value read back from the string;
//   504 UnflattenAtOffset (string, address of an offset, base data,
//       descriptor, caller flags): the same into a value of a data space;
//   700 FlattenToXML (address of a string handle, descriptor, data,
//       flags): the value's XML text into the string;
//   701 UnflattenFromXML (address of a string handle, descriptor, data or
//       null, caller flags): the value read back from its XML text.
#include "zr/flatten.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"

void FillFlattenRoutineSlots(void **table) {
  const SlotRoutine slots[] = {
      {kSlotFlattenToLStr, RoutineAddress(FlattenToLStr)},
      {kSlotUnflattenFromLStr, RoutineAddress(UnflattenFromLStrCallerFlags)},
      {kSlotUnflattenAtOffset, RoutineAddress(UnflattenAtOffset)},
      {kSlotFlattenToXML, RoutineAddress(FlattenToXML)},
      {kSlotUnflattenFromXML, RoutineAddress(UnflattenFromXML)},
  };
  PutSlotRoutines(table, slots);
}
