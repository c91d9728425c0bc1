// The main loop: the main thread's message pump and its idle step.
//
// A pass of the pump runs the idle step when a wake for the pump is
// outstanding (it delivers the queued engine events that were deliverable
// when it began), then takes one window message and hands it on. When
// neither has work, a blocking pump waits on the main wake event, a wait
// that also ends when a message arrives for the main thread. So that a
// steady stream of messages cannot starve engine work, the idle step runs
// before the first three messages of each run of twelve.
//
// WMainLoop is re-entrant: nested blocking loops end with
// WQuitNestedMainLoop, all loops end with WQuit.
#include <atomic>

#include "platform/threads/os_thread.h"
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "zr/automation.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/fpu.h"
#include "zr/main_event_services.h"
#include "zr/manager.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/thread.h"
#include "zr/ui_loop.h"

namespace {
constexpr int32 kIdleBurstLimit = 3;
constexpr int32 kBurstRun = 10;
constexpr int32 kMainThreadList = 0;
constexpr int32 kMoreUIWork = 2;

std::atomic<int32> gQuit{0};
std::atomic<int32> gNesting{0};
int32 gLoopContinue = 1;
int32 gMessagesOn = 1;
bool gIdleCompact = true;

// Waits for a wake or a message. A wake that is already outstanding is
// served on the next pass without waiting: its signal may have been taken
// by another wait.
void WaitForWork() {
  if (WPumpWakePending()) return;
  if (ThEvent *wake = WGetWakeEvent()) ThEventWaitTimed(wake, -1);
}

void Pump(int32 block) {
  int32 burst = 0;  // messages handled since the queue was last found empty
  while (gLoopContinue) {
    if (burst < kIdleBurstLimit && WPumpWakePending()) {
      WChangeNestingDepth(1);
      WDoIdleWork(1, 1);
      WChangeNestingDepth(-1);
    } else if (burst > kBurstRun) {
      burst = 0;
    }
    // An event handled by the idle step may have ended this loop.
    if (gQuit.load() || !gMessagesOn || !gLoopContinue) break;
    platform::MSG msg;
    if (!platform::PeekMessage(&msg, 0, 0, 0, platform::PM_REMOVE)) {
      burst = 0;
      if (!block) break;
      WaitForWork();
    } else {
      ++burst;
      if (!OleAutoHandleThreadMsg(&msg) && WHandleMessage(msg, block)) break;
    }
    if (gQuit.load()) break;
  }
}

void WPumpMessages(int32 block) {
  FPUReset();
  const int32 kept = WSetWakeMode(kWakeModeQuick);
  if (!gQuit.load()) Pump(block);
  FPUPrepareOutsideCode();
  WSetWakeMode(kept);
}

// Whether the main thread has more to do than the idle step just did.
bool WorkLeft() {
  return WCountPendingEvents() > 0 || OccurPendingFor(kMainThreadList) || UIExecState() == kMoreUIWork ||
         RTHasOutgoing();
}
}  // namespace

void WSetQuitFlag(bool on) { gQuit.store(on ? 1 : 0); }

bool WQuitRequested(void) { return gQuit.load() != 0; }

int32 WNestingDepth(void) { return gNesting.load(); }

void WChangeNestingDepth(int32 delta) { gNesting.fetch_add(delta); }

int32 WMainLoop(int32 block, int32 messagesOn) {
  if (!gMessagesOn && messagesOn) DWarn("turning messages on beneath a call when they were off");
  const int32 saved = gMessagesOn;
  gMessagesOn = messagesOn;
  WPumpMessages(block);
  gMessagesOn = saved;
  gLoopContinue = 1;
  return 0;
}

void WQuitNestedMainLoop(void) { gLoopContinue = 0; }

void WQuit(void) {
  RTDisconnect(0);
  gQuit.store(1);
  // A hosted engine has no entry point that would shut it down after the
  // loop: quitting is the end of its run.
  if (!MgStartedByLauncher()) {
    WShutDownEvent();
    MgShutdown();
  }
}

MgErr WPostQuitRequest(void) {
  WEventRec event{};
  event.kind = kEvtQuitRequest;
  event.window = kRootWindow;
  return WPostEvent(&event, 1, kLevelRoot);
}

int32 WDispatchPendingEvents(void) {
  // Only what was deliverable on entry: events posted by the handlers wait
  // for the next idle step, so engine work cannot starve input.
  const int32 pending = WCountPendingEvents();
  WEventRec event;
  for (int32 i = 0; i < pending && WGetNextEvent(&event); ++i) {
    WDispatchEvent(&event);
    if (MemFullGet(nullptr)) MemFullReport(0, 7);
  }
  return 0;
}

void WDoIdleWork(int32 runBackground, int32 dispatchEvents) {
  if (dispatchEvents) WDispatchPendingEvents();
  (void)ServiceOccurrences(kMainThreadList);
  RTFlushOutgoing();
  if (runBackground) (void)WBackground(WApplicationInactive());
  if (WNestingDepth() == 1 && gIdleCompact) {
    (void)AZIdleCompact();  // compaction is an idle-time courtesy
    gIdleCompact = false;
  }
  WClearWake();
  // Wakes that came in meanwhile were cleared with the rest: look again.
  if (WorkLeft()) WWakeMainLoop();
}

void WSleep(int32 ms) { platform::OsThreadSleep(ms); }

