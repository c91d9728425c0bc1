// Two PNGs written out byte by byte, their image data in stored (level 0)
// deflate blocks: they read as their known pixels, and the indexed one is
// exactly what the writer makes of those pixels at level 0.
#include <gtest/gtest.h>

#include "draw/codecs/image_codecs.h"
#include "draw/codecs/png_codec.h"
#include "tests/draw/png_fixture.h"
#include "zr/memory.h"
#include "zr/path.h"

namespace {
using namespace png_fixture;

// 2 x 2 8-bit grey, rows 00 FF and 80 40 behind filter bytes 0. The zlib
// stream: header 78 01; one final stored block of 6 bytes (01, length
// 06 00, its complement F9 FF); the Adler-32 05 42 01 C0 (a runs 1, 1,
// 256, 256, 384, 448; b sums them: 1346 = 0x542).
const Bytes kGreyPng = Png({
    Ihdr(2, 2, 8, 0),
    Chunk("IDAT",
          {0x78, 0x01, 0x01, 0x06, 0x00, 0xF9, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x80, 0x40, 0x05, 0x42, 0x01, 0xC0}),
    Chunk("IEND", {}),
});

// 2 x 1 8-bit indexed, indices 0 and 1 of a palette red, blue. The zlib
// stream holds 00 00 01; Adler-32: a = 2, b = 1 + 1 + 2 = 4.
const Bytes kIndexedPng = Png({
    Ihdr(2, 1, 8, 3),
    Chunk("PLTE", {0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF}),
    Chunk("IDAT", {0x78, 0x01, 0x01, 0x03, 0x00, 0xFC, 0xFF, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00, 0x02}),
    Chunk("IEND", {}),
});

using PngGoldenTest = PngTest;

TEST_F(PngGoldenTest, TheBuilderWritesTheKnownFrame) {
  // The IEND chunk's bytes are the same in every PNG.
  const Bytes iend = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  EXPECT_EQ(Chunk("IEND", {}), iend);
  EXPECT_EQ(kGreyPng.size(), 8u + 25u + 29u + 12u);
}

TEST_F(PngGoldenTest, GreyReadsAsItsPixelsAndRamp) {
  int32 width = 0, height = 0, rowBytes = 0, count = 0;
  int16 depth = 0;
  Bytes pixels(4, 0xEE);
  std::vector<DColor> colours(256, 0xDEAD);
  ASSERT_EQ(PNGMemToZRImageData(kGreyPng.data(), int32(kGreyPng.size()), &width, &height, &depth, &rowBytes,
                                pixels.data(), colours.data(), &count, true),
            kErrNone);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 2);
  EXPECT_EQ(depth, 8);
  EXPECT_EQ(rowBytes, 2);
  EXPECT_EQ(count, 256);
  EXPECT_EQ(pixels, (Bytes{0x00, 0xFF, 0x80, 0x40}));
  EXPECT_EQ(colours[0], 0x000000u);
  EXPECT_EQ(colours[0x80], 0x808080u);
  EXPECT_EQ(colours[0xFF], 0xFFFFFFu);
}

TEST_F(PngGoldenTest, IndexedReadsAsItsPixelsAndPalette) {
  int32 width = 0, height = 0, rowBytes = 0, count = 0;
  int16 depth = 0;
  Bytes pixels(2, 0xEE);
  std::vector<DColor> colours(256, 0xDEAD);
  ASSERT_EQ(PNGMemToZRImageData(kIndexedPng.data(), int32(kIndexedPng.size()), &width, &height, &depth, &rowBytes,
                                pixels.data(), colours.data(), &count, false),
            kErrNone);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 1);
  EXPECT_EQ(depth, 8);
  EXPECT_EQ(rowBytes, 2);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(pixels, (Bytes{0, 1}));
  EXPECT_EQ(colours[0], 0xFF0000u);
  EXPECT_EQ(colours[1], 0x0000FFu);
  EXPECT_EQ(colours[2], 0xDEADu) << "only the palette's entries are written";
}

TEST_F(PngGoldenTest, WriterMakesTheIndexedFileAtLevelZero) {
  Scratch scratch;
  const std::string name = scratch.File("indexed.png");
  Path path = nullptr;
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(name.c_str()), int32(name.size()), &path), kErrNone);
  const Bytes pixels = {0, 1};
  const DColor colours[2] = {0xFF0000, 0x0000FF};
  EXPECT_EQ(ZRImageDataToPNG(path, 0, 2, 1, 8, pixels.data(), colours, 2), kErrNone);
  (void)FDisposePath(path);
  EXPECT_EQ(FileBytes(name), kIndexedPng);
}

TEST_F(PngGoldenTest, WriterMakesTheSameBytesInAHandle) {
  UHandle out = AZNewHandle(4);
  ASSERT_NE(out, nullptr);
  const Bytes pixels = {0, 1};
  const DColor colours[2] = {0xFF0000, 0x0000FF};
  int32 bytes = -1;
  ASSERT_EQ(ZRImageDataToPNGHandle(out, 0, 2, 1, 8, pixels.data(), colours, 2, &bytes), kErrNone);
  EXPECT_EQ(bytes, int32(kIndexedPng.size()));
  ASSERT_EQ(AZGetHandleSize(out), int32(kIndexedPng.size()));
  EXPECT_EQ(Bytes(*out, *out + bytes), kIndexedPng);
  (void)AZDisposeHandle(out);
}
}  // namespace
