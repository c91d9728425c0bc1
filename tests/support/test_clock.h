// The engine's millisecond clock held by a test: installed for the life of
// the object, it stands still until the test moves it. Message times,
// window timers and timed waits read the same clock, so a test moves time
// on instead of sleeping.
#pragma once

#include <atomic>
#include <cstdint>

class TestClock {
 public:
  explicit TestClock(uint32_t start);
  ~TestClock();
  TestClock(const TestClock &) = delete;
  TestClock &operator=(const TestClock &) = delete;

  void Advance(uint32_t ms) { now_ += ms; }
  void Set(uint32_t now) { now_ = now; }
  static uint32_t Now() { return now_.load(); }

 private:
  static inline std::atomic<uint32_t> now_{0};
};
