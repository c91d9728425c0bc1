// The window layer's message queues against what a program would write
// without them, in one run:
// - a message sent to a window of another thread and answered, against a
//   condition-variable ping-pong (goal: at most 2 times its cost);
// - a message posted to a window of this thread and taken back with
//   PeekMessage, against a mutex-guarded deque of the same records (goal:
//   at most 1.5 times its cost).
#include <benchmark/benchmark.h>

#include <atomic>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "bench/condvar_round_trip.h"
#include "bench/ratio_main.h"
#include "platform/threads/os_thread.h"
#include "platform/time/clock.h"
#include "platform/window/window.h"

namespace {
using namespace platform;

constexpr UINT kPing = WM_USER + 1;

LRESULT AnswerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kPing) return LRESULT(w) + 1;
  return DefWindowProcA(h, m, w, l);
}

bool RegisterBenchClass() {
  WNDCLASSEXA wc{0, AnswerProc, 0, nullptr, 0, 0, 0, "ZRBenchWindow"};
  return RegisterClassExA(&wc) != 0;
}

HWND MakeWindow() {
  return CreateWindowExA(0, "ZRBenchWindow", "bench", WS_POPUP, 0, 0, 10, 10, 0, 0, nullptr, nullptr);
}

void SendAcrossThreads(benchmark::State &state) {
  std::promise<HWND> made;
  std::atomic<uint32_t> id{0};
  std::thread partner([&] {
    id = OsThreadId();
    made.set_value(MakeWindow());
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0) > 0) DispatchMessage(&msg);
  });
  const HWND window = made.get_future().get();
  WPARAM n = 0;
  for (auto _ : state) {
    if (SendMessage(window, kPing, n, 0) != LRESULT(n + 1)) state.SkipWithError("a wrong answer");
    ++n;
  }
  PostThreadMessage(id, WM_QUIT, 0, 0);
  partner.join();
}

BENCHMARK(SendAcrossThreads)->UseRealTime();
BENCHMARK(CondVarRoundTrip)->UseRealTime();

void PostThenPeek(benchmark::State &state) {
  const HWND window = MakeWindow();
  MSG msg;
  WPARAM n = 0;
  for (auto _ : state) {
    PostMessage(window, kPing, n, 0);
    if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE) || msg.wParam != n) state.SkipWithError("a lost message");
    ++n;
  }
  DestroyWindow(window);
}

// The same records through a deque under a mutex, stamped with the time
// and the place as a posted message is.
void MutexDequeOfRecords(benchmark::State &state) {
  std::mutex lock;
  std::deque<MSG> queue;
  MSG msg;
  WPARAM n = 0;
  for (auto _ : state) {
    {
      std::lock_guard<std::mutex> hold(lock);
      queue.push_back(MSG{1, kPing, n, 0, TickCount(), POINT{0, 0}});
    }
    {
      std::lock_guard<std::mutex> hold(lock);
      msg = queue.front();
      queue.pop_front();
    }
    if (msg.wParam != n) state.SkipWithError("a lost record");
    ++n;
  }
}

BENCHMARK(PostThenPeek);
BENCHMARK(MutexDequeOfRecords);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(
      argc, argv,
      {.setUp = RegisterBenchClass,
       .printRatios =
           [](const RatioReporter &reporter) {
             reporter.PrintRatio("cross-thread SendMessage / condition variable round-trip ratio",
                                 "SendAcrossThreads/real_time", "CondVarRoundTrip/real_time", 2.0);
             reporter.PrintRatio("PostMessage and PeekMessage / mutex-guarded deque ratio", "PostThenPeek",
                                 "MutexDequeOfRecords", 1.5);
           },
       .tearDown = [] { UnregisterClassA("ZRBenchWindow", nullptr); }});
}
