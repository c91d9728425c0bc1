// Lists of routines and the slots of the routine table of compiled code
// that they go into.
#pragma once

#include "zr/types.h"

struct SlotRoutine {
  int32 slot;
  void *routine;
};

// A routine's address as the table holds it.
template <typename Function>
void *RoutineAddress(Function *f) {
  return reinterpret_cast<void *>(f);
}

// Stores each routine of the list in its slot of table.
template <size_t N>
void PutSlotRoutines(void **table, const SlotRoutine (&routines)[N]) {
  for (const SlotRoutine &entry : routines) table[entry.slot] = entry.routine;
}

// Subsystem 3's families in their slots: the size and alignment answers,
// the array and string resizers, the copy routines, and the array and
// string primitives.
void FillDataLayoutRoutineSlots(void **table);
void FillArrayResizeRoutineSlots(void **table);
void FillDataCopyRoutineSlots(void **table);
void FillArrayPrimitiveRoutineSlots(void **table);
// The slots that hold the shared empty routine.
void FillEmptyRoutineSlots(void **table);
// The network layer's host-name, address-text and close routines.
void FillNetRoutineSlots(void **table);
// The device manager's open, read and write, control and status, and kill
// routines.
void FillDeviceRoutineSlots(void **table);
// The default-data walks: inflate, deflate and reset.
void FillDefaultDataRoutineSlots(void **table);
// The flatten entry points, binary and XML.
void FillFlattenRoutineSlots(void **table);
// The type cast and the measurement and dynamic-data conversions.
void FillConvertRoutineSlots(void **table);
// The waveform objects' method tables and the waveform time-step check.
void FillWaveformRoutineSlots(void **table);
// The application shell's routines in their slots.
void FillAppRoutineSlots(void **table);
// The VI server's routines in their slots.
void FillServerRoutineSlots(void **table);
// The values between running code and the panel: data-controller writes
// and reads, the update queue, the flat transfers, the latch reset, the
// copy-out and copy-in forwards and the activity signal.
void FillPanelTransferRoutineSlots(void **table);
