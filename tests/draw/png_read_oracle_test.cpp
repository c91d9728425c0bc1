// Pictures of every colour type and bit depth, interlaced and not, written
// by libpng with all five filters allowed: the engine reads each to what
// libpng decodes, put in the engine's form by the per-pixel oracle below.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/codecs/png_codec.h"
#include "tests/draw/png_fixture.h"
#include "tests/draw/png_libpng_oracle.h"

namespace {
using namespace png_fixture;
using png_oracle::LibpngSamples;

// The engine pixels of what libpng decoded: grey and index samples packed
// at the engine depth (2 bits widen to 4, 16 bits give their high byte,
// which libpng already took), rows made even when padded; RGB as is;
// grey+alpha as A, grey, grey, grey; RGBA as A, R, G, B.
Bytes EngineOracle(const LibpngSamples &s, int colourType, int bitDepth, bool padRows, int32 *stride) {
  const int depth = colourType == 2                        ? 24
                    : (colourType == 4 || colourType == 6) ? 32
                    : bitDepth == 2                        ? 4
                    : bitDepth == 16                       ? 8
                                                           : bitDepth;
  if (depth >= 24) {
    *stride = int32(s.width) * depth / 8;
  } else {
    *stride = int32((s.width * depth + 7) / 8);
    if (padRows && *stride % 2) ++*stride;
  }
  Bytes out(size_t(*stride) * s.height, 0);
  for (uint32_t y = 0; y < s.height; y++) {
    uInt8 *row = out.data() + size_t(y) * *stride;
    for (uint32_t x = 0; x < s.width; x++) {
      const uInt8 *in = s.samples.data() + (size_t(y) * s.width + x) * s.channels;
      switch (colourType) {
        case 0:
        case 3:
          if (depth == 8)
            row[x] = in[0];
          else
            row[x * depth / 8] |= uInt8(in[0] << (8 - depth - x * depth % 8));
          break;
        case 2:
          for (int k = 0; k < 3; k++) row[x * 3 + k] = in[k];
          break;
        case 4:
          row[x * 4] = in[1];
          for (int k = 1; k < 4; k++) row[x * 4 + k] = in[0];
          break;
        case 6:
          row[x * 4] = in[3];
          for (int k = 0; k < 3; k++) row[x * 4 + 1 + k] = in[k];
          break;
      }
    }
  }
  return out;
}

// The engine's pixels with the bytes past each row's pixels cleared, as
// the oracle leaves them.
Bytes WithoutPadding(Bytes pixels, int32 stride, uint32_t width, int depth) {
  const size_t used = (size_t(width) * depth + 7) / 8;
  for (size_t y = 0; y * stride < pixels.size(); y++)
    for (size_t i = used; i < size_t(stride); i++) pixels[y * stride + i] = 0;
  return pixels;
}

struct Format {
  int colourType, bitDepth;
};

TEST_F(PngTest, EveryFormatReadsAsLibpngDecodesIt) {
  const Format formats[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                            {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
  // Odd sizes leave partly used bytes and passes of different widths;
  // 1 x 1 leaves six of the seven passes empty.
  const std::pair<uint32_t, uint32_t> sizes[] = {{13, 7}, {1, 1}, {33, 17}};
  uint32_t seed = 1;
  for (const Format &f : formats)
    for (bool interlaced : {false, true})
      for (const auto &[width, height] : sizes)
        for (bool padRows : {false, true}) {
          const std::string what = "type " + std::to_string(f.colourType) + " depth " + std::to_string(f.bitDepth) +
                                   (interlaced ? " interlaced " : " ") + std::to_string(width) + "x" +
                                   std::to_string(height) + (padRows ? " padded" : "");
          const png_oracle::PngPicture picture =
              png_oracle::RandomPicture(width, height, f.bitDepth, f.colourType, interlaced, seed++);
          const Bytes png = png_oracle::WriteWithLibpng(picture);
          LibpngSamples samples;
          ASSERT_TRUE(png_oracle::ReadWithLibpng(png, &samples)) << what;
          int32 oracleStride = 0;
          const Bytes expected = EngineOracle(samples, f.colourType, f.bitDepth, padRows, &oracleStride);

          int32 w = 0, h = 0, rowBytes = 0, count = 0;
          int16 depth = 0;
          ASSERT_EQ(
              PNGMemToZRImageDataPreflight(png.data(), int32(png.size()), &w, &h, &depth, &rowBytes, &count, padRows),
              kErrNone)
              << what;
          ASSERT_EQ(rowBytes, oracleStride) << what;
          Bytes pixels(size_t(rowBytes) * h, 0xEE);
          std::vector<DColor> colours(depth <= 8 ? 1u << depth : 0, 0xDEAD);
          ASSERT_EQ(PNGMemToZRImageData(png.data(), int32(png.size()), &w, &h, &depth, &rowBytes, pixels.data(),
                                        colours.empty() ? nullptr : colours.data(), &count, padRows),
                    kErrNone)
              << what;
          EXPECT_EQ(uint32_t(w), width) << what;
          EXPECT_EQ(uint32_t(h), height) << what;
          EXPECT_EQ(WithoutPadding(pixels, rowBytes, width, depth), expected) << what;
          if (f.colourType == 3) {
            ASSERT_EQ(count, int32(samples.palette.size())) << what;
            EXPECT_EQ(std::vector<DColor>(colours.begin(), colours.begin() + count), samples.palette) << what;
          }
        }
}
}  // namespace
