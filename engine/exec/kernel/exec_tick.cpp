// Time slicing. Every tick of the countdown thread lowers the slice counter
// of the threads of each execution system that is running its loop (a
// rotating start spreads the ticks over a system's threads) and the
// user-interface countdown; compiled code reads its slice counter and
// returns at its next yield point once it is 0. The counters are plain
// words: a missed or extra decrement only moves a yield by one tick.
#include "exec/kernel/exec_internal.h"
#include "zr/devices.h"
#include "zr/thread.h"
#include "zr/time.h"

namespace {
void LowerPositive(int32 *word) {
  const int32 v = LoadWord(word);
  if (v > 0) StoreWord(word, v - 1);
}

bool SkipsForcedYields(int32 priority) {
  return (priority == kThPriTimeCritical && gExec.hardWaitTimeCritical) ||
         (priority == kThPriVeryHigh && gExec.hardWaitVeryHigh);
}

void TickRunQueue(PrEQ *preq, uInt32 tick) {
  const int32 n = preq->threads;
  if (n <= 0 || !preq->contexts) return;
  ExecCtx *first = __atomic_load_n(&preq->contexts[0], __ATOMIC_ACQUIRE);
  if (!first || !LoadWord(&first->inLoop) || SkipsForcedYields(first->priority)) return;
  for (int32 k = 0; k < n; ++k) {
    ExecCtx *ctx = preq->contexts[(tick + uInt32(k)) % uInt32(n)];
    if (ctx) LowerPositive(&ctx->slice);
  }
}
}  // namespace

MgErr ExecSetTickHook(int32 install) {
  if (!install) {
    CDSetTickHook(nullptr);
    if (gExec.hookInstalled) CDMgrFinish();
    gExec.hookInstalled = false;
    return kErrNone;
  }
  if (const MgErr err = CDMgrInit()) return err;
  CDSetTickHook(ExecTickHook);
  gExec.hookInstalled = true;
  return kErrNone;
}

void ExecTickHook(void) {
  if (!LoadWord(&gExec.tickEnabled)) return;
  LowerPositive(&gExec.uiCountdown);
  if (LoadWord(&gExec.yieldAll)) {
    StoreWord(&gExec.yieldAll, 0);
    for (int32 i = 0; i < gExec.contextCount + kESysExtra; ++i)
      if (ExecCtx *ctx = gExec.contexts[i]) StoreWord(&ctx->slice, 0);
    return;
  }
  uInt32 tick = uInt32(LoadWord(&gExec.tickCounter)) + 1;
  if (tick == 0) tick = 1;
  StoreWord(&gExec.tickCounter, int32(tick));
  for (int32 i = 0; i < gExec.preqCount + kESysExtra; ++i)
    if (PrEQ *preq = __atomic_load_n(&gExec.preqs[i], __ATOMIC_ACQUIRE)) TickRunQueue(preq, tick);
}

void ExecYieldEverythingNow(void) { StoreWord(&gExec.yieldAll, 1); }

ExecCtx *ExecForceYield(void) {
  StoreWord(&gExec.uiCountdown, 0);
  ExecCtx *ctx = GetCurrentECtx();
  if (ctx) StoreWord(&ctx->slice, 0);
  return ctx;
}

void ExecSetUISlice(int32 ticks) {
  if (gExec.hookInstalled) StoreWord(&gExec.uiReload, ticks);
}

extern "C" int32 HardWaitUntil(ExecCtx *ctx, uInt32 target, uInt32 now) {
  if (ctx && !SkipsForcedYields(ctx->priority)) return 0;
  if (MillisecCmp(target, now) > 0) {
    now = ThSleepUntil(target, now);
    while (MillisecCmp(now, target) < 0) now = MilliSecs();
  }
  return 1;
}
