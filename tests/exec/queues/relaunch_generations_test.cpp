// The table of relaunch generations: numbers are never 0 nor shared, each
// maps to its own entry through growth, moves and drops, a move goes on
// through its block and then to a new block, and keeps the entry's
// callback under the new block only.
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
      // Through the rest of the record's block, then into a new one: the
      // numbers of the block left find nothing.
      const uInt32 first = numbers[size_t(i)];
      uInt32 number = first;
      for (uInt32 step = 1; step <= kRelaunchGenerationsPerBlock; ++step) {
        const uInt32 moved = RelaunchGenerationMove(number, &records[size_t(i)]);
        ASSERT_NE(moved, 0u);
        if (step < kRelaunchGenerationsPerBlock) {
          EXPECT_EQ(moved, number + 1) << i;
          RelaunchGenerationEntry same{nullptr, nullptr};
          ASSERT_TRUE(RelaunchGenerationFind(moved, &same)) << i;
          EXPECT_EQ(same.record, &records[size_t(i)]);
        } else {
          EXPECT_EQ(moved % kRelaunchGenerationsPerBlock, 0u) << i;
        }
        number = moved;
      }
      for (uInt32 k = 0; k < kRelaunchGenerationsPerBlock; ++k) {
        RelaunchGenerationEntry gone;
        EXPECT_FALSE(RelaunchGenerationFind(first + k, &gone)) << i << " " << k;
      }
      numbers[size_t(i)] = number;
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

// The state a renewal that failed for memory leaves: the record's number
// the last of a block no longer in the table.
TEST(RelaunchGenerationsTest, MovingANumberNotInTheTableGivesTheRecordNoCallback) {
  RelaunchRec record{};
  uInt32 n = RelaunchGenerationAdd({&record, StopA});
  for (uInt32 step = 1; step < kRelaunchGenerationsPerBlock; ++step) n = RelaunchGenerationMove(n, &record);
  ASSERT_EQ((n + 1) % kRelaunchGenerationsPerBlock, 0u);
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
