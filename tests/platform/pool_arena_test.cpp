// The address space the pool reserves for mimalloc: threads take their
// first blocks from it, and a pool started again in the same process (the
// engine library loaded a second time) reserves no second one. The
// sanitizer build's pool is the C library's and reserves nothing.
#include <gtest/gtest.h>

#if !defined(ZR_SANITIZE_BUILD)
#include <mimalloc.h>

#include <cstdint>
#include <thread>

#include "platform/memory/pool.h"

namespace {

bool InArena(mi_arena_id_t arena, const void *block) {
  size_t size = 0;
  const auto *start = static_cast<const char *>(mi_arena_area(arena, &size));
  const auto *p = static_cast<const char *>(block);
  return start && p >= start && p < start + size;
}

// A reservation made again on every start would cost each reload of the
// library its size in address space, for good.
TEST(PoolArenaTest, StartingAgainReservesNoSecondArena) {
  platform::PoolStart();
  platform::PoolStart();
  size_t size = 0;
  EXPECT_NE(mi_arena_area(1, &size), nullptr);
  EXPECT_EQ(mi_arena_area(2, &size), nullptr);
}

// A new thread's first block lies in the reservation: its heap's first
// segment was carved from it instead of being mapped on its own.
TEST(PoolArenaTest, ANewThreadsFirstBlockComesFromTheReservation) {
  platform::PoolStart();
  bool inArena = false;
  std::thread([&inArena] {
    void *block = platform::PoolAlloc(64);
    ASSERT_NE(block, nullptr);
    inArena = InArena(1, block);
    platform::PoolFree(block);
  }).join();
  EXPECT_TRUE(inArena);
}

}  // namespace
#endif
