// The zones' structure: where handle data is placed, master-pointer blocks
// and their reuse, validation of bad handles, the leak report.
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "manager/memory/memory_zone.h"
#include "platform/process/debug_output.h"
#include "tests/manager/memory/memory_fixture.h"
#include "zr/zone_handle.h"

namespace {

using MemoryZoneTest = MemoryTest;
using MemoryZoneDeathTest = MemoryTest;

// The data of a handle of size n sits 4 bytes past an 8-byte boundary
// exactly when n + header leaves 4 over a multiple of 8; it then ends at
// the block's end, so data + n is 8-aligned.
TEST_F(MemoryZoneTest, PlacementRuleAlignsTheDataEnd) {
  struct Case {
    int32 size;
    uintptr_t dsOffset;  // data address modulo 8 in DS (8-byte header)
    uintptr_t azOffset;  // and in AZ (16-byte header)
  };
  const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {4, 4, 4}, {8, 0, 0}, {12, 4, 4},
                        {20, 4, 4}, {16, 0, 0}, {7, 0, 0}, {1004, 4, 4}};
  for (const Case &c : cases) {
    UHandle ds = DSNewHandle(size_t(c.size));
    UHandle az = AZNewHandle(size_t(c.size));
    ASSERT_NE(ds, nullptr);
    ASSERT_NE(az, nullptr);
    EXPECT_EQ(uintptr_t(*ds) % 8, c.dsOffset) << "DS size " << c.size;
    EXPECT_EQ(uintptr_t(*az) % 8, c.azOffset) << "AZ size " << c.size;
    EXPECT_EQ(DSGetHandleSize(ds), c.size);
    EXPECT_EQ(AZGetHandleSize(az), c.size);
    // A resize keeps the data's offset in its block.
    ASSERT_EQ(DSSetHandleSize(ds, c.size + 4000), kErrNone);
    EXPECT_EQ(uintptr_t(*ds) % 8, c.dsOffset) << "DS size " << c.size << " grown";
    EXPECT_EQ(DSDisposeHandle(ds), kErrNone);
    EXPECT_EQ(AZDisposeHandle(az), kErrNone);
  }
}

TEST_F(MemoryZoneTest, MasterPointersAreHandedOutAndReused) {
  UHandle h = DSNewHandle(0);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(DSIsHandle(h));
  EXPECT_EQ(DSGetHandleSize(h), 0);
  ASSERT_EQ(DSDisposeHandle(h), kErrNone);
  // A freed master pointer holds a free link (bit 0 set): no longer valid.
  EXPECT_FALSE(DSIsHandle(h));
  EXPECT_EQ(DSCheckHandle(h), kErrBadHandle);
  EXPECT_EQ(uintptr_t(*h) & 1, 1u);
  // It heads the free chain, so the next allocation takes it again.
  UHandle again = DSNewHandle(16);
  EXPECT_EQ(again, h);
  EXPECT_EQ(DSDisposeHandle(again), kErrNone);
}

// A zone starts with a block of 10000 master pointers; the allocation
// that finds none free adds a block, and handles of both blocks validate,
// also when consecutive checks go from one block to the other.
TEST_F(MemoryZoneTest, TheTenThousandAndFirstHandleAddsABlock) {
  std::vector<UHandle> handles;
  for (int i = 0; i < 10001; ++i) {
    UHandle h = DSNewHandle(4);
    ASSERT_NE(h, nullptr);
    handles.push_back(h);
  }
  uintptr_t low = UINTPTR_MAX, high = 0;
  for (UHandle h : handles) {
    low = std::min(low, uintptr_t(h));
    high = std::max(high, uintptr_t(h));
  }
  EXPECT_GT(high - low, 40000u) << "all handles in one master-pointer block";
  // Validate in an order that alternates the ends, and so the blocks.
  for (size_t i = 0; i < handles.size(); ++i) {
    UHandle h = handles[i % 2 ? handles.size() - 1 - i / 2 : i / 2];
    ASSERT_TRUE(DSIsHandle(h)) << i;
  }
  // A handle of one zone is not a handle of the other.
  EXPECT_FALSE(AZIsHandle(handles[0]));
  for (UHandle h : handles) ASSERT_EQ(DSDisposeHandle(h), kErrNone);
  EXPECT_EQ(DSHeapCheck(0), kErrNone);
}

