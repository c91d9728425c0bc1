// Allocation faults for tests: makes the n-th allocation of the memory
// zones, counted from the moment it is armed, fail as if the pool had
// refused it. Counted are new handles and pointer blocks of both zones and
// every resize that changes a handle's size; each refusal takes the same
// path as a real one (the memory-full record notes it, nothing changes).
//
// Only the thread that armed the fault counts, so engine threads running
// beside a test do not take its fault. While nothing is armed the
// allocation paths pay one load and one branch: the flag sits in the zone
// record they already hold, beside the header size they read first.
// Engine-internal: tests include this header; nothing here is exported
// from the library.
#pragma once

#include "manager/memory/memory_zone.h"
#include "zr/types.h"

namespace memzone {

// Slow path of AllocationRefused: counts the allocation against the armed
// fault; true when it is the one to fail.
[[gnu::cold]] bool CountTowardsFault();

// True when the allocation about to be made from the zone (pointer blocks:
// the AZ zone) is to fail.
inline bool AllocationRefused(const Zone &zone) {
  if (!zone.faultArmed.load(std::memory_order_relaxed)) [[likely]]
    return false;
  return CountTowardsFault();
}

}  // namespace memzone

// Arms a fault on the calling thread: its n-th allocation from now (1: the
// next) fails, and so do the count - 1 after it; the ones after those
// succeed again. n <= 0 disarms.
void MemFaultArm(int32 n, int32 count = 1);
// Disarms the fault; true when it fired since MemFaultArm.
bool MemFaultDisarm();
