// Who called a data space: its direct caller, and the top of its chain of
// current callers, for the state displays of a running VI.
#include "exec/kernel/exec_internal.h"
#include "zr/call_chain.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {
constexpr int32 kExecStateSuspended = 9;

UPtr CallerOf(UPtr ds) {
  const QE *caller = DSEntryRecord(ds)->caller;
  return caller && caller != DSRootElement(ds) ? caller->dataSpace : nullptr;
}
}  // namespace

UPtr GetCallerInfo(UPtr ds, VI **vi) {
  UPtr caller = ds ? CallerOf(ds) : nullptr;
  if (vi) *vi = caller ? DSField<VI *>(caller, ZR_DS_VI) : nullptr;
  return caller;
}

UHandle FindTopCallerDS(UHandle ds, Bool32 stopAtSuspended) {
  if (!ds || !*ds) return nullptr;
  ExecLockHold hold(DSEntryRecord(*ds)->rights);
  if (!DSField<uInt8>(*ds, ZR_DS_BUSY)) return nullptr;
  UPtr top = nullptr;
  for (UPtr caller = CallerOf(*ds); caller; caller = CallerOf(caller)) {
    const VI *vi = DSField<VI *>(caller, ZR_DS_VI);
    if (stopAtSuspended && vi && VIExecStateOf(vi->execState) == kExecStateSuspended)
      return DSField<UHandle>(caller, ZR_DS_SELF_HANDLE);
    top = caller;
  }
  return stopAtSuspended || !top ? nullptr : DSField<UHandle>(top, ZR_DS_SELF_HANDLE);
}
