// The countdown thread: a thread of high priority that wakes every
// interval (CDIntervalTicks ms, 55 by default), counts down the check
// counter that the interrupt-safe occurrence queue resets when it fills,
// and the registered time-slice counter, then calls the tick hook. It
// sleeps on an event, so stopping it does not wait for an interval to end.
#include "files/devices/device_internal.h"
#include "zr/config.h"
#include "zr/debug.h"
#include "zr/occurrences.h"

namespace {
// The shutdown waits for the countdown thread to end in this many rounds
// of this many milliseconds (5.5 s in all).
constexpr int32 kFinishWaitRounds = 100;
constexpr int32 kFinishRoundMs = 55;

struct Countdown {
  ThThread *thread;
  ThEvent *stopEvent;
  ThEvent *exitEvent;
  int32 stop;
  int32 exited;
  int32 interval;
  int32 level;
  int32 checkCounter;
  int32 *sliceCounter;
  CDTickHook hook;
  bool up;
};
Countdown gCD;

void CountDown(int32 *counter) {
  if (!counter) return;
  const int32 v = __atomic_load_n(counter, __ATOMIC_RELAXED);
  if (v > 0) __atomic_store_n(counter, v - 1, __ATOMIC_RELAXED);
}

int32 Run(void *) {
  (void)ThThreadSetPriority(ThThreadGetCurrent(), gCD.level);  // runs at the default priority otherwise
  while (!__atomic_load_n(&gCD.stop, __ATOMIC_ACQUIRE)) {
    ThEventWaitTimed(gCD.stopEvent, gCD.interval);
    if (__atomic_load_n(&gCD.stop, __ATOMIC_ACQUIRE)) break;
    CountDown(&gCD.checkCounter);
    CountDown(__atomic_load_n(&gCD.sliceCounter, __ATOMIC_ACQUIRE));
    if (CDTickHook hook = __atomic_load_n(&gCD.hook, __ATOMIC_ACQUIRE)) hook();
  }
  __atomic_store_n(&gCD.exited, 1, __ATOMIC_RELEASE);
  ThEventSignal(gCD.exitEvent);
  return 0;
}

bool ConfigBool(const char *key) {
  Bool32 v = 0;
  (void)CfgGetDefaultC(kCfgBool, key, &v);  // a missing or bad key reads as false
  return v != 0;
}
}  // namespace

MgErr CDMgrInit(void) {
  if (gCD.up) return kErrNone;
  const bool veryHigh = ConfigBool("HardWaitVeryHigh");
  const bool timeCritical = veryHigh || ConfigBool("HardWaitTimeCritical");
  gCD.level = veryHigh ? kThPriHigh : timeCritical ? kThPriVeryHigh : kThPriTimeCritical;
  gCD.interval = 55;
  (void)CfgGetDefaultC(kCfgInt, "CDIntervalTicks", &gCD.interval);  // a missing or bad key keeps the default
  if (gCD.interval < 0) gCD.interval = 55;
  OccurSetCountdownCounter(&gCD.checkCounter);
  gCD.stop = gCD.exited = 0;
  if (ThEventCreate(&gCD.stopEvent, nullptr, 0)) return kErrMemFull;
  if (ThEventCreate(&gCD.exitEvent, nullptr, 0)) {
    ThEventDestroy(gCD.stopEvent);
    return kErrMemFull;
  }
  if (const MgErr err = ThThreadCreate(&gCD.thread, Run, nullptr)) {
    ThEventDestroy(gCD.stopEvent);
    ThEventDestroy(gCD.exitEvent);
    gCD.stopEvent = gCD.exitEvent = nullptr;
    OccurSetCountdownCounter(nullptr);
    return err;
  }
  gDev.asyncCalls = ConfigBool("useAsyncDeviceCalls");
  gCD.up = true;
  return kErrNone;
}

void CDMgrAskToFinish(void) {
  if (!gCD.up) return;
  __atomic_store_n(&gCD.stop, 1, __ATOMIC_RELEASE);
  ThEventSignal(gCD.stopEvent);
}

void CDMgrFinish(void) {
  if (!gCD.up) return;
  CDMgrAskToFinish();
  // The wait ignores the main thread's messages and wakes: the finish runs
  // on the main thread, where a message left pending would end every
  // ThEventWaitTimed at once and the rounds would spin.
  for (int32 round = 0; round < kFinishWaitRounds && !__atomic_load_n(&gCD.exited, __ATOMIC_ACQUIRE); ++round)
    ThEventWaitTimedAlone(gCD.exitEvent, kFinishRoundMs);
  if (!__atomic_load_n(&gCD.exited, __ATOMIC_ACQUIRE)) {
    // Left running: what it uses stays.
    DPrintf("CDMgrFinish: countdown thread stalled");
    return;
  }
  ThThreadDestroy(gCD.thread);
  ThEventDestroy(gCD.stopEvent);
  ThEventDestroy(gCD.exitEvent);
  OccurSetCountdownCounter(nullptr);
  gCD.thread = nullptr;
  gCD.stopEvent = gCD.exitEvent = nullptr;
  gCD.up = false;
}

void CDSetTickHook(CDTickHook hook) { __atomic_store_n(&gCD.hook, hook, __ATOMIC_RELEASE); }
void CDSetSliceCounter(int32 *counter) { __atomic_store_n(&gCD.sliceCounter, counter, __ATOMIC_RELEASE); }
