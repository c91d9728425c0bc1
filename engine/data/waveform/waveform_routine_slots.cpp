// The waveform routines compiled code calls through the routine table,
// each with the arguments and result of its exported form.
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"
#include "zr/waveform_com.h"

void FillWaveformRoutineSlots(void **table) {
  const SlotRoutine slots[] = {
      {kSlotWaveformComVTable, RoutineAddress(WaveformComVTable)},
      {kSlotCheckWaveformSteps, RoutineAddress(CheckWaveformSteps)},
  };
  PutSlotRoutines(table, slots);
}
