// Subroutine VIs (routines 443 and 444): callees that run inside their
// caller's thread and never wait in a list. A busy bit claimed by an
// atomic test-and-set stands in for the rights lock; a caller that finds
// it set retries every millisecond (state 6) or, when its call allows,
// skips the call with default outputs.
#include "exec/kernel/exec_internal.h"
#include "zr/debug.h"
#include "zr/subvi.h"
#include "zr/vi.h"
#include "zr/vi_run.h"
#include "zr/vi_run_procs.h"

namespace {
constexpr uInt16 kBusyBit = 1;
constexpr int32 kProcReportError = 8;
typedef void (*ReportProc)(UPtr ds, QE *element, int32 code, int32 source);

uInt16 *BusyWord(VIEntryRec *record) { return static_cast<uInt16 *>(record->waitList); }

// Sets the busy bit; true when it was clear.
bool TakeBusyBit(VIEntryRec *record) {
  return (__atomic_fetch_or(BusyWord(record), kBusyBit, __ATOMIC_ACQUIRE) & kBusyBit) == 0;
}

void ReportThroughCaller(QE *caller, int32 code, int32 source) {
  UPtr ds = caller->dataSpace;
  ReportProc *table = DSField<ReportProc *>(ds, ZR_DS_PROC_TABLE);
  if (table && table[kProcReportError]) table[kProcReportError](ds, caller, code, source);
}

int32 SkipCall(QE *caller, UPtr callee, uInt32 *params) {
  const MgErr err = SubroutineDefaults(callee, params);
  if (err == kErrNone) return kSubroutineSkipped;
  ExecCtx *ctx = caller->runningCtx;
  const bool held = ctx && ctx->held;
  if (held)
    ctx->held->state = kQEStateMarked;
  else
    caller->state = kQEStateFailed;
  ReportThroughCaller(caller, err, int32(params[ZR_PTAB_SOURCE / 4]));
  return held ? kSubroutineSkipped : 0;
}
}  // namespace

extern "C" int32 SubroutineEnter(QE *caller, VIEntryRec *record) {
  UPtr callee = VIEntryDataSpace(record);
  uInt32 *params = static_cast<uInt32 *>(caller->params);
  if (params && params[ZR_PTAB_VI / 4] == 0 && params[ZR_PTAB_WORD6 / 4] == 0)
    params[ZR_PTAB_VI / 4] = uInt32(uintptr_t(DSField<VI *>(callee, ZR_DS_VI)));
  if (ExecMultithreaded() && !TakeBusyBit(record)) {
    if (!params || !(params[ZR_PTAB_FLAGS / 4] & kCallSkipIfBusy)) {
      caller->aux = caller->code;
      caller->awaited = callee;
      caller->state = kQEStateWaiting;
      return 0;
    }
    return SkipCall(caller, callee, params);
  }
  // A caller that waited for the bit runs at full speed again.
  if (caller->state == kQEStateWaiting) caller->state = kQEStateIdle;
  ExecCtx *ctx = caller->runningCtx;
  QE *entry = &record->entry;
  entry->runningCtx = ctx;
  ctx->current = entry;
  if (!ctx->held) ctx->held = caller;
  record->caller = caller;
  return kSubroutineClaimed;
}

extern "C" QE *SubroutineExit(VIEntryRec *record) {
  ExecCtx *ctx = record->entry.runningCtx;
  if (!ctx) {
    DWarn("entry element without a context in SubroutineExit");
    return nullptr;
  }
  QE *caller = record->caller;
  QE *result = caller;
  if (caller && caller->state == kQEStateMarked) {
    caller->state = kQEStateFailed;
    result = nullptr;
  }
  record->caller = nullptr;
  if (caller == ctx->held) ctx->held = nullptr;
  ctx->current = caller;
  if (ExecMultithreaded()) __atomic_fetch_and(BusyWord(record), uInt16(~kBusyBit), __ATOMIC_RELEASE);
  return result;
}
