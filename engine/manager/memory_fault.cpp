// The allocation-fault hook of the zones (see memory_fault.h): a countdown
// kept by the arming thread, reached through one shared flag.
#include "manager/memory_fault.h"

namespace memzone {

std::atomic<bool> gFaultArmed{false};

namespace {
// Allocations of this thread still to go before its fault; 0: none armed
// here.
thread_local int32 tAllocationsToFault = 0;
thread_local bool tFaultFired = false;
}  // namespace

bool CountTowardsFault() {
  if (tAllocationsToFault == 0 || --tAllocationsToFault != 0) return false;
  tFaultFired = true;
  gFaultArmed.store(false, std::memory_order_relaxed);
  return true;
}

}  // namespace memzone

void MemFaultArm(int32 n) {
  memzone::tAllocationsToFault = n > 0 ? n : 0;
  memzone::tFaultFired = false;
  memzone::gFaultArmed.store(n > 0, std::memory_order_relaxed);
}

bool MemFaultDisarm() {
  const bool fired = memzone::tFaultFired;
  MemFaultArm(0);
  return fired;
}
