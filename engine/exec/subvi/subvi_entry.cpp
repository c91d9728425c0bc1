// Entering and leaving a subVI that is not reentrant (routines 430 and
// 433). One caller at a time claims the callee's entry record with a
// compare-exchange on its caller slot, under the record's rights lock;
// the others wait in its priority lists. A free callee of the caller's own
// system runs in the caller's thread: the thread's current element becomes
// the callee's entry element and back. Run-queue insertions are made after
// the rights lock is released, so no thread holds two locks.
#include "exec/kernel/exec_internal.h"
#include "zr/debug.h"
#include "zr/subvi.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {
constexpr int32 kPanelRunEntry = 8;
constexpr int32 kPanelRunExit = 4;

bool ValidRecord(const VIEntryRec *record) { return record && record->tag == kTagVENT; }

uInt32 *CallFlags(QE *qe) {
  return qe->params ? static_cast<uInt32 *>(qe->params) + ZR_PTAB_FLAGS / 4 : nullptr;
}

void ClearResumed(QE *qe) {
  if (uInt32 *flags = CallFlags(qe)) *flags &= ~kCallResumed;
}

// Both locks of the record; the message lock is null in data spaces.
class RightsHold {
 public:
  explicit RightsHold(VIEntryRec *r) : r_(r) {
    ExecLockAcquire(r_->rights);
    ThMutexAcquire(r_->messageLock);
  }
  ~RightsHold() { Release(); }
  void Release() {
    if (!r_) return;
    ThMutexRelease(r_->messageLock);
    ExecLockRelease(r_->rights);
    r_ = nullptr;
  }

 private:
  VIEntryRec *r_;
};

bool Claim(VIEntryRec *record, QE *caller) {
  return ThAtomicCmpXchg(reinterpret_cast<int32 *>(&record->caller), int32(uintptr_t(caller)), 0) != 0;
}

void RecordCallFlags(UPtr ds, QE *caller) {
  uInt32 *params = static_cast<uInt32 *>(caller->params);
  if (!params) {
    DSField<uInt8>(ds, ZR_DS_CALLER_FLAGS) = 0;
    return;
  }
  if (params[ZR_PTAB_VI / 4] == 0 && params[ZR_PTAB_WORD6 / 4] == 0)
    params[ZR_PTAB_VI / 4] = uInt32(uintptr_t(DSOwnerVI(ds)));
  const uInt32 flags = params[ZR_PTAB_FLAGS / 4];
  DSField<uInt8>(ds, ZR_DS_CALLER_FLAGS) = flags ? 1 : 0;
  if (flags & 0xFFFF0000u) DSField<uInt8>(ds, ZR_DS_ATTENTION) |= 0x02;
}

bool RunsInCallersThread(UPtr ds, const ExecCtx *ctx) {
  if (!ExecMultithreaded()) return true;
  const uInt8 system = DSField<uInt8>(ds, ZR_DS_EXEC_SYSTEM);
  if (system == kDSSameAsCaller) return DSField<uInt8>(ds, ZR_DS_PRIORITY) <= ctx->priority;
  return DSField<int32>(ds, ZR_DS_SYSTEM_INDEX) == ctx->system;
}

// The system a claimed callee runs on when not in the caller's thread.
int32 CalleeSystem(UPtr ds, const ExecCtx *ctx) {
  if (DSField<uInt8>(ds, ZR_DS_EXEC_SYSTEM) != kDSSameAsCaller) return DSField<int32>(ds, ZR_DS_SYSTEM_INDEX);
  if (ctx->group == kESysSameAsCallerGroup) return ctx->system;
  return ESysLookup(DSField<uInt8>(ds, ZR_DS_PRIORITY), ctx->group);
}

bool PanelShown(UPtr ds) { return DSField<void *>(ds, ZR_DS_PANEL_HEAP) && DSField<uInt8>(ds, ZR_DS_PANEL_OPEN); }

// The list an element waits in: its data space's priority, as the lists
// file it.
uInt32 ListOf(const QE *qe) {
  const uInt32 p = DSField<uInt8>(qe->dataSpace, ZR_DS_PRIORITY);
  return p < kMainPriorityLists ? p : kMainPriorityLists - 1;
}

PrEQ *HomeQueue(const QE *qe) {
  const ExecCtx *home = qe->homeCtx ? qe->homeCtx : qe->runningCtx;
  return home ? home->preq : nullptr;
}

void EnQHome(QE *qe) {
  if (PrEQ *preq = HomeQueue(qe))
    EnQ(preq, qe);
  else
    SchedQE(qe);
}
}  // namespace

