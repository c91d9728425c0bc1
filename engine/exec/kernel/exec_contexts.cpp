// Execution contexts: made by InitExec (one per execution thread, one for
// the main thread, one per extra system), bound to a thread record as its
// 'ECTX' user data, and found again from the calling thread.
#include "exec/kernel/exec_internal.h"
#include "zr/devices.h"
#include "zr/events.h"
#include "zr/memory.h"

constinit thread_local FoundCtx tFoundCtx = {nullptr, nullptr, 0};
uInt32 gCtxBindings = 0;

void CountCtxBinding(void) { __atomic_add_fetch(&gCtxBindings, 1, __ATOMIC_ACQ_REL); }

MgErr NewECtx(int32 index, PrEQ *preq, int32 id, int32 priority, ThEvent *event) {
  ExecCtx *ctx = reinterpret_cast<ExecCtx *>(DSNewPClr(sizeof(ExecCtx)));
  if (!ctx) return kErrMemFull;
  ctx->tag = kTagECTX;
  ctx->preq = preq;
  ctx->system = id;
  ctx->group = ESysGroupOf(id);
  ctx->priority = priority;
  ctx->yieldMode = 1;
  ctx->running = 1;
  ctx->ownIndex = index;
  ctx->wakeEvent = event;
  // The tick thread counts the user-interface slice down itself.
  if (id == 0) CDSetSliceCounter(&ctx->slice);
  gExec.contexts[index] = ctx;
  return kErrNone;
}

void DisposeECtx(ExecCtx *ctx) {
  if (!ctx) return;
  if (ctx->system == 0) CDSetSliceCounter(nullptr);
  if (ctx->wakeEvent && ctx->wakeEvent != WGetWakeEvent()) ThEventDestroy(ctx->wakeEvent);
  if (ctx->thread) {
    uintptr_t bound = 0;
    if (ThThreadGetUserData(ctx->thread, &bound) == kTagECTX && bound == uintptr_t(ctx))
      ThThreadSetUserData(ctx->thread, 0, 0);
  }
  // Counted once the binding is gone and before the memory is: a thread
  // that kept this context sees the count changed and looks again.
  CountCtxBinding();
  ctx->tag = 0;
  DSDisposePtr(reinterpret_cast<UPtr>(ctx));
}

void BindECtx(ThThread *thread, ExecCtx *ctx) {
  ThThreadSetUserData(thread, uintptr_t(ctx), ctx ? kTagECTX : 0);
  // Counted after the binding changes: a thread that read the count before
  // this and kept what it found sees the count changed and looks again; one
  // that reads the new count also reads the new binding.
  CountCtxBinding();
}

ExecCtx *LookUpCurrentECtx(ThThread *thread, uInt32 bindings) {
  uintptr_t word = 0;
  if (ThThreadGetUserData(thread, &word) != kTagECTX) return nullptr;
  tFoundCtx = FoundCtx{thread, reinterpret_cast<ExecCtx *>(word), bindings};
  return tFoundCtx.ctx;
}

ExecCtx *GetCurrentECtx(void) { return CurrentECtxInline(); }

ExecCtx *ExecUIContext(void) { return gExec.up ? gExec.contexts[0] : nullptr; }

int32 InUIExecSystem(void) {
  const ExecCtx *ctx = GetCurrentECtx();
  return ctx && ctx->system == 0;
}

int32 InExecContext(void) {
  const ExecCtx *ctx = GetCurrentECtx();
  return ctx && (ctx->system != 0 || LoadWord(&gExec.uiRunsVICode));
}

int32 SetInUIExec(int32 flag) { return __atomic_exchange_n(&gExec.uiRunsVICode, flag, __ATOMIC_RELAXED); }

int32 ExecGetYieldMode(void) {
  const ExecCtx *ctx = GetCurrentECtx();
  return ctx ? ctx->yieldMode : 0;
}

void ExecSetYieldMode(int32 mode) {
  if (ExecCtx *ctx = GetCurrentECtx()) ctx->yieldMode = mode;
}

int32 ExecTakeYieldMode(int32 keep) {
  ExecCtx *ctx = GetCurrentECtx();
  if (!ctx) return 0;
  const int32 mode = ctx->yieldMode;
  if (!keep) ctx->yieldMode = 0;
  return mode;
}
