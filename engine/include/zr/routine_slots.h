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

// The application shell's routines in their slots.
void FillAppRoutineSlots(void **table);
// The VI server's routines in their slots.
void FillServerRoutineSlots(void **table);
