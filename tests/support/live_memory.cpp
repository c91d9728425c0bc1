#include "tests/support/live_memory.h"

#include <string>

#include "manager/memory/memory_zone.h"
#include "platform/memory/pool.h"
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
  // byte live. The sanitizer counts the bytes allocated and freed so far in
  // two word-sized counters and answers 1 whenever the freed count passes
  // the allocated one: on 32 bits that happens each time the allocated
  // count wraps past 4 GiB before the freed one does, and such a reading
  // tells nothing.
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
