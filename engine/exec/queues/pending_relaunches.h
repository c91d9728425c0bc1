// The elements that a transfer's wake fired, relaunched once the transfer
// has released its locks. Putting an element on its run queue signals the
// execution thread that sleeps there, a system call of some microseconds:
// made under the unit's lock, it kept the lock taken while the woken clump
// already ran on its own thread and reached for the same lock (a ponging
// clump answers and waits on the unit that woke it), and that clump spun
// or slept until the waker's call returned.
//
// A fired element is relaunched by its waker only: its record stays fired
// until the clump runs again, so the late relaunch races with nobody.
#pragma once

#include "zr/exec.h"
#include "zr/relaunch.h"

class PendingRelaunches {
 public:
  PendingRelaunches() = default;
  ~PendingRelaunches() {
    for (int32 i = 0; i < count_; ++i) SchedQE(elements_[i]);
  }
  PendingRelaunches(const PendingRelaunches &) = delete;
  PendingRelaunches &operator=(const PendingRelaunches &) = delete;

  // Relaunches the record's element when this is destroyed; at once when
  // this already holds as many as it can (a notifier waking many copy
  // waiters).
  void Add(RelaunchRec *record) {
    if (count_ == kHeld) {
      RelaunchSchedule(record);
      return;
    }
    if (record->element) elements_[count_++] = record->element;
  }

 private:
  static constexpr int32 kHeld = 4;
  QE *elements_[kHeld];
  int32 count_ = 0;
};
