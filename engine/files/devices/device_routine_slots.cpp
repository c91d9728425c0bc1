// The device manager's routines that compiled code calls through the
// routine table: opening a device by its driver's name and passing read,
// write, control, status and kill requests to it. Each is called with the
// arguments and result of its exported form.
#include "zr/devices.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"

void FillDeviceRoutineSlots(void **table) {
  const SlotRoutine slots[] = {
      {kSlotDevOpenByName, RoutineAddress(DevOpenByName)},
      {kSlotDevReadWrite, RoutineAddress(DevReadWrite)},
      {kSlotDevCtrlStat, RoutineAddress(DevCtrlStat)},
      {kSlotDevKillRequest, RoutineAddress(DevKillRequest)},
  };
  PutSlotRoutines(table, slots);
}
