#include "tests/support/live_memory.h"

#include <string>

#include "manager/memory/memory_zone.h"
#include "platform/pool.h"
#include "zr/thread.h"

namespace {
// Master pointers in use: every block holds kMPPerBlock, the free chain the
// rest.
int32 LiveHandles(const memzone::Zone *zone) {
  return zone ? zone->blockCount * memzone::kMPPerBlock - zone->freeCount : 0;
}
}  // namespace

LiveMemory ReadLiveMemory() {
  LiveMemory live;
  ThMutexAcquire(memzone::gZoneLock);
  live.azHandles = LiveHandles(memzone::gAZ);
  live.dsHandles = LiveHandles(memzone::gDS);
  ThMutexRelease(memzone::gZoneLock);
#if defined(ZR_SANITIZE_BUILD)
  // Under the sanitizer the pool is the C allocator, and its size is every
  // byte live. The allocator keeps running 32-bit totals of the bytes made
  // and freed; once the total made has wrapped round and the total freed
  // not yet, it cannot tell and answers 1: that reading is unknown (0).
  const size_t bytes = platform::PoolTotalSize();
  live.heapBytes = bytes == 1 ? 0 : bytes;
#endif
  return live;
}

std::string LiveMemoryGrowth(const LiveMemory &before, const LiveMemory &after) {
  std::string growth;
  auto note = [&](const char *kind, size_t was, size_t is) {
    if (is > was) growth += std::string(" ") + kind + " " + std::to_string(was) + " -> " + std::to_string(is) + ";";
  };
  note("application-zone handles", size_t(before.azHandles), size_t(after.azHandles));
  note("data-space handles", size_t(before.dsHandles), size_t(after.dsHandles));
  if (before.heapBytes && after.heapBytes) note("heap bytes", before.heapBytes, after.heapBytes);
  return growth;
}
