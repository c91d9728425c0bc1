// The conversions that compiled code calls through the routine table:
//   505 TypeCast (source descriptor handle and offset, destination
//       descriptor handle and offset, source data, destination data,
//       flags);
//   527 CopyConvertMeasureData with the two values named by flavour
//       (source data, destination data, source flavour, destination
//       flavour, flags);
//   733 ConvertDynamicData (source data, destination data, source code,
//       destination code, flags).
#include "data/convert/convert_internal.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"

void FillConvertRoutineSlots(void **table) {
  const SlotRoutine slots[] = {
      {kSlotTypeCast, RoutineAddress(TypeCast)},
      {kSlotCopyConvertMeasureData, RoutineAddress(CopyConvertMeasureDataByFlavour)},
      {kSlotConvertDynamicData, RoutineAddress(ConvertDynamicData)},
  };
  PutSlotRoutines(table, slots);
}
