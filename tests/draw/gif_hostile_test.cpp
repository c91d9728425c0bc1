// Malformed GIF files: each ends with its error or with the frames read so
// far, never writes outside a frame buffer and never allocates more than
// the file justifies.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/draw/gif_fixture.h"

namespace gif_fixture {
namespace {

using gif_writer::Block;
using gif_writer::File;

// The hand-written 2 x 2 file of four colours (see gif_golden_test.cpp):
// header 0-5, screen 6-12, global table 13-24, image descriptor 25-34,
// code size 35, sub-block 36-39, terminator 40, trailer 41.
const Bytes kSmall = {'G',  'I',  'F',  '8',  '9',  'a',  0x02, 0x00, 0x02, 0x00, 0x81, 0x00, 0x00, 0x00,
                      0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x2C, 0x00, 0x00,
                      0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02, 0x03, 0x44, 0x34, 0x05, 0x00, 0x3B};

TEST_F(GIFTest, BadSignaturesAndVersionsFailWithOneBeforeAnySinkCall) {
  for (const char *head : {"GIF88a", "GIF89b", "GIF90a", "gif89a", "GIX89a", "GIF87", "GIF", "", "\x89PNG\r\n"}) {
    SCOPED_TRACE(head);
    Bytes bytes(head, head + std::strlen(head));
    if (bytes.size() == 6) bytes.insert(bytes.end(), kSmall.begin() + 6, kSmall.end());
    Parsed parsed;
    Parse(bytes, &parsed);
    EXPECT_EQ(parsed.result, kErrArg);
    EXPECT_TRUE(parsed.sink.calls.empty());
  }
}

// The small file cut at every length.
TEST_F(GIFTest, TruncatedFilesEndWithTheErrorOfTheirBlock) {
  ASSERT_EQ(kSmall.size(), 42u);
  for (size_t length = 0; length <= kSmall.size(); ++length) {
    SCOPED_TRACE(length);
    MgErr expected;
    if (length < 6)
      expected = kErrArg;  // no signature
    else if (length < 13)
      expected = kErrEOF;  // the screen cut
    else if (length < 25)
      expected = kErrArg;  // the global table cut
    else if (length == 25)
      expected = kErrArg;  // neither a block nor the trailer
    else if (length < 40)
      expected = kErrEOF;  // the frame cut before its first sub-block ends
    else
      expected = kErrNone;  // a complete frame, with or without terminator and trailer
    Parsed parsed;
    Parse(Bytes(kSmall.begin(), kSmall.begin() + long(length)), &parsed);
    EXPECT_EQ(parsed.result, expected);
    if (length >= 40) {
      ASSERT_EQ(parsed.sink.frames.size(), 1u);
      EXPECT_EQ(parsed.sink.frames[0], (Bytes{0, 1, 2, 3}));
    }
  }
}

File Small(std::vector<Block> blocks) {
  File file = gif_writer::OneFrame(4, 4, 2, Bytes(16, 1));
  file.blocks.insert(file.blocks.end(), blocks.begin(), blocks.end());
  return file;
}

Block Raw(Bytes bytes) {
  Block block;
  block.kind = Block::kRaw;
  block.data = std::move(bytes);
  return block;
}

// An image of width x height with code size m and the data given.
Block Image(uint16_t width, uint16_t height, uint8_t m, Bytes data) {
  Bytes bytes = {0x2C, 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8), 0, m};
  bytes.insert(bytes.end(), data.begin(), data.end());
  return Raw(bytes);
}

TEST_F(GIFTest, HostileBlocksAfterACompleteFrameKeepTheFrame) {
  struct {
    const char *name;
    Bytes tail;
  } const cases[] = {
      {"sub-block longer than the file", {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 200, 1, 2, 3}},
      {"descriptor cut", {0x2C, 0, 0, 0}},
      {"local table cut", {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0x87, 1, 2, 3}},
      {"comment whose sub-block passes the end", {0x21, 0xFE, 0x40, 'x', 'y'}},
      {"application cut in its identifier", {0x21, 0xFF, 0x0B, 'N', 'E'}},
      {"plain text cut", {0x21, 0x01, 0x0C, 0, 0, 0}},
      {"graphic control without image", {0x21, 0xF9, 0x04, 0, 0, 0, 0, 0}},
      {"unknown label", {0x21, 0x77, 0x01, 0x00, 0x00}},
      {"garbage", {0xFF, 0xFF, 0xFF}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    File file = Small({Raw(c.tail)});
    file.trailer = false;
    Parsed parsed;
    Parse(gif_writer::WriteFile(file), &parsed);
    EXPECT_EQ(parsed.result, kErrNone);
    ASSERT_GE(parsed.sink.frames.size(), 1u);
    EXPECT_EQ(parsed.sink.frames[0], Bytes(16, 1));
    EXPECT_EQ(parsed.sink.calls.back(), "11 end");
  }
}

// The same broken blocks with no frame before them are the parse's error.
TEST_F(GIFTest, HostileBlocksWithoutAFrameAreTheParsesError) {
  struct {
    const char *name;
    Bytes tail;
    MgErr result;
  } const cases[] = {
      {"sub-block longer than the file", {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 200, 1, 2, 3}, kErrEOF},
      {"no sub-block at all", {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2}, kErrEOF},
      {"comment whose sub-block passes the end", {0x21, 0xFE, 0x40, 'x', 'y'}, kErrEOF},
      {"unknown label", {0x21, 0x77, 0x01, 0x00, 0x00}, kErrArg},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    File file = Small({});
    file.blocks = {Raw(c.tail)};
    file.trailer = false;
    Parsed parsed;
    Parse(gif_writer::WriteFile(file), &parsed);
    EXPECT_EQ(parsed.result, c.result);
  }
}

// Minimum code sizes 2 to 11 decode; 12 and beyond are refused at the
// decoder's set-up with 42 (their first free code would lie beyond the
// table), while the reader goes on.
TEST_F(GIFTest, CodeSizesUpToTwelve) {
  for (int m : {0, 1, 2, 8, 9, 11, 12, 13, 255}) {
    SCOPED_TRACE(m);
    // Any data: a clear code and an end code at m + 1 bits, or bytes.
    Bytes data = m <= 11 ? gif_writer::SubBlocks(gif_writer::LzwEncode({}, std::max(m, 2))) : Bytes{2, 0xFF, 0xFF, 0};
    File file = Small({});
    file.blocks = {Image(4, 4, uint8_t(m), data)};
    Parsed parsed;
    Parse(gif_writer::WriteFile(file), &parsed);
    ASSERT_EQ(parsed.sink.frameResults.size(), 1u);
    EXPECT_EQ(parsed.sink.frameResults[0], m >= 12 ? kErrGeneric : kErrNone);
    EXPECT_EQ(parsed.result, kErrNone);
  }
}

TEST_F(GIFTest, CodesBeyondTheTableKeepWhatWasDecoded) {
  // m = 2, 3-bit codes: clear (4), 3, then 7 while the next free code is
  // 6. Least significant bit first: 001 110 11 -> 0xDC, then 1 ...
  Parsed parsed;
  File file = Small({});
  file.blocks = {Image(4, 1, 2, {2, 0xDC, 0xFF, 0})};
  Parse(gif_writer::WriteFile(file), &parsed);
  EXPECT_EQ(parsed.result, kErrNone);
  ASSERT_EQ(parsed.sink.frames.size(), 1u);
  EXPECT_EQ(parsed.sink.frames[0], (Bytes{3, 0, 0, 0}));
}

// A frame of 65535 x 65535 declares 4 Gi pixels: its buffer size is
// refused rather than wrapped, and the file still parses. (The file's
// table has 2 bits: rows are 2 bits a pixel, padded.)
TEST_F(GIFTest, HugeFramesAreRefusedBeforeAnyBufferIsMade) {
  for (auto [width, height] : {std::pair<uint16_t, uint16_t>{65535, 65535}, {65535, 8193}, {16384, 65535}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    File file = Small({});
    file.blocks = {Image(width, height, 2, gif_writer::SubBlocks(gif_writer::LzwEncode(Bytes(100, 1), 2)))};
    Parsed parsed;
    Parse(gif_writer::WriteFile(file), &parsed);
    EXPECT_EQ(parsed.result, kErrNone);
    ASSERT_EQ(parsed.sink.frameResults.size(), 1u);
    EXPECT_EQ(parsed.sink.frameResults[0], kErrArg);
  }
  uInt32 size = 0;
  EXPECT_EQ(GIFFrameBufferSize(65535, 65535, 1, &size),
            kErrArg);  // 512 MiB even at 1 bit a pixel
  EXPECT_EQ(GIFFrameBufferSize(65535, 16384, 1, &size),
            kErrNone);  // 8192 bytes a row: 128 MiB
  EXPECT_EQ(size, 8192u * 16384u);
}

// A data sub-block may say 255 while the frame is already full: the
// surplus is dropped and the buffer's neighbours are untouched (the
// decoder tests check the guard); zero-sized frames take nothing.
TEST_F(GIFTest, ZeroSizedFramesTakeNoPixels) {
  for (auto [width, height] : {std::pair<uint16_t, uint16_t>{0, 0}, {0, 5}, {5, 0}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    File file = Small({});
    file.blocks = {Image(width, height, 2, gif_writer::SubBlocks(gif_writer::LzwEncode(Bytes(50, 2), 2)))};
    Parsed parsed;
    Parse(gif_writer::WriteFile(file), &parsed);
    EXPECT_EQ(parsed.result, kErrNone);
    ASSERT_EQ(parsed.sink.frames.size(), 1u);
    EXPECT_TRUE(parsed.sink.frames[0].empty());
  }
}

}  // namespace
}  // namespace gif_fixture
