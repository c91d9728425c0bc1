// The table of relaunch generations: numbers are never 0 nor shared, each
// maps to its own entry through growth, moves and drops, and a move keeps
// the entry's callback under the new number only.
#include <gtest/gtest.h>

#include <vector>

#include "exec/queues/relaunch_generations.h"

namespace {
MgErr StopA(RelaunchRec *) { return 0; }
MgErr StopB(RelaunchRec *) { return 1; }

TEST(RelaunchGenerationsTest, EntriesStayFindableThroughGrowthMovesAndDrops) {
  constexpr int kRecords = 600;  // several growths of the table
  std::vector<RelaunchRec> records(kRecords);
  std::vector<uInt32> numbers;
  for (int i = 0; i < kRecords; ++i) {
    const uInt32 n = RelaunchGenerationAdd({&records[size_t(i)], i % 2 ? StopA : StopB});
    ASSERT_NE(n, 0u);
    ASSERT_EQ(n >> (32 - kRelaunchGenerationShift), 0u) << "does not fit the state word";
    numbers.push_back(n);
  }
  // Every third record moves on, every fifth goes: runs of the table are
  // broken in many places.
  std::vector<bool> dropped(kRecords, false);
  for (int i = 0; i < kRecords; ++i) {
    if (i % 3 == 0) {
      const uInt32 moved = RelaunchGenerationMove(numbers[size_t(i)], &records[size_t(i)]);
      ASSERT_NE(moved, 0u);
      RelaunchGenerationEntry gone;
      EXPECT_FALSE(RelaunchGenerationFind(numbers[size_t(i)], &gone)) << i;
      numbers[size_t(i)] = moved;
    }
    if (i % 5 == 0) {
      RelaunchGenerationDrop(numbers[size_t(i)]);
      dropped[size_t(i)] = true;
    }
  }
  for (int i = 0; i < kRecords; ++i) {
    SCOPED_TRACE(i);
    for (int j = 0; j < i; ++j) ASSERT_NE(numbers[size_t(i)], numbers[size_t(j)]);
    RelaunchGenerationEntry entry{nullptr, nullptr};
    ASSERT_EQ(RelaunchGenerationFind(numbers[size_t(i)], &entry), !dropped[size_t(i)]);
    if (dropped[size_t(i)]) continue;
    EXPECT_EQ(entry.record, &records[size_t(i)]);
    EXPECT_EQ(entry.timeout, i % 2 ? StopA : StopB);  // the callback survives a move
  }
  for (int i = 0; i < kRecords; ++i)
    if (!dropped[size_t(i)]) RelaunchGenerationDrop(numbers[size_t(i)]);
}

TEST(RelaunchGenerationsTest, MovingANumberNotInTheTableGivesTheRecordNoCallback) {
  RelaunchRec record{};
  const uInt32 n = RelaunchGenerationAdd({&record, StopA});
  RelaunchGenerationDrop(n);
  const uInt32 moved = RelaunchGenerationMove(n, &record);
  ASSERT_NE(moved, 0u);
  RelaunchGenerationEntry entry{nullptr, StopA};
  ASSERT_TRUE(RelaunchGenerationFind(moved, &entry));
  EXPECT_EQ(entry.record, &record);
  EXPECT_EQ(entry.timeout, nullptr);
  RelaunchGenerationDrop(moved);
}
}  // namespace
