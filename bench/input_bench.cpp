// Input on its way to the engine, in one run: a key injected into the
// headless display until the engine window's event procedure has its key
// event (routed, taken by the engine's pump, translated and dispatched),
// against a condition-variable ping-pong between two threads (goal: within
// 3 times its cost).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/condvar_round_trip.h"
#include "bench/ratio_main.h"
#include "platform/display/display_headless.h"
#include "platform/window/desktop.h"
#include "zr/events.h"
#include "zr/memory.h"
#include "zr/thread.h"
#include "zr/window_ops.h"

namespace {
using namespace platform;

constexpr uint32_t kVkF5 = 0x74, kScanF5 = 0x3F;

int gKeyEvents;

int32 CountKeys(WEventRec *event, intptr_t) {
  if (event->kind == kEvtKeyDown || event->kind == kEvtKeyUp) ++gKeyEvents;
  return 0;
}

HeadlessDisplay *gDisplay;
WindHandle gWindow;

bool SetUp() {
  std::string error;
  if ((!MemZonesUp() && MemInit() != kErrNone) || !OpenDesktop(&error)) return false;
  ThInit();
  gDisplay = dynamic_cast<HeadlessDisplay *>(DesktopDisplay());
  if (!gDisplay || WEventQueueInit(1) != kErrNone || WInitWindowSystem() != kErrNone) return false;
  const Rect place{40, 40, 140, 240};
  gWindow = WCreate(kWStyleDocument, nullptr, CountKeys, &place, 0, 1, 0);
  (void)WMainLoop(0, 1);
  return gWindow != 0 && WGetFocusWindow() == gWindow;
}

void TearDown() {
  WTermWindowSystem();
  (void)WEventQueueInit(0);
  CloseDesktop();
}

// Each round presses or releases F5 (a key that is an event of its own on
// key-down) and pumps until its event arrived.
void InjectedKeyToEngineEvent(benchmark::State &state) {
  bool down = true;
  for (auto _ : state) {
    const int before = gKeyEvents;
    InputEvent key;
    key.kind = down ? InputEvent::Kind::kKeyDown : InputEvent::Kind::kKeyUp;
    key.virtualKey = kVkF5;
    key.scanCode = kScanF5;
    gDisplay->Inject(key);
    for (int pumps = 0; gKeyEvents == before; ++pumps) {
      if (pumps == 1000) {
        state.SkipWithError("the key never became an engine event");
        return;
      }
      (void)WMainLoop(0, 1);
    }
    down = !down;
  }
  if (!down) {
    InputEvent up;
    up.kind = InputEvent::Kind::kKeyUp;
    up.virtualKey = kVkF5;
    up.scanCode = kScanF5;
    gDisplay->Inject(up);
    (void)WMainLoop(0, 1);
  }
}

BENCHMARK(InjectedKeyToEngineEvent)->UseRealTime();
BENCHMARK(CondVarRoundTrip)->UseRealTime();
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp = SetUp,
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                reporter.PrintRatio(
                                    "injected key to engine event / condition variable round-trip ratio",
                                    "InjectedKeyToEngineEvent/real_time", "CondVarRoundTrip/real_time", 3.0);
                              },
                          .tearDown = TearDown});
}
