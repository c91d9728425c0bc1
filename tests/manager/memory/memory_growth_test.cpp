// Handles grown in steps, in both zones: the size reported is always the
// size set, whatever room the block has beyond it; contents survive; bytes
// gained by a clearing resize are zero even where the block grows in
// place; a growing move leaves room, so small steps move rarely; and a
// growth in place still counts towards an armed allocation fault.
#include <cmath>
#include <vector>

#include "manager/memory/memory_fault.h"
#include "tests/manager/memory/memory_fixture.h"

namespace {

struct ZoneApi {
  const char *name;
  UHandle (*newHandle)(size_t size);
  MgErr (*dispose)(UHandle h);
  int32 (*getSize)(UHandle h);
  MgErr (*setSize)(UHandle h, int32 size);
  MgErr (*setSizeClear)(UHandle h, int32 size);
  void (*getCounters)(MemCounters *counters);
};

const ZoneApi kZones[] = {
    {"DS", DSNewHandle, DSDisposeHandle, DSGetHandleSize, DSSetHandleSize, DSSetHSzClr, DSGetCounters},
    {"AZ", AZNewHandle, AZDisposeHandle, AZGetHandleSize, AZSetHandleSize, AZSetHSzClr, AZGetCounters},
};

int32 Moves(const ZoneApi &zone) {
  MemCounters counters;
  zone.getCounters(&counters);
  return counters.moves;
}

using MemoryGrowthTest = MemoryTest;

// 8 bytes at a time from nothing to 64 KiB, writing each step's bytes.
TEST_F(MemoryGrowthTest, SmallStepsKeepSizeAndContentsAndMoveRarely) {
  constexpr int32 kStep = 8;
  constexpr int32 kLimit = 64 << 10;
  // Each move leaves room for half as much again.
  const int32 kMostMoves = int32(std::ceil(std::log(double(kLimit) / kStep) / std::log(1.5))) + 1;
  for (const ZoneApi &zone : kZones) {
    SCOPED_TRACE(zone.name);
    UHandle h = zone.newHandle(0);
    ASSERT_NE(h, nullptr);
    const int32 movesBefore = Moves(zone);
    for (int32 size = kStep; size <= kLimit; size += kStep) {
      ASSERT_EQ(zone.setSize(h, size), kErrNone) << size;
      ASSERT_EQ(zone.getSize(h), size);
      for (int32 i = size - kStep; i < size; ++i) (*h)[i] = uInt8(3 + i * 7);
    }
    EXPECT_TRUE(HasPattern(*h, kLimit, 3));
    EXPECT_LE(Moves(zone) - movesBefore, kMostMoves);
    EXPECT_EQ(zone.dispose(h), kErrNone);
  }
}

// Each sequence of resizes is followed on a model of the contents: bytes
// kept keep their values, bytes gained by a clearing resize are zero, and
// bytes gained otherwise are written with a pattern. The sequences grow
// in place where a shrink left the bytes in the block and where a growing
// move left room.
TEST_F(MemoryGrowthTest, ClearingGrowthZeroesWhatTheHandleGains) {
  struct Resize {
    int32 size;
    bool clear;
  };
  struct Sequence {
    const char *what;
    int32 start;
    std::vector<Resize> resizes;
  };
  const Sequence sequences[] = {
      {"shrink, then grow back clearing", 200, {{120, false}, {200, true}}},
      {"grow a little, then clearing into the room left", 100, {{101, false}, {140, true}, {141, true}}},
      {"grow far clearing, then a little more", 16, {{4000, true}, {4100, true}, {4000, false}, {4096, true}}},
      {"grow without clearing after clearing", 40, {{48, true}, {200, false}, {56, false}, {300, true}}},
  };
  for (const ZoneApi &zone : kZones) {
    for (const Sequence &sequence : sequences) {
      SCOPED_TRACE(testing::Message() << zone.name << ": " << sequence.what);
      UHandle h = zone.newHandle(size_t(sequence.start));
      ASSERT_NE(h, nullptr);
      std::vector<uInt8> model(size_t(sequence.start));
      for (size_t i = 0; i < model.size(); ++i) model[i] = (*h)[i] = uInt8(i * 13 + 1);
      for (const Resize &resize : sequence.resizes) {
        const size_t old = model.size();
        ASSERT_EQ((resize.clear ? zone.setSizeClear : zone.setSize)(h, resize.size), kErrNone);
        ASSERT_EQ(zone.getSize(h), resize.size);
        model.resize(size_t(resize.size), 0);
        for (size_t i = old; i < model.size() && !resize.clear; ++i) model[i] = (*h)[i] = uInt8(i * 5 + 2);
        for (size_t i = 0; i < model.size(); ++i)
          ASSERT_EQ((*h)[i], model[i]) << "byte " << i << " at size " << resize.size;
      }
      EXPECT_EQ(zone.dispose(h), kErrNone);
    }
  }
}

// After a growing move the next small growth stays in place; armed, it is
// refused like any other resize and leaves the handle as it was.
TEST_F(MemoryGrowthTest, GrowthInPlaceCountsTowardsAnArmedFault) {
  for (const ZoneApi &zone : kZones) {
    SCOPED_TRACE(zone.name);
    UHandle h = zone.newHandle(100);
    ASSERT_NE(h, nullptr);
    FillPattern(*h, 100, 4);
    ASSERT_EQ(zone.setSize(h, 120), kErrNone);
    const UPtr data = *h;
    MemFaultArm(1);
    EXPECT_EQ(zone.setSize(h, 128), kErrMemFull);
    EXPECT_TRUE(MemFaultDisarm());
    MemFullClear();
    EXPECT_EQ(*h, data);
    EXPECT_EQ(zone.getSize(h), 120);
    EXPECT_TRUE(HasPattern(*h, 100, 4));
    ASSERT_EQ(zone.setSize(h, 128), kErrNone);
    EXPECT_EQ(*h, data) << "a growing move left no room";
    EXPECT_TRUE(HasPattern(*h, 100, 4));
    EXPECT_EQ(zone.dispose(h), kErrNone);
  }
}

}  // namespace
