// Damaged and hostile JPEG files: each is refused (0) or, where libjpeg
// itself reads on past the damage, read to what libjpeg gives, with no
// crash, no sanitizer report, no leak and no allocation the file does not
// justify.
#include <string>
#include <vector>

#include "tests/draw/jpeg_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/leak_check.h"

namespace jpeg_hostile_cases {
using namespace jpeg_fixture;

constexpr int kSide = 16;
// Each channel varies differently over the square. The largest gradient value is 15 * 16 = 240, so
// nothing wraps in a byte.
Bytes Square() {
  Bytes rgb;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) rgb.insert(rgb.end(), {uint8_t(x * 16), uint8_t(y * 16), uint8_t(x ^ y)});
  return rgb;
}
Bytes Encoded(const EncodeOptions &options) { return OracleEncode(Square(), kSide, kSide, options); }

// The offset of the first marker FF code, or the stream's size.
size_t MarkerAt(const Bytes &stream, uint8_t code) {
  // Compares raw bytes without walking the segments, so the first matching pair wins wherever it
  // stands. A missing marker fails the test but still returns an offset.
  for (size_t i = 0; i + 1 < stream.size(); ++i)
    if (stream[i] == 0xFF && stream[i + 1] == code) return i;
  ADD_FAILURE() << "no marker " << int(code);
  return stream.size();
}
// Works on its own copy, so one good stream can serve many cases. A patch running past the end
// throws from at() instead of writing outside the vector.
Bytes Patched(Bytes stream, size_t at, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) stream.at(at++) = b;
  return stream;
}
// The size must not exceed the stream's length, as the end iterator is computed without a check.
Bytes Cut(const Bytes &stream, size_t size) { return Bytes(stream.begin(), stream.begin() + long(size)); }
Bytes Inserted(Bytes stream, size_t at, std::initializer_list<uint8_t> bytes) {
  stream.insert(stream.begin() + long(at), bytes);
  return stream;
}
// The frame's size (of a baseline or progressive frame) set to width x
// height.
Bytes Sized(const Bytes &stream, int width, int height) {
  size_t sof = 0;
  while (sof + 1 < stream.size() && !(stream[sof] == 0xFF && (stream[sof + 1] == 0xC0 || stream[sof + 1] == 0xC2)))
    ++sof;
  // The marker, the segment length and the sample precision take five bytes; then come height and
  // width, high byte first. A height of 5461 is 0x1555 and is written as 0x15, 0x55.
  return Patched(stream, sof + 5, {uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width)});
}
size_t SegmentEnd(const Bytes &stream, size_t marker) {
  // The big-endian length counts its own two bytes but not the marker's two. A length of 17
  // therefore ends 19 bytes after the marker starts.
  return marker + 2 + (stream[marker + 2] << 8 | stream[marker + 3]);
}

// A read of -1 means that the preflight accepts the file but the pixels are not read. Where the
// preflight answers 0, the read value is not used.
struct HostileCase {
  const char *what;
  Bytes stream;
  int32 preflight;      // its answer
  int32 width, height;  // what the preflight reports (-1: untouched)
  int32 read;           // the 24-bit read's answer, when the preflight gave 1
};

