// GIF files written byte by byte from the format, read by the engine.
#include <gtest/gtest.h>

#include "tests/draw/gif_fixture.h"

namespace gif_fixture {
namespace {

// A 2 x 2 image of four colours: indices 0 1 / 2 3.
const Bytes kTwoByTwo = {
    'G', 'I', 'F', '8', '9', 'a',  // header
    0x02, 0x00, 0x02, 0x00,        // screen 2 x 2
    0x81,                          // global table of 2^(1+1) colours, colour resolution 1
    0x00, 0x00,                    // background 0, aspect 0
    0x00, 0x00, 0x00,              // 0 black
    0xFF, 0x00, 0x00,              // 1 red
    0x00, 0xFF, 0x00,              // 2 green
    0x00, 0x00, 0xFF,              // 3 blue
    0x2C,                          // image separator
    0x00, 0x00, 0x00, 0x00,        // left 0, top 0
    0x02, 0x00, 0x02, 0x00,        // 2 x 2
    0x00,                          // no local table, not interlaced
    0x02,                          // LZW minimum code size 2: clear 4, end 5, 3-bit codes
    // clear(4) 0 1 2 in 3 bits; entry 8 is then made and codes grow to 4
    // bits: 3, end(5). Least significant bit first:
    //   bits 0-7   100 000 10   -> 0x44
    //   bits 8-15  0 010 1100   -> 0x34
    //   bits 16-19 1010         -> 0x05
    0x03, 0x44, 0x34, 0x05,  // one sub-block of 3 bytes
    0x00,                    // end of the data
    0x3B,                    // trailer
};

TEST_F(GIFTest, HandWrittenTwoByTwoCallsEverySlotInFileOrder) {
  Parsed parsed;
  Parse(kTwoByTwo, &parsed);
  EXPECT_EQ(parsed.result, kErrNone);
  const std::vector<std::string> expected = {
      "10 version 89a",
      "6 screen 2x2 global 1 sorted 0 resolution 1 bits 2 background 0 aspect "
      "0",
      "7 global 12 first 0,0,0",
      "1 image 44 v0 h0 2x2 local 0 interlaced 0 sorted 0 bits 1 frame 0",
      "2 start 2 frame 0",
      "4 data 3 block 0",
      "5 end frame 0",
      "11 end",
  };
  EXPECT_EQ(parsed.sink.calls, expected);
  ASSERT_EQ(parsed.sink.frames.size(), 1u);
  EXPECT_EQ(parsed.sink.frames[0], (Bytes{0, 1, 2, 3}));
}

TEST(GIFGolden, TwoByTwoDecodesToPackedTwoBitRows) {
  // Depth 2: a row holds 2 pixels in one byte, padded to 2 bytes.
  const Bytes lzw = {0x44, 0x34, 0x05};
  const Decoded decoded = DecodeFrame(lzw, 2, 2, 2, false, 2);
  ASSERT_EQ(decoded.setup, kErrNone);
  EXPECT_EQ(decoded.depth, 2);
  EXPECT_EQ(decoded.buffer, (Bytes{0x10, 0x00, 0xB0, 0x00}));
  EXPECT_TRUE(decoded.guardIntact);
}

TEST(GIFGolden, LibgifReadsTheHandWrittenFileAlike) {
  const OracleFrames oracle = DecodeWithLibgif(kTwoByTwo);
  ASSERT_TRUE(oracle.ok);
  ASSERT_EQ(oracle.frames.size(), 1u);
  EXPECT_EQ(oracle.frames[0], (Bytes{0, 1, 2, 3}));
}

// 87a, a 1-bit global table, a 3 x 1 frame at (left 1, top 2) with a
// local table of 2 colours, minimum code size 2 (the least a GIF allows
// for two colours). Indices 1 1 1: clear(4), 1, then 6 (the entry "1 1"
// being made by this very code), end(5), all in 3 bits.
const Bytes kLocalTable = {'G', 'I', 'F', '8', '7', 'a', 0x04, 0x00, 0x04, 0x00,
                           0x80,                                // global table of 2 colours, resolution 1
                           0x01, 0x00,                          // background 1
                           0x10, 0x20, 0x30, 0x40, 0x50, 0x60,  // global colours
                           0x2C, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x01, 0x00,
                           0x80,                                // local table of 2 colours
                           0xAA, 0xBB, 0xCC, 0x11, 0x22, 0x33,  // local colours
                           0x02,                                // minimum code size 2
                           // clear 100, 1 = 100 (bits 3-5: 1,0,0), 6 = 011 (bits 6-8: 0,1,1), end 5 =
                           // 101 (bits 9-11: 1,0,1)
                           //   bits 0-7:  0 0 1 1 0 0 0 1 -> 0x8C; bits 8-11: 1 1 0 1 -> 0x0B
                           0x02, 0x8C, 0x0B, 0x00, 0x3B};

TEST_F(GIFTest, HandWritten87aWithLocalTableAndOffset) {
  Parsed parsed;
  Parse(kLocalTable, &parsed);
  EXPECT_EQ(parsed.result, kErrNone);
  const std::vector<std::string> expected = {
      "10 version 87a",
      "6 screen 4x4 global 1 sorted 0 resolution 1 bits 1 background 1 aspect "
      "0",
      "7 global 6 first 16,32,48",
      "1 image 44 v2 h1 3x1 local 1 interlaced 0 sorted 0 bits 1 frame 0",
      "3 local 1 first 170,187,204 frame 0",
      "2 start 2 frame 0",
      "4 data 2 block 0",
      "5 end frame 0",
      "11 end",
  };
  EXPECT_EQ(parsed.sink.calls, expected);
  ASSERT_EQ(parsed.sink.frames.size(), 1u);
  EXPECT_EQ(parsed.sink.frames[0], (Bytes{1, 1, 1}));
  const OracleFrames oracle = DecodeWithLibgif(kLocalTable);
  ASSERT_TRUE(oracle.ok);
  EXPECT_EQ(oracle.frames[0], (Bytes{1, 1, 1}));
}

}  // namespace
}  // namespace gif_fixture
