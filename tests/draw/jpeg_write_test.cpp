// Writing the engine's pixels as JPEG files: every depth's row layout and
// colour rule, read back by libjpeg itself, and the refusals.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/draw/jpeg_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/leak_check.h"

namespace jpeg_write_cases {
using namespace jpeg_fixture;

// The test image is 33 x 32 pixels in four flat quadrants split at x = 16
// and y = 16, so every 8 x 8 block but those on the splits is one colour
// and decodes at quality 100 to within a few levels of it. Its width is
// odd, so the rows of depths 1, 4 and 8 end in padding, which the builders
// below fill with a colour that must never show.
constexpr int kWidth = 33, kHeight = 32;
enum Quadrant { kTopLeft, kTopRight, kBottomLeft, kBottomRight, kPadding };
Quadrant QuadrantOf(int x, int y) { return Quadrant((y >= 16) * 2 + (x >= 16)); }

struct Rgb {
  int r, g, b;
};
constexpr Rgb kQuadrantColours[4] = {{200, 30, 40}, {20, 180, 60}, {40, 60, 220}, {230, 220, 20}};
constexpr DColor kPaddingColour = 0x0000FF00;
DColor AsDColor(Rgb c) { return DColor(c.r) << 16 | DColor(c.g) << 8 | DColor(c.b); }

// Pixels at depth 8: quadrants through indices 10, 20, 30, 200; padding
// bytes index 255.
Bytes Depth8(std::vector<DColor> *table) {
  const uint8_t index[5] = {10, 20, 30, 200, 255};
  table->assign(256, 0);
  for (int q = 0; q < 4; ++q) (*table)[index[q]] = AsDColor(kQuadrantColours[q]);
  (*table)[255] = kPaddingColour;
  const int stride = kWidth + 1;
  Bytes pixels(size_t(stride) * kHeight, 255);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels[size_t(y * stride + x)] = index[QuadrantOf(x, y)];
  return pixels;
}

// Pixels at depth 4: quadrants through indices 1, 2, 3, 14, high nibble
// first; padding nibbles index 15.
Bytes Depth4(std::vector<DColor> *table) {
  const uint8_t index[5] = {1, 2, 3, 14, 15};
  table->assign(16, 0);
  for (int q = 0; q < 4; ++q) (*table)[index[q]] = AsDColor(kQuadrantColours[q]);
  (*table)[15] = kPaddingColour;
  const int stride = (kWidth + 3) / 4 * 2;  // 18 bytes for 17 used
  Bytes pixels(size_t(stride) * kHeight, 0xFF);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t &byte = pixels[size_t(y * stride + x / 2)];
      const int shift = x % 2 ? 0 : 4;
      byte = uint8_t((byte & ~(0xF << shift)) | index[QuadrantOf(x, y)] << shift);
    }
  return pixels;
}

// Pixels at depth 1: the top-left and bottom-right quadrants set, the
// other two clear, leftmost pixel in the high bit; padding bits set.
Bytes Depth1() {
  const int stride = (kWidth + 15) / 16 * 2;  // 6 bytes for 5 used
  Bytes pixels(size_t(stride) * kHeight, 0xFF);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Quadrant q = QuadrantOf(x, y);
      if (q == kTopRight || q == kBottomLeft) pixels[size_t(y * stride + x / 8)] &= uint8_t(~(0x80 >> (x % 8)));
    }
  return pixels;
}

// Pixels at depth 24 (R, G, B) or 32 (A, R, G, B with an alpha that
// varies and must not matter).
Bytes Direct(int depth) {
  const int size = depth / 8;
  Bytes pixels;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Rgb c = kQuadrantColours[QuadrantOf(x, y)];
      if (size == 4) pixels.push_back(uint8_t(x * 7 + y));
      pixels.insert(pixels.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)});
    }
  return pixels;
}

// The colour each quadrant must show at the depth.
Rgb Expected(int depth, Quadrant q) {
  if (depth != 1) return kQuadrantColours[q];
  return q == kTopLeft || q == kBottomRight ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
}

struct DepthCase {
  int depth;
  Bytes pixels;
  std::vector<DColor> table;
};
std::vector<DepthCase> DepthCases() {
  std::vector<DepthCase> cases;
  DepthCase c1{1, Depth1(), {0x00FF0000, 0x000000FF}};  // a table that must be ignored
  DepthCase c4{4, {}, {}};
  c4.pixels = Depth4(&c4.table);
  DepthCase c8{8, {}, {}};
  c8.pixels = Depth8(&c8.table);
  cases.push_back(c1);
  cases.push_back(c4);
  cases.push_back(c8);
  cases.push_back({24, Direct(24), {}});
  cases.push_back({32, Direct(32), {}});
  return cases;
}

using JPEGWriteTest = JPEGTest;

