// The allocation-fault hook of the zones (see memory_fault.h): a countdown
// kept by the arming thread, reached through a flag in each zone.
#include "manager/memory/memory_fault.h"

namespace memzone {

namespace {
void SetArmed(bool armed) {
  for (Zone *zone : {gAZ, gDS})
    if (zone) zone->faultArmed.store(armed, std::memory_order_relaxed);
}

// Allocations of this thread still to go before its fault; 0: none armed
// here. Then the number of allocations in a row that fail.
thread_local int32 tAllocationsToFault = 0;
thread_local int32 tFailuresLeft = 0;
thread_local bool tFaultFired = false;
}  // namespace

bool CountTowardsFault() {
  if (tAllocationsToFault == 0 || --tAllocationsToFault != 0) return false;
  tFaultFired = true;
  if (--tFailuresLeft > 0)
    tAllocationsToFault = 1;
  else
    SetArmed(false);
  return true;
}

}  // namespace memzone

void MemFaultArm(int32 n, int32 count) {
  memzone::tAllocationsToFault = n > 0 ? n : 0;
  memzone::tFailuresLeft = count;
  memzone::tFaultFired = false;
  memzone::SetArmed(n > 0);
}

bool MemFaultDisarm() {
  const bool fired = memzone::tFaultFired;
  MemFaultArm(0);
  return fired;
}