extern "C" int32 VIEntrance(QE *caller, VIEntryRec *record) {
  if (!ValidRecord(record) || !caller) {
    DWarn("NULL or bad VIEntry pointer in VIEntrance");
    return 0;
  }
  ExecCtx *ctx = caller->runningCtx;
  caller->homeCtx = ctx;
  if (caller->kind == kQEKindResetting) {
    ClearResumed(caller);
    EnQHome(caller);
    return 0;
  }
  UPtr ds = VIEntryDataSpace(record);
  QE *entry = &record->entry;
  bool claimed, here = false;
  {
    RightsHold hold(record);
    claimed = Claim(record, caller);
    if (claimed) {
      DSField<uInt8>(ds, ZR_DS_BUSY) = 1;
      ++DSField<int32>(ds, ZR_DS_RUN_COUNT);
      RecordCallFlags(ds, caller);
      here = RunsInCallersThread(ds, ctx);
      if (here) {
        entry->runningCtx = ctx;
        ctx->current = entry;
        record->calleeQueue = ctx->preq;
      }
    } else {
      EnQUnprotected(static_cast<ExecQ *>(record->waitList), caller);
    }
  }
  if (!claimed) return 0;
  if (PanelShown(ds) && !DSField<uInt8>(ds, ZR_DS_SHOWN_AS_RUNNING) && caller != DSRootElement(ds))
    UpdatePanelRunState(ctx, DSOwnerVI(ds), kPanelRunEntry, ds);
  if (here) return 1;
  PrEQ *preq = ESysPrEQ(CalleeSystem(ds, ctx));
  entry->stage = 3;
  entry->code = DSField<uintptr_t>(ds, ZR_DS_ENTRY_CODE);
  record->calleeQueue = preq;
  EnQ(preq, entry);
  return 0;
}

extern "C" uintptr_t VIExit(VIEntryRec *record) {
  if (!ValidRecord(record)) {
    DWarn("NULL or bad VIEntry pointer in VIExit");
    return 1;
  }
  UPtr ds = VIEntryDataSpace(record);
  QE *entry = &record->entry;
  ExecCtx *ctx = entry->runningCtx;
  if (!ctx) {
    DWarn("entry element without a context in VIExit");
    return 1;
  }
  RightsHold hold(record);
  QE *caller = record->caller;
  if (!caller) {
    hold.Release();
    DWarn("why no caller in VIExit");
    return 1;
  }
  ClearResumed(caller);
  ++DSField<int32>(ds, ZR_DS_RUN_COUNT);
  const bool stays = HomeQueue(caller) == ctx->preq;
  bool callerHome = !stays;
  uintptr_t result = stays ? uintptr_t(caller) : 1;

  // Waiters being reset go home; the first other one is the next caller.
  ExecQ *waiters = static_cast<ExecQ *>(record->waitList);
  QE *resetHead = nullptr;
  QE *next = nullptr;
  PrEQ *entryQueue = nullptr;
  while (QE *w = DeqUnprotected(waiters)) {
    if (w->kind != kQEKindResetting) {
      next = w;
      break;
    }
    ClearResumed(w);
    w->next = resetHead;
    resetHead = w;
  }
  if (next) {
    entry->state = kQEStateServing;
    ++DSField<int32>(ds, ZR_DS_RUN_COUNT);
    if (DSField<uInt8>(ds, ZR_DS_EXEC_SYSTEM) == kDSSameAsCaller && HomeQueue(next) != ctx->preq) {
      entry->code = DSField<uintptr_t>(ds, ZR_DS_ENTRY_CODE);
      record->calleeQueue = entryQueue = HomeQueue(next);
    } else if (stays && ListOf(next) <= ListOf(caller)) {
      entry->code = DSField<uintptr_t>(ds, ZR_DS_ENTRY_CODE);
      entryQueue = ctx->preq;
    } else {
      callerHome = true;
      result = 0;
    }
  } else {
    entry->state = kQEStateIdle;
    record->calleeQueue = nullptr;
    DSField<uInt8>(ds, ZR_DS_BUSY) = 0;
  }
  if (result == uintptr_t(caller)) {
    caller->runningCtx = ctx;
    ctx->current = caller;
  }
  if (entry->kind == kQEKindResetting) {
    entry->kind = 0;
    const uInt32 count = DSField<uInt32>(ds, ZR_DS_ELEMENT_COUNT);
    QE *table = DSField<QE *>(ds, ZR_DS_ELEMENTS);
    for (uInt32 i = 0; table && i < count; ++i) table[i].kind = 0;
  }
  const bool showExit = PanelShown(ds) && caller != DSRootElement(ds) && !next &&
                        (result != 0 || !DSField<uInt8>(ds, ZR_DS_SHOWN_AS_RUNNING));
  ThAtomicCmpXchg(reinterpret_cast<int32 *>(&record->caller), int32(uintptr_t(next)), int32(uintptr_t(caller)));
  hold.Release();

  if (showExit) UpdatePanelRunState(ctx, DSOwnerVI(ds), kPanelRunExit, ds);
  if (callerHome) EnQHome(caller);
  while (QE *w = resetHead) {
    resetHead = w->next;
    w->next = nullptr;
    EnQHome(w);
  }
  if (entryQueue) EnQ(entryQueue, entry);
  return result;
}