TEST_F(MemoryZoneTest, NonHandlesAreRefusedWithoutAbort) {
  UPtr p = DSNewPtr(64);
  int32 local = 0;
  const UHandle notHandles[] = {nullptr, reinterpret_cast<UHandle>(&local), reinterpret_cast<UHandle>(p),
                                reinterpret_cast<UHandle>(uintptr_t(8))};
  for (UHandle h : notHandles) {
    EXPECT_EQ(DSCheckHandle(h), kErrBadHandle);
    EXPECT_EQ(AZCheckHandle(h), kErrBadHandle);
    EXPECT_FALSE(DSIsHandle(h));
    EXPECT_EQ(AZHLock(h), kErrBadHandle);
    EXPECT_EQ(AZHUnlock(h), kErrBadHandle);
  }
  DSDisposePtr(p);
}

// Handles of both zones go through several threads at once: the free
// chain, shared block additions and validation must hold together.
TEST_F(MemoryZoneTest, ConcurrentAllocationKeepsTheZonesSound) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 3000;
  std::vector<std::thread> threads;
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      std::vector<UHandle> mine;
      for (int i = 0; i < kRounds; ++i) {
        UHandle h = (i % 3) ? DSNewHandle(size_t(i % 50)) : AZNewHandle(size_t(i % 50));
        if (!h) {
          ++failures[t];
          continue;
        }
        FillPattern(*h, i % 50, t);
        mine.push_back(h);
        if (i % 4 == 0) {
          UHandle old = mine[mine.size() / 2];
          mine.erase(mine.begin() + long(mine.size() / 2));
          if (DSIsHandle(old) ? DSDisposeHandle(old) : AZDisposeHandle(old)) ++failures[t];
        }
      }
      for (UHandle h : mine) {
        const bool ds = DSIsHandle(h);
        const int32 size = ds ? DSGetHandleSize(h) : AZGetHandleSize(h);
        if (!HasPattern(*h, size, t)) ++failures[t];
        if (ds ? DSDisposeHandle(h) : AZDisposeHandle(h)) ++failures[t];
      }
    });
  }
  for (auto &thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
  EXPECT_EQ(AZHeapCheck(0), kErrNone);
  EXPECT_EQ(DSHeapCheck(0), kErrNone);
}

TEST_F(MemoryZoneTest, ZoneHandleDispatchesOnItsKind) {
  ZoneHandle none(nullptr, ZoneHandle::kDS);
  EXPECT_EQ(none.Data(), nullptr);
  EXPECT_EQ(none.Size(), 0);

  struct Case {
    int32 kind;
    bool az;
  };
  for (Case c : {Case{ZoneHandle::kAZ, true}, Case{ZoneHandle::kAZOther, true}, Case{ZoneHandle::kDS, false}}) {
    UHandle h = c.az ? AZNewHandle(12) : DSNewHandle(12);
    ZoneHandle held(h, c.kind);
    EXPECT_TRUE(held == h);
    EXPECT_EQ(held.Data(), *h);
    EXPECT_EQ(held.Size(), 12);
    EXPECT_EQ(held.Dispose(), kErrNone);
    EXPECT_FALSE(held == h);
    EXPECT_FALSE(c.az ? AZIsHandle(h) : DSIsHandle(h)) << "kind " << c.kind;
  }
  // An unknown kind only forgets its handle.
  UHandle h = DSNewHandle(3);
  ZoneHandle odd(h, 7);
  EXPECT_EQ(odd.Size(), 0);
  EXPECT_EQ(odd.Dispose(), kErrBadHandle);
  EXPECT_TRUE(DSIsHandle(h));
  DSDisposeHandle(h);
}

TEST_F(MemoryZoneTest, HeapChecksAndStatistics) {
  MemStatRec stats;
  memset(&stats, 0xFF, sizeof stats);
  ASSERT_EQ(DSMemStats(&stats), kErrNone);
  EXPECT_GT(stats.totAllocSize, 0);
  EXPECT_EQ(stats.nPointers, 0);
  EXPECT_EQ(stats.maxFreeSize, 0);

  testing::internal::CaptureStderr();
  platform::DebugOutputSetVerbose(true);
  MemCheckBothZones();
  platform::DebugOutputSetVerbose(false);
  const std::string output = testing::internal::GetCapturedStderr();
  EXPECT_NE(output.find("turning memory checking on"), std::string::npos) << output;
  EXPECT_NE(output.find("Allocated: totSize "), std::string::npos) << output;
  EXPECT_NE(output.find("turning memory checking off"), std::string::npos) << output;
  EXPECT_FALSE(MemCheckingOn());
}