// Most cases are a good stream with one thing changed, so a refusal can be put down to that
// change.
std::vector<HostileCase> HostileCases() {
  const Bytes base = Encoded({});
  EncodeOptions progressiveFull;
  progressiveFull.progressive = progressiveFull.fullChroma = true;
  const Bytes progressive = Encoded(progressiveFull);
  EncodeOptions arithmeticOptions;
  arithmeticOptions.arithmetic = true;
  const Bytes arithmetic = Encoded(arithmeticOptions);
  EncodeOptions cmykOptions;
  cmykOptions.cmyk = true;
  // These offsets hold for the baseline stream only. The arithmetic stream has its own scan
  // offset, taken further down.
  const size_t sof = MarkerAt(base, 0xC0), dqt = MarkerAt(base, 0xDB), dht = MarkerAt(base, 0xC4);
  // The end of the scan header is where the compressed data starts, so cuts past it leave every
  // header whole.
  const size_t sos = MarkerAt(base, 0xDA), scan = SegmentEnd(base, sos);
  const size_t sofEnd = SegmentEnd(base, sof);
  Bytes noFrame = base;
  noFrame.erase(noFrame.begin() + long(sof), noFrame.begin() + long(sofEnd));
  Bytes twoFrames = base;
  // Copies the whole frame segment in again right behind itself. The bytes come from base, so the
  // insertion cannot disturb its own source.
  twoFrames.insert(twoFrames.begin() + long(sofEnd), base.begin() + long(sof), base.begin() + long(sofEnd));
  Bytes junkAfter = base;
  junkAfter.insert(junkAfter.end(), {0x12, 0x34, 0xFF, 0x00, 0xFF});
  const size_t arithmeticSos = MarkerAt(arithmetic, 0xDA);
  // Patch offsets count from a marker's FF byte: +1 is the marker code, +2 the segment length and
  // +4 the first byte after it. In the frame, +9 is the component count and +11 the first
  // component's sampling factors; in the scan, +5 is the first component's number. For the size
  // limit, 16384 * 3 * 5461 is 268,419,072, just under 2^28 = 268,435,456, and one more line makes
  // 268,468,224. Sizes refused for this are still reported, unlike those of files with broken
  // headers.
  return {
      {"an empty file", {}, 0, -1, -1, 0},
      {"a start marker alone", {0xFF, 0xD8}, 0, -1, -1, 0},
      {"no JPEG", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, 0, -1, -1, 0},
      {"cut inside the header", Cut(base, dqt + 10), 0, -1, -1, 0},
      {"cut before the scan", Cut(base, sos), 0, -1, -1, 0},
      // libjpeg reads a scan cut short to its end, the missing part grey.
      {"cut inside the scan", Cut(base, scan + 20), 1, kSide, kSide, 1},
      {"junk after the image", junkAfter, 1, kSide, kSide, 1},
      {"a lossless frame", Patched(base, sof + 1, {0xC3}), 0, -1, -1, 0},
      {"a hierarchical frame", Patched(base, sof + 1, {0xC5}), 0, -1, -1, 0},
      {"a quantisation table length of 1", Patched(base, dqt + 2, {0x00, 0x01}), 0, -1, -1, 0},
      {"a quantisation table numbered 7", Patched(base, dqt + 4, {0x07}), 0, -1, -1, 0},
      {"a Huffman table of too many codes", Patched(base, dht + 5, {0xFF, 0xFF, 0xFF, 0xFF}), 0, -1, -1, 0},
      {"a frame of no components", Patched(base, sof + 9, {0x00}), 0, -1, -1, 0},
      {"a frame of width 0", Sized(base, 0, kSide), 0, -1, -1, 0},
      {"a sampling factor of 0", Patched(base, sof + 11, {0x00}), 0, -1, -1, 0},
      {"a scan before any frame", noFrame, 0, -1, -1, 0},
      {"two frames", twoFrames, 0, -1, -1, 0},
      {"a scan of a component the frame lacks", Patched(base, sos + 5, {0x09}), 0, -1, -1, 0},
      {"four colour components", Encoded(cmykOptions), 1, kSide, kSide, 0},
      // Sizes: refused when the 24-bit pixels would pass 2^28 bytes, and the
      // library's whole-image buffers are held to the same.
      {"the largest size allowed", Sized(base, 16384, 5461), 1, 16384, 5461, -1},
      {"one line more than allowed", Sized(base, 16384, 5462), 0, 16384, 5462, 0},
      {"the largest size libjpeg reads", Sized(base, 65500, 65500), 0, 65500, 65500, 0},
      {"a progressive image claiming a large size", Sized(progressive, 16384, 5461), 1, 16384, 5461, 0},
      {"arithmetic coding", arithmetic, 1, kSide, kSide, 1},
      {"arithmetic coding cut inside the scan", Cut(arithmetic, SegmentEnd(arithmetic, arithmeticSos) + 12), 1, kSide,
       kSide, 1},
      {"an arithmetic conditioning table numbered 37",
       Inserted(arithmetic, arithmeticSos, {0xFF, 0xCC, 0x00, 0x04, 0x25, 0x01}), 0, -1, -1, 0},
  };
}

