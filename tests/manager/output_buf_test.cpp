// The counting and fixed-block output buffers.
#include <gtest/gtest.h>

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
}  // namespace
