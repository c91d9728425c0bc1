#include "support/leak_check.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/manager/memory_zone.h"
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
#if defined(__SANITIZE_ADDRESS__)
  // Under the sanitizer the pool is the C allocator, and its size is
  // every byte live.
  live.heapBytes = platform::PoolTotalSize();
#endif
  return live;
}

void ExpectNoLeak(const char *what, const std::function<void()> &body) {
  body();
  const LiveMemory before = ReadLiveMemory();
  body();
  const LiveMemory after = ReadLiveMemory();
  // One failure names everything that grew, so that a planted leak shows
  // as exactly one failure.
  std::string leaks;
  auto note = [&](const char *kind, size_t was, size_t is) {
    if (is > was) leaks += std::string(" ") + kind + " " + std::to_string(was) + " -> " + std::to_string(is) + ";";
  };
  note("application-zone handles", size_t(before.azHandles), size_t(after.azHandles));
  note("data-space handles", size_t(before.dsHandles), size_t(after.dsHandles));
  note("heap bytes", before.heapBytes, after.heapBytes);
  if (!leaks.empty()) ADD_FAILURE() << what << " leaked:" << leaks;
}
