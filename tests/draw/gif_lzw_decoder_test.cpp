// The LZW decoder of GIF frames: code streams from the test encoder and
// written by hand, the packed output rows and the interlace order.
#include <gtest/gtest.h>

#include <numeric>

#include "tests/draw/gif_fixture.h"
#include "tests/support/debug_capture.h"

namespace gif_fixture {
namespace {

using gif_writer::LzwEncode;
using gif_writer::LzwOptions;

using gif_writer::PackCodes;

Bytes Pattern(size_t n, int colours, int run) {
  Bytes out(n);
  for (size_t i = 0; i < n; ++i) out[i] = uint8_t((i / size_t(run) * 7 + i % 3) % size_t(colours));
  return out;
}

TEST(GIFRowBytes, EachDepthRoundsAndPads) {
  struct {
    uInt32 width;
    int32 depth, rounded;
    uInt32 unpadded, padded;
  } const cases[] = {
      {1, 1, 1, 1, 2},
      {9, 1, 1, 2, 2},
      {17, 1, 1, 3, 4},
      {16, 1, 1, 2, 2},
      {1, 2, 2, 1, 2},
      {5, 2, 2, 2, 2},
      {9, 2, 2, 3, 4},
      {3, 3, 4, 2, 2},
      {5, 4, 4, 3, 4},
      {4, 4, 4, 2, 2},
      {3, 5, 8, 3, 4},
      {4, 8, 8, 4, 4},
      {65535, 8, 8, 65535, 65536},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " at " << c.depth);
    int32 depth = c.depth;
    uInt32 unpadded = 0, padded = 0;
    GIFRowBytes(c.width, &depth, &unpadded, &padded);
    EXPECT_EQ(depth, c.rounded);
    EXPECT_EQ(unpadded, c.unpadded);
    EXPECT_EQ(padded, c.padded);
  }
}

TEST(GIFRowBytes, AnInvalidDepthIsReportedAndCountsAByteAPixel) {
  int32 depth = 9;
  uInt32 unpadded = 0, padded = 0;
  const std::string out = CaptureDebugOutput([&] { GIFRowBytes(7, &depth, &unpadded, &padded); });
  EXPECT_NE(out.find("invalid image depth"), std::string::npos);
  EXPECT_EQ(depth, 9);
  EXPECT_EQ(unpadded, 7u);
  EXPECT_EQ(padded, 8u);
}

// Frame buffers are sized in 64 bits: 65535 x 65535 at 8 bits would wrap
// a 32-bit product to a small buffer.
TEST(GIFFrameBuffer, SizesAreComputedIn64BitsAndLimited) {
  uInt32 size = 1;
  EXPECT_EQ(GIFFrameBufferSize(65535, 65535, 8, &size), kErrArg);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(GIFFrameBufferSize(65535, 2048, 8, &size), kErrNone);  // 128 MiB
  EXPECT_EQ(size, 65536u * 2048u);
  EXPECT_EQ(GIFFrameBufferSize(65535, 2049, 8, &size), kErrArg);
  EXPECT_EQ(GIFFrameBufferSize(3, 5, 1, &size), kErrNone);
  EXPECT_EQ(size, 10u);
  uInt8 byte = 0;
  GIFLZWDecoder decoder;
  EXPECT_EQ(decoder.Setup(8, &byte, 65535, 65535, false, 8, 8), kErrArg);
}

TEST(GIFLZWDecoder, SetupRefusesCodeSizesBeyondTheTableAndDepthsOutsideTheRange) {
  Bytes buffer(16);
  struct {
    int32 minCodeSize, depthA, depthB;
    MgErr result;
  } const cases[] = {
      {2, 2, 0, kErrNone},      {11, 8, 0, kErrNone}, {12, 8, 0, kErrGeneric}, {13, 8, 0, kErrGeneric},
      {255, 8, 0, kErrGeneric}, {0, 1, 0, kErrNone},  {1, 1, 0, kErrNone},     {8, 0, 0, kErrArg},
      {8, 9, 0, kErrArg},       {8, 1, 7, kErrNone},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.minCodeSize << " " << c.depthA << "/" << c.depthB);
    GIFLZWDecoder decoder;
    EXPECT_EQ(decoder.Setup(c.minCodeSize, buffer.data(), 2, 2, false, c.depthA, c.depthB), c.result);
  }
  GIFLZWDecoder decoder;
  ASSERT_EQ(decoder.Setup(2, buffer.data(), 2, 2, false, 1, 7), kErrNone);
  EXPECT_EQ(decoder.OutputDepth(), 8);
}

