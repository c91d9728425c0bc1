// Threads that ask the main thread for work on a VI reference, and the
// test's main thread standing in for the main loop: it waits until their
// requests are posted, then serves them (or lets the engine quit).
//
// A thread that is done stays until it is joined, so that what the engine
// keeps for a thread it has not seen before stays put while a test
// measures the memory zones. Every wait is bounded and fails only on a
// deadlock. Threads that are
// still waiting when a test gives up are released by a quit, which every
// request of another thread ends with, so that they can be joined. The
// threads have small stacks: late in a sanitizer test process under the
// emulator, a thread with the default stack may find no room.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/threads/os_thread.h"
#include "tests/support/posted_calls.h"
#include "ui/ui_internal.h"
#include "zr/app.h"
#include "zr/events.h"

namespace vireftest {

constexpr int64_t kSpinBound = 50000000;
constexpr size_t kAskerStack = 512 * 1024;

// Runs what was posted to the main loop as the main loop does, VI
// notifications (a reference to destroy among them) going to the main
// event procedure, until nothing is left: the count of events handled.
inline int32 ServeMainLoop() {
  int32 n = 0;
  WEventRec event;
  while (WGetNextEvent(&event)) {
    if (event.kind == kEvtVIEvent)
      (void)ZRMainEventProc(&event, 0);
    else
      (void)WDispatchEvent(&event);
    ++n;
  }
  return n;
}

// The main loop's quit flag, set while the guard lives.
class QuitFlag {
 public:
  QuitFlag() { WSetQuitFlag(true); }
  ~QuitFlag() { WSetQuitFlag(false); }
  QuitFlag(const QuitFlag &) = delete;
  QuitFlag &operator=(const QuitFlag &) = delete;
};

class Askers {
 public:
  ~Askers() { Join(); }

  // false when the thread could not be started.
  bool Start(std::function<void()> ask) {
    auto asker = std::make_unique<Asker>(Asker{std::move(ask), &done_, &release_, 0, false});
    if (platform::OsThreadStart(Run, asker.get(), kAskerStack, &asker->handle) != 0) return false;
    asker->started = true;
    askers_.push_back(std::move(asker));
    return true;
  }
  int32 Done() const { return done_.load(); }

  // Waits until count calls are posted to the main thread; false when they
  // never are.
  static bool AwaitPosted(int32 count) {
    for (int64_t i = 0; i < kSpinBound && WCountPendingEvents() < count; ++i) std::this_thread::yield();
    return WCountPendingEvents() >= count;
  }
  // Runs the posted calls until every thread is done; false when they
  // never are.
  bool Serve() {
    for (int64_t i = 0; i < kSpinBound && !AllDone(); ++i) {
      (void)RunPostedCalls();
      std::this_thread::yield();
    }
    return AllDone();
  }
  // Waits, serving nothing, until every thread is done; false when they
  // never are.
  bool Await() {
    for (int64_t i = 0; i < kSpinBound && !AllDone(); ++i) std::this_thread::yield();
    return AllDone();
  }
  // Lets the threads end and joins them, releasing any still waiting with
  // a quit.
  void Join() {
    release_.store(true);
    if (!AllDone()) {
      QuitFlag quit;
      (void)Await();
    }
    for (auto &asker : askers_) {
      // A thread that does not end is left with its record.
      if (asker->started && platform::OsThreadJoin(asker->handle, kJoinBoundMs) != 0) (void)asker.release();
      if (asker) asker->started = false;
    }
  }

 private:
  struct Asker {
    std::function<void()> ask;
    std::atomic<int32> *done;
    const std::atomic<bool> *release;
    platform::OsThreadHandle handle;
    bool started;
  };
  // A thread that is done only has to return.
  static constexpr int32_t kJoinBoundMs = 60000;

  static void *Run(void *argument) {
    auto *asker = static_cast<Asker *>(argument);
    asker->ask();
    asker->done->fetch_add(1);
    for (int64_t i = 0; i < kSpinBound && !asker->release->load(); ++i) std::this_thread::yield();
    return nullptr;
  }
  bool AllDone() const { return done_.load() == int32(askers_.size()); }

  std::vector<std::unique_ptr<Asker>> askers_;
  std::atomic<int32> done_{0};
  std::atomic<bool> release_{false};
};

}  // namespace vireftest
