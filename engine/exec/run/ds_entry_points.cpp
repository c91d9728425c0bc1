// The entry points of a data space's code: the procedure table and the
// address at which the VI's code is entered.
#include "zr/ds_exec.h"

#include "zr/exec_abi.h"
#include "zr/memory.h"
#include "zr/subvi.h"

MgErr BuildDSEntryPoints(UPtr ds) {
  const uintptr_t code = DSField<uintptr_t>(ds, ZR_DS_CODE_WORD);
  if (!code) return kErrArg;
  UPtr &table = DSField<UPtr>(ds, ZR_DS_PROC_TABLE);
  if (!table) {
    table = DSNewPClr(ZR_DS_PROC_TABLE_ENTRIES * sizeof(uintptr_t));
    if (!table) return kErrMemFull;
  }
  DSField<uintptr_t>(ds, ZR_DS_ENTRY_CODE) = code;
  return kErrNone;
}

void ReleaseDSExecRecords(UPtr ds) {
  UPtr &table = DSField<UPtr>(ds, ZR_DS_PROC_TABLE);
  DSDisposePtr(table);
  table = nullptr;
  DSField<uintptr_t>(ds, ZR_DS_ENTRY_CODE) = 0;
  VIEntryRec *record = DSEntryRecord(ds);
  if (record->tag == kTagVENT) DisposeVIEntryRec(record);
}
