// Wake-up of the main thread. Any thread may ask the main loop for an idle
// step. The wake counter makes all requests between two idle steps cost one
// delivery; the idle step clears it. How a wake is delivered depends on
// where the main thread is, which the wake mode tells:
//   1  in the engine's own pump: set the pending flag and signal the main
//      wake event, on which the pump waits;
//   2  in a loop of the window system's own (moving or sizing a window,
//      tracking a menu): signal the second wake event, whose thread sends
//      the wake to the root window, since sent messages are served even
//      there;
//   3  anywhere else: post the wake message to the root window;
//   4  as 3, but when input waits (or the wake comes from another thread)
//      a zero-time timer of the root window carries it, which the window
//      system delivers after the input.
// In modes 3 and 4 the posted flag keeps one message or timer outstanding.
#include <atomic>

#include "platform/threads/os_event.h"
#include "platform/threads/os_thread.h"
#include "platform/window/window.h"
#include "ui/ui_internal.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/thread.h"
#include "zr/ui_loop.h"

namespace {
std::atomic<int32> gWakeCount{0};
std::atomic<int32> gWakeMode{kWakeModePostedMessage};
std::atomic<int32> gPumpWakePending{0};
int32 gPosted;  // swapped with ThAtomicXchg
std::atomic<ThEvent *> gWakeEvent{nullptr};
std::atomic<ThEvent *> gSecondEvent{nullptr};
// The wake thread is a thread of the system, not of the engine's thread
// table: the window system ends it after the table is shut down.
platform::OsThreadHandle gWakeThread;
// Set by the wake thread as its last step, so that the end of the window
// system can wait for it while serving what the thread sends.
platform::OsEvent *gWakeThreadEnded = nullptr;
constexpr size_t kWakeThreadStack = 64 * 1024;
// How long the join may take once the thread said it ends, or once the
// wait for that failed.
constexpr int32 kWakeThreadJoinMs = 1000;

// Input of the calling thread that a wake should not overtake: all but
// sent messages.
constexpr platform::UINT kInputBeforeWake = 0xBF;

void PostOrTime(bool timerFirst) {
  if (ThAtomicXchg(&gPosted, 1) != 0) return;
  const platform::HWND root = WRootOSWindow();
  const bool sent = timerFirst ? platform::SetTimer(root, kWakeTimerId, 0, nullptr) != 0
                               : platform::PostMessage(root, kWakeMessage, 0, 0);
  // Without a root window nothing is outstanding: the next wake tries again.
  if (!sent) ThAtomicXchg(&gPosted, 0);
}

void Deliver(int32 mode) {
  switch (mode) {
    case kWakeModeQuick:
      gPumpWakePending.store(1);
      if (ThEvent *event = gWakeEvent.load()) ThEventSignal(event);
      return;
    case kWakeModeWakeThread:
      if (ThEvent *event = gSecondEvent.load()) ThEventSignal(event);
      return;
    case kWakeModePostedMessage: PostOrTime(false); return;
    case kWakeModeAfterInput: {
      const bool inputWaits = ThIsMainThread() == 0 || (platform::GetQueueStatus(kInputBeforeWake) >> 16) != 0;
      PostOrTime(inputWaits);
      return;
    }
    default: DWarn("bad wake mode %ld", long(mode)); return;
  }
}

// The wake thread: forwards each signal of the second event to the root
// window until the event is let go. The event outlives the thread: the
// window system destroys it once the thread has ended, so that the signal
// that ends the thread never meets a destroyed event.
void *ForwardWakes(void *argument) {
  auto *event = static_cast<ThEvent *>(argument);
  platform::OsEvent *ended = gWakeThreadEnded;
  for (;;) {
    ThEventWait(event);
    if (gSecondEvent.load() != event) break;
    (void)platform::SendMessage(WRootOSWindow(), kWakeMessage, 0, 0);
  }
  platform::OsEventSet(ended);
  return nullptr;
}

// Waits, on the main thread, until the wake thread has ended. The thread
// may be sending to the root window: what it sends is served meanwhile, so
// that the wait cannot deadlock. A thread that does not end is left to run
// and logged; false then.
bool AwaitWakeThread() {
  while (platform::OsWaitAny(&gWakeThreadEnded, 1, -1, true, nullptr) == platform::WaitResult::kMessage) {
    platform::MSG msg;
    (void)platform::PeekMessage(&msg, platform::kThreadMessagesOnly, 0, 0, platform::PM_NOREMOVE);
  }
  if (platform::OsThreadJoin(gWakeThread, kWakeThreadJoinMs) == 0) return true;
  DWarn("the wake thread did not end");
  (void)platform::OsThreadDetach(gWakeThread);
  return false;
}
}  // namespace

