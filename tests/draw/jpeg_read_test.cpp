// Reading JPEG files into the engine's pixels, checked against libjpeg
// decoding the same file directly: 24-bit rows, and quantised 8-bit rows
// with the colours libjpeg chose.
#include <string>
#include <vector>

#include "tests/draw/jpeg_fixture.h"

namespace jpeg_read_cases {
using namespace jpeg_fixture;

// A 17 x 13 picture with gradients and edges, so that decoding and colour
// choice have work to do; the odd width shows the row padding.
constexpr int kWidth = 17, kHeight = 13;
Bytes Picture() {
  Bytes rgb;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      rgb.insert(rgb.end(), {uint8_t(x * 15), uint8_t(y * 19), uint8_t(x < 8 ? 240 : 10 + x * y)});
  return rgb;
}

// The stream as the engine wrote it, or as the oracle writes it with the
// options.
struct Source {
  const char *what;
  bool engineWritten;
  EncodeOptions options;
};
const Source kSources[] = {
    {"written by the engine", true, {}},
    {"baseline", false, {75, false, false, false}},
    {"progressive", false, {80, true, false, false}},
    {"arithmetic coding", false, {85, false, true, false}},
    {"progressive arithmetic coding", false, {85, true, true, false}},
    {"one grey component", false, {90, false, false, true}},
};

class JPEGReadTest : public JPEGTest {
 protected:
  // The source's file; its bytes in *stream.
  std::string Write(const Source &source, Bytes *stream) {
    const std::string file = File(std::string(source.what) + ".jpg");
    const Bytes rgb = Picture();
    if (source.engineWritten) {
      const OwnedPath path(file);
      EXPECT_EQ(ZRImageDataToJPEG(path, 90, kWidth, kHeight, 24, rgb.data(), nullptr), 1);
      *stream = ReadBytes(file);
    } else {
      *stream = OracleEncode(rgb, kWidth, kHeight, source.options);
      WriteBytes(file, *stream);
    }
    EXPECT_FALSE(stream->empty());
    return file;
  }
};

// Rows of rowBytes at stride in pixels equal the oracle's rows, and every
// byte the read should not write is untouched.
void ExpectRows(const EngineRead &read, const Bytes &oracle, size_t rowBytes) {
  ASSERT_EQ(oracle.size(), rowBytes * kHeight);
  for (size_t y = 0; y < size_t(kHeight); ++y) {
    for (size_t i = 0; i < read.stride; ++i) {
      const uint8_t got = read.pixels[y * read.stride + i];
      if (i < rowBytes)
        ASSERT_EQ(got, oracle[y * rowBytes + i]) << "row " << y << " byte " << i;
      else
        ASSERT_EQ(got, kUntouched) << "padding of row " << y;
    }
  }
  for (size_t i = read.stride * kHeight; i < read.pixels.size(); ++i) ASSERT_EQ(read.pixels[i], kUntouched);
}

TEST_F(JPEGReadTest, TwentyFourBitReadsGiveLibjpegsRowsAndIgnorePadRows) {
  for (const Source &source : kSources) {
    for (bool padRows : {false, true}) {
      SCOPED_TRACE(std::string(source.what) + (padRows ? ", padRows" : ""));
      Bytes stream;
      const OwnedPath path(Write(source, &stream));
      const EngineRead read = ReadWithEngine(path, false, padRows);
      ASSERT_EQ(read.result, 1);
      EXPECT_EQ(read.width, kWidth);
      EXPECT_EQ(read.height, kHeight);
      EXPECT_EQ(read.stride, size_t(kWidth) * 3);
      const Decoded oracle = OracleDecode(stream, false);
      ASSERT_TRUE(oracle.ok);
      ExpectRows(read, oracle.rows, size_t(kWidth) * 3);
      for (DColor c : read.colours) ASSERT_EQ(c, kUntouchedColour);
    }
  }
}

TEST_F(JPEGReadTest, EightBitReadsGiveLibjpegsIndicesAndColours) {
  for (const Source &source : kSources) {
    for (bool padRows : {false, true}) {
      SCOPED_TRACE(std::string(source.what) + (padRows ? ", padRows" : ""));
      Bytes stream;
      const OwnedPath path(Write(source, &stream));
      const EngineRead read = ReadWithEngine(path, true, padRows);
      ASSERT_EQ(read.result, 1);
      // An odd width gives rows of width + 1 bytes with padRows.
      EXPECT_EQ(read.stride, padRows ? size_t(kWidth + 1) : size_t(kWidth));
      const Decoded oracle = OracleDecode(stream, true);
      ASSERT_TRUE(oracle.ok);
      ExpectRows(read, oracle.rows, size_t(kWidth));
      ASSERT_GT(oracle.colours.size(), 1u);
      ASSERT_LE(oracle.colours.size(), 256u);
      for (size_t i = 0; i < read.colours.size(); ++i)
        ASSERT_EQ(read.colours[i], i < oracle.colours.size() ? oracle.colours[i] : kUntouchedColour) << "colour " << i;
    }
  }
}

TEST_F(JPEGReadTest, PreflightReportsTheSizeAndWritesNothingElse) {
  Bytes stream;
  const OwnedPath path(Write(kSources[2], &stream));
  int32 width = -1, height = -1;
  EXPECT_EQ(JPEGToZRImageDataPreflight(path, &width, &height), 1);
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kHeight);
}

TEST_F(JPEGReadTest, MissingFilesAndOutputsAnswerZero) {
  Bytes stream;
  const OwnedPath good(Write(kSources[1], &stream));
  const OwnedPath missing(File("missing.jpg"));
  Path empty = FEmptyPath(nullptr);
  int32 width = -1, height = -1;
  Bytes pixels(size_t(kWidth) * 3 * kHeight);
  std::vector<DColor> colours(256);
  EXPECT_EQ(JPEGToZRImageDataPreflight(missing, &width, &height), 0);
  EXPECT_EQ(JPEGToZRImageData(missing, &width, &height, pixels.data(), colours.data(), 0, 0), 0);
  EXPECT_EQ(JPEGToZRImageDataPreflight(empty, &width, &height), 0);
  EXPECT_EQ(width, -1);
  EXPECT_EQ(height, -1);
  EXPECT_EQ(JPEGToZRImageDataPreflight(good, nullptr, &height), 0);
  EXPECT_EQ(JPEGToZRImageData(good, &width, &height, nullptr, colours.data(), 0, 0), 0);
  EXPECT_EQ(JPEGToZRImageData(good, &width, &height, pixels.data(), nullptr, 1, 1), 0);
  FDestroyPath(&empty);
}

}  // namespace jpeg_read_cases
