// A lock for short holds, such as those of a thread's message queue:
// taking a free one and letting it go are one atomic operation each,
// built into the caller, where a C library mutex costs two calls and its
// checks of the mutex's kind. A thread that finds it taken sleeps on a
// futex until it is let go. It meets std::lock_guard and std::unique_lock.
//
// The word is 0 when free, 1 when taken, 2 when taken and a thread may be
// asleep on it. A take that finds it taken swaps in 2 and sleeps while it
// stays 2; a let-go that swaps out 2 wakes one sleeper, which takes it with
// 2, since other sleepers may remain.
#pragma once

#include <cstdint>

#include "platform/threads/futex.h"

namespace platform {
class FutexLock {
 public:
  FutexLock() = default;
  FutexLock(const FutexLock &) = delete;
  FutexLock &operator=(const FutexLock &) = delete;

  void lock() {
    int32_t free = 0;
    if (!__atomic_compare_exchange_n(&word_, &free, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED)) [[unlikely]]
      LockContended();
  }

  void unlock() {
    if (__atomic_exchange_n(&word_, 0, __ATOMIC_RELEASE) == 2) [[unlikely]]
      FutexWakeOne(&word_);
  }

 private:
  // The take of a lock found taken: out of line, so that the free lock's
  // take is all a caller holds.
  void LockContended();

  int32_t word_ = 0;
};
}  // namespace platform
