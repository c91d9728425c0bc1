// The image data decoder over zlib streams written out by hand (stored
// blocks, so every inflated byte shows in the test): pixels, data split
// across chunks, and the failures of short, damaged and oversized data.
#include "draw/codecs/png_idat_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/largest_allocation.h"

namespace {
using Bytes = std::vector<uInt8>;

// A 2 x 2 8-bit grey image: rows 00 FF and 80 40, filter None, in one
// stored block (length 6, its complement F9 FF) after the zlib header
// 78 01, then the Adler-32 of the six bytes: a runs 1, 1, 256, 256, 384,
// 448 (0x1C0) and b, the sum of a after each byte, 1, 2, 258, 514, 898,
// 1346 (0x542).
const Bytes kGrey2x2Stream = {0x78, 0x01, 0x01, 0x06, 0x00, 0xF9, 0xFF, 0x00, 0x00,
                              0xFF, 0x00, 0x80, 0x40, 0x05, 0x42, 0x01, 0xC0};
const Bytes kGrey2x2Pixels = {0x00, 0xFF, 0x80, 0x40};

MgErr Decode(const std::vector<Bytes> &chunks, Bytes *pixels, uInt32 width = 2, uInt32 height = 2) {
  PngIdatDecoder decoder;
  if (MgErr err = decoder.Start(width, height, 8, 0, false)) return err;
  for (const Bytes &chunk : chunks)
    if (MgErr err = decoder.Feed(chunk.data(), chunk.size())) return err;
  pixels->assign(size_t{width} * height, 0xEE);
  return decoder.Finish(pixels->data(), width);
}

TEST(PngIdatDecoder, StoredBlockGivesItsPixels) {
  Bytes pixels;
  ASSERT_EQ(Decode({kGrey2x2Stream}, &pixels), kErrNone);
  EXPECT_EQ(pixels, kGrey2x2Pixels);
}

TEST(PngIdatDecoder, DataSplitAtAnyByteAcrossChunks) {
  for (size_t split = 0; split <= kGrey2x2Stream.size(); split++) {
    Bytes first(kGrey2x2Stream.begin(), kGrey2x2Stream.begin() + split);
    Bytes second(kGrey2x2Stream.begin() + split, kGrey2x2Stream.end());
    Bytes pixels;
    ASSERT_EQ(Decode({first, second}, &pixels), kErrNone) << split;
    EXPECT_EQ(pixels, kGrey2x2Pixels) << split;
  }
}

TEST(PngIdatDecoder, BadDataTable) {
  struct BadCase {
    const char *what;
    std::vector<Bytes> chunks;
    MgErr err;
  } cases[] = {
      {"no data at all", {}, kErrBadData},
      {"stream cut inside the block", {Bytes(kGrey2x2Stream.begin(), kGrey2x2Stream.begin() + 11)}, kErrBadData},
      {"stream cut after the header", {{0x78, 0x01}}, kErrBadData},
      {"bad zlib header check", {{0x78, 0x02, 0x01, 0x06, 0x00, 0xF9, 0xFF}}, kErrBadData},
      {"reserved block type", {{0x78, 0x01, 0x07, 0x00}}, kErrBadData},
      {"stored length and complement disagree", {{0x78, 0x01, 0x01, 0x06, 0x00, 0xF9, 0xFE}}, kErrBadData},
      // The same block with the second row's filter byte 5.
      {"unknown row filter",
       {{0x78, 0x01, 0x01, 0x06, 0x00, 0xF9, 0xFF, 0x00, 0x00, 0xFF, 0x05, 0x80, 0x40}},
       kErrBadData},
  };
  for (const BadCase &c : cases) {
    Bytes pixels;
    EXPECT_EQ(Decode(c.chunks, &pixels), c.err) << c.what;
  }
}

// A row's filter type is checked by Feed once the row is complete, so a
// damaged row is reported with the chunk that completes it, and a row the
// data never completes counts only as missing data.
TEST(PngIdatDecoder, FeedChecksEachRowsFilterOnceTheRowIsComplete) {
  // The stored block of kGrey2x2Stream with the second row's filter byte 5:
  // row 1 is stream bytes 7 to 9, row 2 bytes 10 to 12.
  const Bytes damaged = {0x78, 0x01, 0x01, 0x06, 0x00, 0xF9, 0xFF, 0x00, 0x00, 0xFF, 0x05, 0x80, 0x40};
  PngIdatDecoder decoder;
  ASSERT_EQ(decoder.Start(2, 2, 8, 0, false), kErrNone);
  EXPECT_EQ(decoder.Feed(damaged.data(), 10), kErrNone) << "row 1 is sound";
  EXPECT_EQ(decoder.Feed(damaged.data() + 10, 2), kErrNone) << "row 2 is not complete yet";
  EXPECT_EQ(decoder.Feed(damaged.data() + 12, 1), kErrBadData) << "row 2 completes with filter 5";

  PngIdatDecoder cut;
  ASSERT_EQ(cut.Start(2, 2, 8, 0, false), kErrNone);
  EXPECT_EQ(cut.Feed(damaged.data(), 12), kErrNone);
  Bytes pixels(4, 0xEE);
  EXPECT_EQ(cut.Finish(pixels.data(), 2), kErrBadData) << "the data ended inside row 2";
}

TEST(PngIdatDecoder, BytesAfterTheImageAreIgnored) {
  Bytes longer = kGrey2x2Stream;
  longer.insert(longer.end(), {1, 2, 3});
  Bytes pixels;
  ASSERT_EQ(Decode({longer, {9, 9}}, &pixels), kErrNone);
  EXPECT_EQ(pixels, kGrey2x2Pixels);
}

TEST(PngIdatDecoder, ImagesPastTheLimitAreRefused) {
  struct SizeCase {
    uInt32 width, height;
    uInt8 bitDepth, colourType;
    MgErr err;
  } cases[] = {
      // Rows of 8192 grey bytes and a filter byte: 16382 of them fit in
      // 128 MB (134217726 bytes), 16383 do not.
      {8192, 16382, 8, 0, kErrNone}, {8192, 16383, 8, 0, kErrArg},
      {20000, 20000, 8, 6, kErrArg}, {0x7FFFFFFF, 0x7FFFFFFF, 16, 6, kErrArg},
      {0, 5, 8, 0, kErrArg},         {5, 0, 8, 0, kErrArg},
  };
  for (const SizeCase &c : cases) {
    PngIdatDecoder decoder;
    EXPECT_EQ(decoder.Start(c.width, c.height, c.bitDepth, c.colourType, false), c.err) << c.width << "x" << c.height;
  }
}

TEST(PngIdatDecoder, LargeHeaderWithLittleDataAllocatesLittle) {
  if (!largest_allocation::Watched()) GTEST_SKIP() << "no allocation hooks in this build";
  // A 64 MB image whose data is the 2 x 2 stream.
  PngIdatDecoder decoder;
  largest_allocation::Start();
  ASSERT_EQ(decoder.Start(8192, 8190, 8, 0, false), kErrNone);
  ASSERT_EQ(decoder.Feed(kGrey2x2Stream.data(), kGrey2x2Stream.size()), kErrNone);
  Bytes none;
  EXPECT_EQ(decoder.Finish(none.data(), 0), kErrBadData);
  EXPECT_LE(largest_allocation::Stop(), size_t{64 * 1024});
}
}  // namespace
