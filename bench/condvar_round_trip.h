// The reference of the round-trip benchmarks: this thread hands the turn to
// a partner thread through a mutex and a condition variable, and waits
// until the partner hands it back.
#pragma once

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>

inline void CondVarRoundTrip(benchmark::State &state) {
  std::mutex mutex;
  std::condition_variable changed;
  int turn = 0;  // 0: nobody, 1: partner's turn, 2: answer ready, -1: stop
  std::thread partner([&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return turn != 0 && turn != 2; });
      if (turn < 0) return;
      turn = 2;
      changed.notify_all();
    }
  });
  for (auto _ : state) {
    std::unique_lock<std::mutex> lock(mutex);
    turn = 1;
    changed.notify_all();
    changed.wait(lock, [&] { return turn == 2; });
    turn = 0;
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    turn = -1;
  }
  changed.notify_all();
  partner.join();
}
