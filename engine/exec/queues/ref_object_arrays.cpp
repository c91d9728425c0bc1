// The array routines of compiled code around named refnums: resizing
// one-dimensional arrays of strings and of u32, and copying with
// conversion between a typed value and such an array (a named refnum
// converts to its name and a name back to its refnum).
#include "zr/data_copy.h"
#include "zr/ref_objects.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"
#include "zr/typed_data.h"

namespace {
// One-dimensional arrays of variable-length strings and of u32, in
// machine order: {size, code 0x40, flags, 1 dimension, size -1, element}.
constexpr uInt8 kStringArrayTD[] = {18, 0, 0x40, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                                    8,  0, 0x30, 0, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uInt8 kU32ArrayTD[] = {14, 0, 0x40, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 4, 0, 0x07, 0};
constexpr int32 kElementOffset = 10;

MgErr StoreCount(UHandle *array, int32 count, MgErr err) {
  if (err == kErrNone && *array) *reinterpret_cast<int32 *>(**array) = count;
  return err;
}
}  // namespace

MgErr RefObjSizeStringArray(UHandle *array, int32 count) {
  if (!array || !*array || count < 0) return kErrArg;
  return StoreCount(array, count, SetArraySizeFromTDPtr(kStringArrayTD + kElementOffset, 1, array, count));
}

MgErr RefObjSizeU32Array(UHandle *array, int32 count) {
  if (!array || !*array || count < 0) return kErrArg;
  return StoreCount(array, count, NumericArrayResize(TypeCode::U32, 1, array, count));
}

MgErr RefObjToStringArray(const TypeDesc *type, const void *value, UHandle *array) {
  return CopyDataConvert(type, kStringArrayTD, value, array, 0);
}

MgErr RefObjFromStringArray(UHandle *array, const TypeDesc *type, void *value, int32 resetSource) {
  const MgErr err = CopyDataConvert(kStringArrayTD, type, array, value, 0);
  if (err != kErrNone || !resetSource) return err;
  return ResetToDefaultArrayData(kStringArrayTD, array);
}

MgErr RefObjToU32Array(const TypeDesc *type, const void *value, UHandle *array) {
  return CopyDataConvert(type, kU32ArrayTD, value, array, 0);
}

MgErr RefObjFromU32Array(UHandle *array, const TypeDesc *type, void *value) {
  return CopyDataConvert(kU32ArrayTD, type, array, value, 0);
}

void FillRefObjArrayRoutineSlots(void **table) {
  const SlotRoutine slots[] = {
      {kSlotRefObjSizeStringArray, RoutineAddress(RefObjSizeStringArray)},
      {kSlotRefObjSizeU32Array, RoutineAddress(RefObjSizeU32Array)},
      {kSlotRefObjToStringArray, RoutineAddress(RefObjToStringArray)},
      {kSlotRefObjFromStringArray, RoutineAddress(RefObjFromStringArray)},
      {kSlotRefObjToU32Array, RoutineAddress(RefObjToU32Array)},
      {kSlotRefObjFromU32Array, RoutineAddress(RefObjFromU32Array)},
  };
  PutSlotRoutines(table, slots);
}
