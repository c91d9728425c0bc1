// The run-state words of a data space's header and its execution record.
#include "zr/ds_exec.h"

#include "zr/exec_abi.h"

void InitDSExecState(UPtr ds) {
  DSField<uInt8>(ds, ZR_DS_RUN_STATE) = 0;
  DSField<uInt8>(ds, ZR_DS_ABORTED) = 0;
  DSField<int32>(ds, ZR_DS_RUN_COUNT) = 0;
  DSField<int32>(ds, ZR_DS_RESERVATIONS) = 0;
}

void InitDSExecRecord(UPtr ds, bool noOwnCode) { DSField<uInt8>(ds, ZR_DS_SUBROUTINE) = noOwnCode ? 1 : 0; }
