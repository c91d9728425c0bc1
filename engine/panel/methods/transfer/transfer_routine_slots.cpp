// The value transfer's and the chart histories' routines in the routine
// table of compiled code, and the two forwards through which compiled code
// runs a data controller's copy-out and copy-in procedure entries.
#include "panel/methods/transfer/chart_history_record.h"
#include "zr/fpdco.h"
#include "zr/routine_slots.h"
#include "zr/update_queue.h"
#include "zr/vi_run.h"

extern "C" MgErr FPDCOCallCopyOut(UPtr ds, int32 index, void *buffer) { return CodeDCOCopyOutMsg(ds, index, buffer); }
extern "C" MgErr FPDCOCallCopyIn(UPtr ds, int32 index, int32 argument) {
  return CodeDCOCopyInMsg(ds, index, argument);
}

void FillPanelTransferRoutineSlots(void **table) {
  const SlotRoutine slots[] = {
      {434, RoutineAddress(FPDCOWrite)},
      {442, RoutineAddress(UpdateQueueAdd)},
      {447, RoutineAddress(WriteFlatTransferData)},
      {448, RoutineAddress(WriteFlatHandleTransferData)},
      {449, RoutineAddress(ReadFlatTransferData)},
      {450, RoutineAddress(ReadFlatHandleTransferData)},
      {458, RoutineAddress(IntensityHistoryAppend)},
      {459, RoutineAddress(ChartHistoryAppendData)},
      {460, RoutineAddress(ChartHistoryAppend)},
      {461, RoutineAddress(FPDCORead)},
      {462, RoutineAddress(LatchedBoolTxDataHasBeenRead)},
      {463, RoutineAddress(ChartHistoryLock)},
      {464, RoutineAddress(FPDCOCallCopyOut)},
      {465, RoutineAddress(FPDCOCallCopyIn)},
      {690, RoutineAddress(SignalFPActivity)},
  };
  PutSlotRoutines(table, slots);
}