// With memory checking on, allocations verify the free chain and the AZ
// zone; a sound zone passes them all.
TEST_F(MemoryZoneTest, MemoryCheckingOnAllocatesNormally) {
  MemSetChecking(true);
  UHandle az = AZNewHClr(40);
  UHandle ds = DSNewHClr(40);
  UPtr p = AZNewPtr(3);
  MemSetChecking(false);
  ASSERT_NE(az, nullptr);
  ASSERT_NE(ds, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(HasPattern(*az, 0, 0));
  for (int i = 0; i < 40; ++i) EXPECT_EQ((*ds)[i] | (*az)[i], 0);
  AZDisposeHandle(az);
  DSDisposeHandle(ds);
  AZDisposePtr(p);
}

// Validation failures end the process through a DAbort (exit code 1).
TEST_F(MemoryZoneDeathTest, BadHandlesEndTheProcess) {
  int32 local = 0;
  UHandle stray = reinterpret_cast<UHandle>(&local);
  EXPECT_EXIT(DSGetHandleSize(stray), testing::ExitedWithCode(1), "invalid handle");
  EXPECT_EXIT((void)AZSetHandleSize(stray, 4), testing::ExitedWithCode(1), "invalid handle");
  UHandle freed = DSNewHandle(8);
  DSDisposeHandle(freed);
  EXPECT_EXIT(DSDisposeHandle(freed), testing::ExitedWithCode(1), "invalid handle");
  EXPECT_EXIT(DSRecoverHandle(&local), testing::ExitedWithCode(1), "we no longer support this on DSHandles");
  UPtr p = AZNewPtr(32);
  EXPECT_EXIT(AZRecoverHandle(p + 16), testing::ExitedWithCode(1), "not linked to master pointer");
  AZDisposePtr(p);
  EXPECT_EXIT(MoveBlock(&local, &local, -1), testing::ExitedWithCode(1), "negative length = -1 in MoveBlock");
}

// At shutdown every live handle is logged, freed and added to its zone's
// totals. The child starts the zones afresh so that only its own handles
// are live.
TEST_F(MemoryZoneDeathTest, ShutdownReportsLeakedHandles) {
  EXPECT_EXIT(
      {
        MemFinish();
        EXPECT_EQ(MemInit(), kErrNone);
        platform::DebugOutputSetVerbose(true);
        UHandle a = DSNewHandle(10);
        UHandle b = DSNewHandle(20);
        (void)a;
        (void)b;
        MemFinish();
        exit(0);
      },
      testing::ExitedWithCode(0),
      "DS handle 0x[0-9A-F]+, size 10 still allocated\\..*\n.*DS handle 0x[0-9A-F]+, size 20 still allocated\\."
      ".*\n.*Recovered 0 AZ Hdls for 0 bytes\\..*\n.*Recovered 2 DS Hdls for 30 bytes\\.");
}

// The walk at shutdown stops once it has found as many live handles as
// the zone holds; a live handle in the last master pointer of the oldest
// block, found last, is still logged and counted, beside one at the start
// of the newest block, found first.
TEST_F(MemoryZoneDeathTest, ShutdownFindsTheLastLiveHandleOfTheOldestBlock) {
  EXPECT_EXIT(
      {
        MemFinish();
        if (MemInit() != kErrNone) exit(2);
        std::vector<UHandle> firstBlock;
        while (memzone::gDS->freeCount > 0) firstBlock.push_back(DSNewHandle(7));
        UHandle newest = DSNewHandle(9);
        UHandle oldestLast = firstBlock.back();
        // The layout the case needs: two blocks, the kept handle the
        // oldest one's last master pointer.
        if (memzone::gDS->blockCount != 2 || oldestLast != memzone::BlockBase(oldestLast) + memzone::kMPPerBlock)
          exit(3);
        firstBlock.pop_back();
        for (UHandle h : firstBlock) DSDisposeHandle(h);
        (void)newest;
        platform::DebugOutputSetVerbose(true);
        MemFinish();
        exit(0);
      },
      testing::ExitedWithCode(0),
      "DS handle 0x[0-9A-F]+, size 9 still allocated\\..*\n.*DS handle 0x[0-9A-F]+, size 7 still allocated\\."
      ".*\n.*Recovered 0 AZ Hdls for 0 bytes\\..*\n.*Recovered 2 DS Hdls for 16 bytes\\.");
}

}  // namespace