// Rows of an interlaced 10-row image arrive as rows 0, 8, 4, 2, 6, 1, 3,
// 5, 7, 9: row k of the data (filled with k) lands there.
TEST(GIFLZWDecoder, InterlacedTenRowsFillTheInterlaceOrder) {
  Bytes stored;
  for (int k = 0; k < 10; ++k) stored.insert(stored.end(), 3, uint8_t(k));
  const Decoded decoded = DecodeFrame(LzwEncode(stored, 4), 4, 3, 10, true, 4);
  ASSERT_EQ(decoded.setup, kErrNone);
  const int order[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
  Bytes expected(30);
  for (int k = 0; k < 10; ++k) std::fill_n(expected.begin() + order[k] * 3, 3, uint8_t(k));
  EXPECT_EQ(decoded.indices, expected);
  EXPECT_TRUE(decoded.guardIntact);
}

TEST(GIFLZWDecoder, InterlacedDataBeyondTheLastPassStartsAgainAtTheTop) {
  // 3 rows (0, 2, 1), then a fourth row of data overwrites row 0.
  Bytes stored = {1, 1, 2, 2, 3, 3, 4, 4};
  const Decoded decoded = DecodeFrame(LzwEncode(stored, 3), 3, 2, 3, true, 3);
  EXPECT_EQ(decoded.indices, (Bytes{4, 4, 3, 3, 2, 2}));
  EXPECT_TRUE(decoded.guardIntact);
}

// The string-plus-first-character case, written by hand: m = 2, indices
// 1 1 1 1 1 1 are clear, 1, 6 (= "1 1", the entry this code makes), 7
// (= "1 1 1"), end.
TEST(GIFLZWDecoder, ACodeEqualToTheNextFreeCodeIsItsPrefixPlusItsFirstCharacter) {
  const Bytes lzw = PackCodes({{4, 3}, {1, 3}, {6, 3}, {7, 3}, {5, 4}});
  const Decoded decoded = DecodeFrame(lzw, 2, 6, 1, false, 2);
  EXPECT_EQ(decoded.indices, (Bytes{1, 1, 1, 1, 1, 1}));
  // The encoder makes the same case from a run.
  const Bytes run(200, 2);
  EXPECT_EQ(DecodeFrame(LzwEncode(run, 2), 2, 200, 1, false, 2).indices, run);
}

// A stream that goes on after the table is full, without a clear code:
// 12-bit codes, no new entries.
TEST(GIFLZWDecoder, AFullTableWithoutClearKeepsTwelveBitCodes) {
  const Bytes pixels = Pattern(64 * 1024, 256, 5);
  LzwOptions options;
  options.clearWhenFull = false;
  const Bytes lzw = LzwEncode(pixels, 8, options);
  const Decoded decoded = DecodeFrame(lzw, 8, 256, 256, false, 8);
  EXPECT_EQ(decoded.indices, pixels);
  // Hand-made: m = 2 and 4,090 codes fill the table (codes of 3 to 12
  // bits), then codes 0 .. 3 in 12 bits add nothing.
  std::vector<std::pair<int, int>> codes = {{4, 3}};
  int size = 3, next = 6;
  Bytes expected;
  for (int i = 0; i < 4091; ++i) {
    codes.push_back({i % 4, size});
    expected.push_back(uint8_t(i % 4));
    if (i > 0 && next < 4096) ++next;
    if (next == (1 << size) && size < 12) ++size;
  }
  EXPECT_EQ(next, 4096);
  for (int i = 0; i < 8; ++i) {
    codes.push_back({i % 4, 12});
    expected.push_back(uint8_t(i % 4));
  }
  codes.push_back({5, 12});
  const Bytes hand = PackCodes(codes);
  const Decoded full = DecodeFrame(hand, 2, int(expected.size()), 1, false, 2);
  EXPECT_EQ(full.indices, expected);
}

TEST(GIFLZWDecoder, ClearCodesAnywhereStartAFreshTable) {
  const Bytes pixels = Pattern(40000, 16, 3);
  for (int every : {1, 2, 7, 300}) {
    SCOPED_TRACE(every);
    LzwOptions options;
    options.clearEvery = every;
    EXPECT_EQ(DecodeFrame(LzwEncode(pixels, 4, options), 4, 200, 200, false, 4).indices, pixels);
  }
  LzwOptions noClear;
  noClear.clearFirst = false;
  EXPECT_EQ(DecodeFrame(LzwEncode(pixels, 4, noClear), 4, 200, 200, false, 4).indices, pixels);
}

// A 1-bit image with minimum code size 2: depth 1, rows of 9 pixels take
// 2 bytes and stay 2 (even); 17 pixels take 3 bytes padded to 4.
TEST(GIFLZWDecoder, OneBitImageWithCodeSizeTwoPacksBitsInEvenRows) {
  const Bytes pixels = {1, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 1, 0, 1, 1,  //
                        0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 1, 0, 0};
  const Decoded decoded = DecodeFrame(LzwEncode(pixels, 2), 2, 17, 2, false, 1);
  ASSERT_EQ(decoded.setup, kErrNone);
  EXPECT_EQ(decoded.depth, 1);
  EXPECT_EQ(decoded.buffer, (Bytes{0xB3, 0x85, 0x80, 0x00, 0x4C, 0x7A, 0x00, 0x00}));
  EXPECT_TRUE(decoded.guardIntact);
}

TEST(GIFLZWDecoder, CodesSplitAcrossSubBlocksOfAnySize) {
  const Bytes pixels = Pattern(5000, 64, 4);
  const Bytes lzw = LzwEncode(pixels, 6);
  for (int block : {1, 2, 3, 4, 5, 7, 255}) {
    SCOPED_TRACE(block);
    EXPECT_EQ(DecodeFrame(lzw, 6, 100, 50, false, 6, block).indices, pixels);
  }
}

TEST(GIFLZWDecoder, EveryDepthGivesTheIndicesWritten) {
  for (int bits = 1; bits <= 8; ++bits) {
    SCOPED_TRACE(bits);
    const Bytes pixels = Pattern(37 * 23, 1 << bits, 2);
    const int m = std::max(2, bits);
    const Decoded decoded = DecodeFrame(LzwEncode(pixels, m), m, 37, 23, false, bits);
    EXPECT_EQ(decoded.indices, pixels);
    EXPECT_TRUE(decoded.guardIntact);
  }
}

// Bad data never writes outside the frame nor raises an error: decoding
// stops and the frame keeps what was written.
TEST(GIFLZWDecoder, BadCodesStopTheBlockAndKeepWhatWasWritten) {
  struct {
    const char *name;
    Bytes lzw;
    Bytes indices;
    const char *message;
  } const cases[] = {
      // m = 2: code 7 while the next free code is 6.
      {"code beyond the table", PackCodes({{4, 3}, {1, 3}, {7, 3}, {2, 3}}), {1, 0, 0, 0}, "beyond the table"},
      // code 6 == next free with no previous code.
      {"next free code first", PackCodes({{4, 3}, {6, 3}, {1, 3}}), {0, 0, 0, 0}, nullptr},
      {"end code stops", PackCodes({{4, 3}, {2, 3}, {5, 3}, {3, 3}}), {2, 0, 0, 0}, nullptr},
      {"no clear code first", PackCodes({{3, 3}, {1, 3}, {5, 3}}), {3, 1, 0, 0}, nullptr},
      // Too much data: the fifth pixel is refused.
      {"more pixels than the frame",
       PackCodes({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 4}, {1, 4}}),
       {1, 2, 3, 0},
       "OutputPixelHolder outputPtr out of bounds"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Decoded decoded;
    const std::string out = CaptureDebugOutput([&] { decoded = DecodeFrame(c.lzw, 2, 2, 2, false, 8); });
    EXPECT_EQ(decoded.decode, kErrNone);
    EXPECT_EQ(decoded.indices, c.indices);
    EXPECT_TRUE(decoded.guardIntact);
    if (c.message) {
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
  }
}

TEST(GIFLZWDecoder, OutOfBoundsAtLowDepthsIsRefusedToo) {
  // 3 x 1 at depth 1 holds one row; 40 pixels of data.
  const Bytes pixels(40, 1);
  Decoded decoded;
  const std::string out = CaptureDebugOutput([&] { decoded = DecodeFrame(LzwEncode(pixels, 2), 2, 3, 1, false, 1); });
  EXPECT_EQ(decoded.buffer, (Bytes{0xE0, 0x00}));
  EXPECT_TRUE(decoded.guardIntact);
  EXPECT_NE(out.find("out of bounds"), std::string::npos) << out;
}

TEST(GIFLZWDecoder, MinimumCodeSizesUpToElevenDecode) {
  for (int m = 2; m <= 11; ++m) {
    SCOPED_TRACE(m);
    const Bytes pixels = Pattern(3000, m >= 8 ? 256 : 1 << m, 3);
    // The encoder's indices stay below 256: larger code sizes only widen
    // the codes.
    const Decoded decoded = DecodeFrame(LzwEncode(pixels, m), m, 60, 50, false, 8);
    EXPECT_EQ(decoded.setup, kErrNone);
    EXPECT_EQ(decoded.indices, pixels);
  }
}

TEST(GIFLZWDecoder, DestroyingReportsTheStageTimes) {
  const std::string out = CaptureDebugOutput([] { DecodeFrame(LzwEncode({1, 2, 3, 0}, 2), 2, 2, 2, false, 2); });
  EXPECT_NE(out.find("mainOutputLoopTime = "), std::string::npos) << out;
  EXPECT_NE(out.find("endOfRowTime = "), std::string::npos) << out;
}

}  // namespace
}  // namespace gif_fixture
