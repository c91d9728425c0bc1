// The array and string primitives that compiled code calls through the
// routine table, and the adapter that unpacks ADelete's argument block.
// Slots 492, 546, 548, 552, 578, 704, 719 and 720 hold the primitives that
// have no slot of their own name, in the order the family lists them:
// 492 ReshapeArray, 546 InitArray, 548 TransposeArray, 552
// ReplaceSubString, 578 ExchangeArrayElement, 704 CountHandles, 719
// WaveformArrayAppend and 720 WaveformArrayIndex.
// All but ADelete are called with the arguments and result of their own
// form.
#include "data/layout/layout.h"
#include "data/primitives.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"

MgErr ADeleteFromBlock(const void *block) {
  if (!block) return kErrArg;
  const auto *words = static_cast<const uInt8 *>(block);
  const auto *arrayTd = LoadField<const TypeDesc *>(words + kADeleteArrayTd);
  if (arrayTd) {
    // The sizes the code was compiled for must be the descriptor's, or the
    // code and its data disagree about where the elements lie.
    const TypeDesc *array = TDPSkipNames(arrayTd);
    if (TDCode(array) == TypeCode::Array) {
      const TypeDesc *element = TDPArrayElement(array);
      const int32 dims = TDGetU16(array, 4);
      if (LoadField<int32>(words + kADeleteElementSize) != DataSize(element) ||
          LoadField<int32>(words + kADeleteHeaderSize) != AlignDatum(element, 4 * dims))
        return kErrArg;
    }
  }
  return ADelete(arrayTd, LoadField<UHandle *>(words + kADeleteSource), LoadField<UHandle *>(words + kADeleteRest),
                 LoadField<UHandle *>(words + kADeleteDeleted), LoadField<int32>(words + kADeleteDimIndex),
                 LoadField<int32>(words + kADeleteOffset), LoadField<int32>(words + kADeleteLength));
}

void FillArrayPrimitiveRoutineSlots(void **table) {
  const SlotRoutine slots[] = {
      {kSlotReshapeArray, RoutineAddress(ReshapeArray)},
      {kSlotRotateArray, RoutineAddress(RotateArray)},
      {kSlotRotateSubArray, RoutineAddress(RotateSubArray)},
      {kSlotInitArray, RoutineAddress(InitArray)},
      {kSlotReshapeSubArray, RoutineAddress(ReshapeSubArray)},
      {kSlotTransposeArray, RoutineAddress(TransposeArray)},
      {kSlotReverseArray, RoutineAddress(ReverseArray)},
      {kSlotReplaceSubString, RoutineAddress(ReplaceSubString)},
      {kSlotInsertIntoArray, RoutineAddress(InsertIntoArray)},
      {kSlotADelete, RoutineAddress(ADeleteFromBlock)},
      {kSlotExchangeArrayElement, RoutineAddress(ExchangeArrayElement)},
      {kSlotSearchReplaceString, RoutineAddress(SearchReplaceString)},
      {kSlotCountHandles, RoutineAddress(CountHandles)},
      {kSlotWaveformArrayAppend, RoutineAddress(WaveformArrayAppend)},
      {kSlotWaveformArrayIndex, RoutineAddress(WaveformArrayIndex)},
  };
  PutSlotRoutines(table, slots);
}
