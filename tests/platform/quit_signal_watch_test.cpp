// The quit-signal watcher told to end before it is joined: a signal that
// comes after the request calls no handler and stays pending, and the
// watcher can be installed again once it has been joined. Each case runs
// in a child process of its own, where the signals it sends reach no other
// test's threads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <thread>

#include "platform/process/quit_signals.h"

namespace {
std::atomic<int> gCalls{0};
std::atomic<int> gLastSignal{0};

void CountCall(int signal) {
  gLastSignal = signal;
  ++gCalls;
}

// Whether signal is pending for this process, taking it when it is.
bool TakePending(int signal) {
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  const timespec none{0, 0};
  return sigtimedwait(&one, nullptr, &none) == signal;
}

bool WaitForCalls(int count) {
  for (int i = 0; i < 5000 && gCalls.load() < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return gCalls.load() >= count;
}

// The exit codes name the check that failed.
[[noreturn]] void RunEndedWatch() {
  platform::BlockQuitSignals();
  if (!platform::InstallQuitSignals(CountCall)) _exit(2);
  platform::EndQuitSignalWatch();
  platform::EndQuitSignalWatch();  // a second request changes nothing
  kill(getpid(), SIGTERM);
  platform::RemoveQuitSignals();
  if (gCalls.load() != 0) _exit(3);
  if (!TakePending(SIGTERM)) _exit(4);

  // Joined, the watcher starts again and takes the next signal.
  if (!platform::InstallQuitSignals(CountCall)) _exit(5);
  kill(getpid(), SIGHUP);
  if (!WaitForCalls(1) || gLastSignal.load() != SIGHUP) _exit(6);
  platform::EndQuitSignalWatch();
  platform::RemoveQuitSignals();
  platform::RemoveQuitSignals();  // nothing left to remove
  if (gCalls.load() != 1) _exit(7);
  platform::UnblockQuitSignals();
  _exit(0);
}

TEST(QuitSignalWatchTest, AWatchToldToEndTakesNoSignalAndStartsAgainOnceJoined) {
  EXPECT_EXIT(RunEndedWatch(), ::testing::ExitedWithCode(0), "");
}
}  // namespace
