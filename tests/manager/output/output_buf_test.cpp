// The counting and fixed-block output buffers.
#include <gtest/gtest.h>

#include <algorithm>

#include "zr/output_buf.h"

namespace {
TEST(OutputBufTest, StaticBufferFillsUpForGood) {
  uInt8 block[10];
  StaticOutputBuf out(block, 10);
  MgErr err = -1;
  EXPECT_EQ(out.Reserve(6, &err), block);
  EXPECT_EQ(err, kErrNone);
  EXPECT_EQ(out.Reserve(5, &err), nullptr);
  EXPECT_EQ(err, kErrBadData);
  EXPECT_EQ(out.Reserve(4, &err), nullptr);  // would fit, but the buffer is in error
  EXPECT_EQ(err, kErrBadData);
  EXPECT_EQ(out.Reserve(0, &err), nullptr);
  EXPECT_EQ(err, kErrBadData);
  EXPECT_EQ(out.Position(), 6);
}

TEST(OutputBufTest, StaticBufferEdges) {
  uInt8 block[4];
  MgErr err = -1;
  StaticOutputBuf exact(block, 4);
  EXPECT_EQ(exact.Reserve(0, &err), nullptr);
  EXPECT_EQ(err, kErrNone);
  EXPECT_EQ(exact.Reserve(4, &err), block);
  EXPECT_EQ(err, kErrNone);

  StaticOutputBuf unbounded(block, -1);
  EXPECT_EQ(unbounded.Reserve(2, &err), block);
  EXPECT_EQ(unbounded.Reserve(2, &err), block + 2);
  EXPECT_EQ(err, kErrNone);

  // A reservation near the top of the range must not wrap past the block.
  StaticOutputBuf wrap(block, 4);
  EXPECT_NE(wrap.Reserve(1, &err), nullptr);
  EXPECT_EQ(wrap.Reserve(0xFFFFFFFFu, &err), nullptr);
  EXPECT_EQ(err, kErrBadData);

  StaticOutputBuf none(nullptr, 4);
  EXPECT_EQ(none.Reserve(1, &err), nullptr);
  EXPECT_EQ(err, kErrArg);
}

TEST(OutputBufTest, CountingBufferOnlyCounts) {
  CountingOutputBuf out;
  MgErr err = -1;
  EXPECT_EQ(out.Reserve(7, &err), nullptr);
  EXPECT_EQ(err, kErrNone);
  out.Reserve(5, &err);
  EXPECT_EQ(out.Position(), 12);
}
// The room a sink shows is where its next reservation starts and what it
// may take there; a sink that cannot say, or is in error, shows none.
TEST(OutputBufTest, RoomIsWhereTheNextReservationGoes) {
  uInt8 block[10];
  StaticOutputBuf fixed(block, 10), unbounded(block, -1), empty(block, 0), none(nullptr, 10), failed(block, 4);
  CountingOutputBuf counting;
  MgErr err = -1;
  (void)fixed.Reserve(6, &err);
  (void)unbounded.Reserve(3, &err);
  (void)failed.Reserve(5, &err);
  ASSERT_EQ(err, kErrBadData);
  const struct {
    const char *what;
    OutputBuf &sink;
    UPtr room;
    uInt32 available;
  } rows[] = {
      {"fixed, part reserved", fixed, block + 6, 4},
      {"unbounded", unbounded, block + 3, 0xFFFFFFFFu - 3},
      {"no bytes at all", empty, block, 0},
      {"no block", none, nullptr, 0},
      {"in error", failed, nullptr, 0},
      {"only counting", counting, nullptr, 0},
  };
  for (const auto &row : rows) {
    uInt32 available = 12345;
    EXPECT_EQ(row.sink.Room(&available), row.room) << row.what;
    EXPECT_EQ(available, row.available) << row.what;
    if (!row.room) continue;
    // Taking what the room showed lands there and leaves nothing over.
    const uInt32 take = std::min<uInt32>(available, 4);
    EXPECT_EQ(row.sink.Reserve(take, &err), take ? row.room : nullptr) << row.what;
    EXPECT_EQ(err, kErrNone) << row.what;
    EXPECT_EQ(row.sink.Room(&available), row.room + take) << row.what;
    EXPECT_EQ(available, row.available - take) << row.what;
  }
}
}  // namespace
