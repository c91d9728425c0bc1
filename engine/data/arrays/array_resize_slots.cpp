// The array and string resizers that compiled code calls through the
// routine table. Slots 509 and 510 hold the resizers that have no slot of
// their own name, in the order the family lists them: first resizing by
// element descriptor (SetArraySizeFromTDPtr), then resizing to a handle of
// dimension sizes, which also writes them (ArraySetDimsFromHandle).
// Each is called with the arguments and result of its own form.
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"
#include "zr/typed_data.h"

void FillArrayResizeRoutineSlots(void **table) {
  const SlotRoutine slots[] = {
      {kSlotFlatArrayResize, RoutineAddress(FlatArrayResize)},
      {kSlotFlatVectorResize, RoutineAddress(FlatVectorResize)},
      {kSlotFlatHandleResize, RoutineAddress(FlatHandleResize)},
      {kSlotSetArraySizeFromTDPtr, RoutineAddress(SetArraySizeFromTDPtr)},
      {kSlotArraySetDimsFromHandle, RoutineAddress(ArraySetDimsFromHandle)},
      {kSlotSetArraySize, RoutineAddress(SetArraySize)},
      {kSlotSetArraySzAndInflateNewElt, RoutineAddress(SetArraySzAndInflateNewElt)},
  };
  PutSlotRoutines(table, slots);
}