TEST_F(JPEGWriteTest, EachDepthWritesItsColoursAsLibjpegReadsThem) {
  for (const DepthCase &c : DepthCases()) {
    SCOPED_TRACE("depth " + std::to_string(c.depth));
    const std::string file = File("depth" + std::to_string(c.depth) + ".jpg");
    const OwnedPath path(file);
    ASSERT_EQ(ZRImageDataToJPEG(path, 100, kWidth, kHeight, c.depth, c.pixels.data(),
                                c.table.empty() ? nullptr : c.table.data()),
              1);
    const Decoded decoded = OracleDecode(ReadBytes(file), false);
    ASSERT_TRUE(decoded.ok);
    ASSERT_EQ(decoded.width, kWidth);
    ASSERT_EQ(decoded.height, kHeight);
    // Pixels near the splits share blocks (and upsampled chroma) with the
    // neighbouring quadrant; the others are compared.
    int compared = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if ((x >= 12 && x < 20) || (y >= 12 && y < 20)) continue;
        const Rgb want = Expected(c.depth, QuadrantOf(x, y));
        const uint8_t *got = &decoded.rows[size_t(y * kWidth + x) * 3];
        ASSERT_LE(std::abs(got[0] - want.r) + std::abs(got[1] - want.g) + std::abs(got[2] - want.b), 6)
            << "pixel " << x << "," << y << " is " << int(got[0]) << "," << int(got[1]) << "," << int(got[2]);
        ++compared;
      }
    EXPECT_EQ(compared, (kWidth - 8) * (kHeight - 8));
  }
}

TEST_F(JPEGWriteTest, RefusedImagesWriteNoFileAndAnswerZero) {
  const Bytes pixels(64, 0);
  std::vector<DColor> table(256, 0);
  struct Case {
    const char *what;
    int32 width, height, depth;
    const uInt8 *pixels;
    const DColor *table;
  } cases[] = {
      // A null table at the index depths was read through; it is refused.
      {"depth 8 without a colour table", 4, 4, 8, pixels.data(), nullptr},
      {"depth 4 without a colour table", 4, 4, 4, pixels.data(), nullptr},
      {"depth 2", 4, 4, 2, pixels.data(), table.data()},
      {"depth 16", 4, 4, 16, pixels.data(), table.data()},
      {"depth 48", 4, 4, 48, pixels.data(), table.data()},
      {"no pixels", 4, 4, 24, nullptr, nullptr},
      {"width 0", 0, 4, 24, pixels.data(), nullptr},
      {"height 0", 4, 0, 8, pixels.data(), table.data()},
      {"negative width", -4, 4, 1, pixels.data(), nullptr},
      // 16384 x 5462 x 3 is just over the 2^28 bytes an image may take.
      {"too large", 16384, 5462, 8, pixels.data(), table.data()},
      {"far too large", 65535, 65535, 32, pixels.data(), nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = File(std::string(c.what) + ".jpg");
    const OwnedPath path(file);
    EXPECT_EQ(ZRImageDataToJPEG(path, 75, c.width, c.height, c.depth, c.pixels, c.table), 0);
    EXPECT_FALSE(Exists(file));
  }
}

TEST_F(JPEGWriteTest, AnUnsupportedDepthIsNamedInTheLog) {
  const Bytes pixels(64, 0);
  const OwnedPath path(File("two.jpg"));
  const std::string log =
      CaptureDebugOutput([&] { EXPECT_EQ(ZRImageDataToJPEG(path, 75, 4, 4, 2, pixels.data(), nullptr), 0); });
  EXPECT_NE(log.find("unsupported image depth 2\n"), std::string::npos) << log;
}

TEST_F(JPEGWriteTest, AFileThatCannotBeOpenedOrNoFileNameAnswersZero) {
  const Bytes pixels(4 * 4 * 3, 128);
  const OwnedPath missingFolder(File("no such folder/a.jpg"));
  const std::string log =
      CaptureDebugOutput([&] { EXPECT_EQ(ZRImageDataToJPEG(missingFolder, 75, 4, 4, 24, pixels.data(), nullptr), 0); });
  EXPECT_NE(log.find("write_JPEG_file can't open"), std::string::npos) << log;
  const OwnedPath folder(folder_);
  EXPECT_EQ(ZRImageDataToJPEG(folder, 75, 4, 4, 24, pixels.data(), nullptr), 0);
  Path empty = FEmptyPath(nullptr);
  EXPECT_EQ(ZRImageDataToJPEG(empty, 75, 4, 4, 24, pixels.data(), nullptr), 0);
  FDestroyPath(&empty);
}

TEST_F(JPEGWriteTest, AWidthLibjpegRefusesAnswersZeroAndLeaksNothing) {
  // libjpeg writes at most 65500 pixels a line: its refusal comes back as 0,
  // its message goes to the log, and what it had made is released.
  const Bytes pixels(size_t(65501) * 3, 0);
  const OwnedPath path(File("wide.jpg"));
  const std::string log =
      CaptureDebugOutput([&] { EXPECT_EQ(ZRImageDataToJPEG(path, 75, 65501, 1, 24, pixels.data(), nullptr), 0); });
  EXPECT_NE(log.find("Maximum supported image dimension is 65500 pixels"), std::string::npos) << log;
  ExpectNoLeak("a refused width", [&] { (void)ZRImageDataToJPEG(path, 75, 65501, 1, 24, pixels.data(), nullptr); });
}

TEST_F(JPEGWriteTest, ATemporaryBufferThatCannotBeMadeAnswersZeroAndLeaksNothing) {
  std::vector<DColor> table;
  const Bytes pixels = Depth8(&table);
  const OwnedPath path(File("swept.jpg"));
  const int faults = SweepAllocationFaults("depth 8 export", [&](FaultRun &run) {
    const int32 written =
        run([&] { return ZRImageDataToJPEG(path, 75, kWidth, kHeight, 8, pixels.data(), table.data()); });
    EXPECT_EQ(written, run.Fired() ? 0 : 1);
  });
  EXPECT_GE(faults, 1);
}

}  // namespace jpeg_write_cases