using JPEGHostileTest = JPEGTest;

TEST_F(JPEGHostileTest, EachFileIsRefusedOrReadAsLibjpegReadsIt) {
  // The largest allocation is known only where the sanitizer's hooks are.
  const bool watched = largest_allocation::Watched();
  for (const HostileCase &c : HostileCases()) {
    SCOPED_TRACE(c.what);
    const std::string file = File("hostile.jpg");
    WriteBytes(file, c.stream);
    const OwnedPath path(file);
    // Start at -1 so that a refused file can be seen to leave them alone.
    int32 width = -1, height = -1;
    // Start and Stop enclose only the preflight, so the buffers of the test itself do not count.
    largest_allocation::Start();
    EXPECT_EQ(JPEGToZRImageDataPreflight(path, &width, &height), c.preflight);
    const size_t largestPreflight = largest_allocation::Stop();
    if (watched) {
      // No single allocation may reach 1 MiB, even for a header that claims 65500 x 65500 pixels.
      EXPECT_LT(largestPreflight, size_t(1) << 20);
    }
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    // A read of -1 stops here because the 24-bit pixels of that case would need a buffer of about
    // 256 MiB.
    if (c.preflight != 1 || c.read < 0) continue;
    if (c.read == 0) {
      // Refused before a row is written: a buffer of one pixel is enough.
      uint8_t pixel[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
      DColor colours[256];
      largest_allocation::Start();
      EXPECT_EQ(JPEGToZRImageData(path, &width, &height, pixel, colours, 0, 0), 0);
      // The same refusal is expected for padded eight-bit rows, and the measurement spans both
      // calls.
      EXPECT_EQ(JPEGToZRImageData(path, &width, &height, pixel, colours, 1, 1), 0);
      const size_t largestPreflight = largest_allocation::Stop();
    if (watched) {
      EXPECT_LT(largestPreflight, size_t(1) << 20);
    }
      EXPECT_EQ(pixel[0], kUntouched);
      continue;
    }
    const EngineRead read = ReadWithEngine(path, false, false);
    ASSERT_EQ(read.result, 1);
    const Decoded oracle = OracleDecode(c.stream, false);
    ASSERT_TRUE(oracle.ok);
    // The engine's buffer has a spare row at its end, so only the oracle's length is compared.
    EXPECT_TRUE(std::equal(oracle.rows.begin(), oracle.rows.end(), read.pixels.begin()));
  }
}

TEST_F(JPEGHostileTest, LibjpegsMessageGoesToTheLog) {
  const std::string file = File("gif.jpg");
  WriteBytes(file, {'G', 'I', 'F', '8', '9', 'a', 0, 0});
  const OwnedPath path(file);
  int32 width = 0, height = 0;
  const std::string log = CaptureDebugOutput([&] { EXPECT_EQ(JPEGToZRImageDataPreflight(path, &width, &height), 0); });
  EXPECT_NE(log.find("Not a JPEG file: starts with 0x47 0x49"), std::string::npos) << log;
}

TEST_F(JPEGHostileTest, RefusedFilesLeakNothing) {
  // Built before the leak check starts, so the streams, which outlive the checked block, are not
  // counted against it.
  const std::vector<HostileCase> cases = HostileCases();
  ExpectNoLeak("hostile JPEG files", [&] {
    for (const HostileCase &c : cases) {
      const std::string file = File("leak.jpg");
      WriteBytes(file, c.stream);
      const OwnedPath path(file);
      int32 width = 0, height = 0;
      uint8_t pixel[4];
      DColor colours[256];
      // Only reads expected to be refused are made, since the four-byte buffer could not hold an
      // image. For the other files the preflight alone is checked.
      if (JPEGToZRImageDataPreflight(path, &width, &height) && c.read == 0)
        (void)JPEGToZRImageData(path, &width, &height, pixel, colours, 1, 1);
    }
  });
}

}  // namespace jpeg_hostile_cases
