// The run-state words of a data space's header and its execution record.
#include "zr/ds_exec.h"

#include "zr/exec_abi.h"
#include "zr/subvi.h"

void InitDSExecState(UPtr ds) {
  DSField<uInt8>(ds, ZR_DS_RUN_STATE) = 0;
  DSField<uInt8>(ds, ZR_DS_ABORTED) = 0;
  DSField<int32>(ds, ZR_DS_RUN_COUNT) = 0;
  DSField<int32>(ds, ZR_DS_RESERVATIONS) = 0;
}

MgErr InitDSExecRecord(UPtr ds, bool noOwnCode) {
  DSField<uInt8>(ds, ZR_DS_SUBROUTINE) = noOwnCode ? 1 : 0;
  VIEntryRec *record = DSEntryRecord(ds);
  if (record->tag == kTagVENT) DisposeVIEntryRec(record);  // bound again: made afresh
  return InitVIEntryRec(record, false, noOwnCode);
}