MgErr WWakeInit(void) {
  if (gWakeEvent.load()) return kErrNone;
  ThEvent *event = nullptr;
  ThEvent *second = nullptr;
  if (MgErr err = ThEventCreate(&event, nullptr, 0)) return err;
  if (MgErr err = ThEventCreate(&second, nullptr, 0)) {
    ThEventDestroy(event);
    return err;
  }
  if (!(gWakeThreadEnded = platform::OsEventCreate(false))) {
    ThEventDestroy(second);
    ThEventDestroy(event);
    return kErrTooManyFiles;
  }
  gSecondEvent.store(second);
  if (platform::OsThreadStart(ForwardWakes, second, kWakeThreadStack, &gWakeThread) != 0) {
    gSecondEvent.store(nullptr);
    (void)platform::OsEventClose(gWakeThreadEnded);
    gWakeThreadEnded = nullptr;
    ThEventDestroy(second);
    ThEventDestroy(event);
    return kErrMemFull;
  }
  gWakeCount.store(0);
  gPumpWakePending.store(0);
  ThAtomicXchg(&gPosted, 0);
  gWakeMode.store(kWakeModePostedMessage);
  gWakeEvent.store(event);
  return kErrNone;
}

void WWakeTerm(void) {
  if (ThEvent *event = gWakeEvent.exchange(nullptr)) ThEventDestroy(event);
  ThEvent *second = gSecondEvent.exchange(nullptr);
  if (!second) return;
  ThEventSignal(second);
  // A thread left running may still use its events: they stay.
  if (!AwaitWakeThread()) return;
  ThEventDestroy(second);
  (void)platform::OsEventClose(gWakeThreadEnded);
  gWakeThreadEnded = nullptr;
}

int32 WWakeMainLoop(void) {
  // A wake already outstanding stays so until the next idle step.
  if (gWakeCount.fetch_add(1) != 0) return 0;
  if (!gWakeEvent.load()) return 0;
  Deliver(gWakeMode.load());
  return 1;
}

int32 WSetWakeMode(int32 mode) {
  if (mode == kWakeModeDefault || mode == gWakeMode.load()) return 0;
  if (mode < kWakeModeQuick || mode > kWakeModeAfterInput) {
    DWarn("bad wake mode %ld", long(mode));
    return 0;
  }
  const int32 previous = gWakeMode.exchange(mode);
  // An outstanding wake may wait where the main thread no longer looks.
  if (gWakeCount.load() != 0 && gWakeEvent.load()) Deliver(mode);
  return previous;
}

int32 WCurrentWakeMode(void) { return gWakeMode.load(); }

void WClearWake(void) {
  gPumpWakePending.store(0);
  const platform::HWND root = WRootOSWindow();
  if (root && platform::KillTimer(root, kWakeTimerId)) ThAtomicXchg(&gPosted, 0);
  gWakeCount.store(0);
}

bool WWakePending(void) { return gWakeCount.load() != 0; }

bool WPumpWakePending(void) { return gPumpWakePending.load() != 0 && gWakeCount.load() != 0; }

void WServeRootWake(void) {
  ThAtomicXchg(&gPosted, 0);
  const int32 mode = gWakeMode.load();
  // In mode 1 the pump serves the wake itself.
  if (mode == kWakeModeQuick || !gWakeEvent.load()) return;
  // Wakes during this idle step wait for input that came first.
  int32 replaced = kWakeModePostedMessage;
  const bool swap = gWakeMode.compare_exchange_strong(replaced, kWakeModeAfterInput);
  WDoIdleWork(1, 1);
  int32 during = kWakeModeAfterInput;
  if (swap) gWakeMode.compare_exchange_strong(during, kWakeModePostedMessage);
}

ThEvent *WGetWakeEvent(void) { return gWakeEvent.load(); }
