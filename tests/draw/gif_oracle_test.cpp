// Files from the test-support GIF writer, read by the engine's reader and
// by libgif: both must give the indices written.
#include <gtest/gtest.h>

#include "tests/draw/gif_fixture.h"

namespace gif_fixture {
namespace {

using gif_writer::Block;
using gif_writer::File;
using gif_writer::Frame;

// A new index is drawn at every fifth pixel and copied to the four after it, and one seed gives
// one fixed picture, so a failure can be repeated.
Bytes Noise(size_t n, int colours, uint32_t seed) {
  Bytes out(n);
  uint32_t x = seed;
  for (size_t i = 0; i < n; ++i) {
    // This steps at each pixel, also at those that copy their neighbour, and the unsigned product
    // wraps at 32 bits. The draw uses the bits from 16 up, since the low bits of such a generator
    // repeat after a few steps.
    x = x * 1103515245u + 12345u;
    // Runs of a few pixels, as drawn images have.
    out[i] = (i % 5 == 0 || i == 0) ? uint8_t((x >> 16) % uint32_t(colours)) : out[i - 1];
  }
  return out;
}

// The salt changes the green bytes alone: entry 1 is 1, 0x54, 254 with salt 0x55 and 1, 0x32, 254
// with salt 0x33.
Bytes Table(int count, uint8_t salt) {
  Bytes out;
  for (int i = 0; i < count; ++i) out.insert(out.end(), {uint8_t(i), uint8_t(i ^ salt), uint8_t(255 - i)});
  return out;
}

// The kind stays at its default, which Written has to find equal to kFrame for the block to count.
Block FrameOf(uint16_t left, uint16_t top, uint16_t width, uint16_t height, int colours, uint32_t seed) {
  Block block;
  Frame &f = block.frame;
  f.left = left;
  f.top = top;
  f.width = width;
  f.height = height;
  f.indices = Noise(size_t(width) * height, colours, seed);
  return block;
}

// The name is also a key: the last test looks up the animated file by the start of its name.
struct OracleCase {
  std::string name;
  File file;
};

std::vector<OracleCase> Cases() {
  std::vector<OracleCase> cases;
  auto add = [&](const std::string &name, File file) { cases.push_back({name, std::move(file)}); };

  File still = gif_writer::OneFrame(61, 47, 8, Noise(61 * 47, 256, 1));
  add("8-bit still", still);

  File version87 = gif_writer::OneFrame(33, 9, 4, Noise(33 * 9, 16, 2));
  version87.version = "87a";
  add("87a", version87);

  for (int bits = 1; bits <= 8; ++bits) {
    File f = gif_writer::OneFrame(19, 13, bits, Noise(19 * 13, 1 << bits, uint32_t(bits)));
    add("global table of " + std::to_string(bits) + " bits", f);
  }

  File clears = gif_writer::OneFrame(200, 150, 8, Noise(200 * 150, 256, 3));
  // With 8-bit indices the first free code is 258, so 97 codes after a clear stay below 512 and
  // the codes keep their 9 bits.
  clears.blocks[0].frame.lzw.clearEvery = 97;
  add("clear codes every 97 codes", clears);

  // An 8-bit table has 4096 - 258 = 3838 free codes, and 60,000 noisy pixels need more than that.
  File full = gif_writer::OneFrame(300, 200, 8, Noise(300 * 200, 256, 4));
  add("clear codes when the table is full", full);

  File deferred = gif_writer::OneFrame(300, 200, 8, Noise(300 * 200, 256, 5));
  // Once full, the table takes no more entries, and both readers must go on with 12-bit codes.
  deferred.blocks[0].frame.lzw.clearWhenFull = false;
  add("full table without clear", deferred);

  // The 37 rows are stored in passes of 5, 5, 9 and 18 rows, and the comparison needs them back in
  // picture order.
  File interlaced = gif_writer::OneFrame(23, 37, 4, Noise(23 * 37, 16, 6));
  interlaced.blocks[0].frame.interlaced = true;
  add("interlaced", interlaced);

  File animated;
  animated.width = 40;
  animated.height = 30;
  animated.globalTable = Table(16, 0x55);
  Block one = FrameOf(0, 0, 40, 30, 16, 7);
  one.frame.hasControl = true;
  one.frame.control = {1, false, false, 10, 0};
  Block two = FrameOf(5, 6, 17, 11, 4, 8);
  two.frame.localTable = Table(4, 0x33);
  two.frame.hasControl = true;
  two.frame.control = {2, false, true, 7, 3};
  two.frame.interlaced = true;
  // 30 + 10 and 20 + 10 reach exactly the right and bottom edges of the 40 x 30 screen.
  Block three = FrameOf(30, 20, 10, 10, 128, 9);
  three.frame.localTable = Table(128, 0x11);
  three.frame.blockSize = 17;
  Block text;
  text.kind = Block::kPlainText;
  // The 24 x 8 grid of 8 x 8 cells has three cells, one for each character.
  text.plainText = {2, 3, 24, 8, 8, 8, 15, 0, "Hi!"};
  Block loop;
  loop.kind = Block::kApplication;
  loop.identifier = "NETSCAPE2.0";
  loop.data = {1, 0, 0};
  Block comment;
  comment.kind = Block::kComment;
  // A sub-block holds at most 255 bytes, so this comment needs two, and the sink must still get it
  // as one text.
  comment.data = Bytes(300, 'c');
  // The order fixes the frame numbers checked in the next test. The comment stands before the
  // second frame, not between its control and its image, where it would end the file.
  animated.blocks = {loop, one, comment, two, text, three};
  add("animated: local tables, transparency, plain text", animated);

  File noGlobal;
  noGlobal.width = 8;
  noGlobal.height = 8;
  Block local = FrameOf(0, 0, 8, 8, 2, 10);
  local.frame.localTable = Table(2, 0);
  noGlobal.blocks = {local};
  add("local table only, 1 bit", noGlobal);
  return cases;
}

// Indices of the frames written, in file order.
std::vector<Bytes> Written(const File &file) {
  std::vector<Bytes> frames;
  for (const Block &block : file.blocks)
    if (block.kind == Block::kFrame) frames.push_back(block.frame.indices);
  return frames;
}

TEST_F(GIFTest, FramesEqualTheIndicesWrittenAndLibgifsDecoding) {
  for (const OracleCase &c : Cases()) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = gif_writer::WriteFile(c.file);
    Parsed parsed;
    Parse(bytes, &parsed);
    EXPECT_EQ(parsed.result, kErrNone);
    const std::vector<Bytes> written = Written(c.file);
    // The plain text takes a frame number but adds nothing to sink.frames. The loops below index
    // both lists, so a different count must stop the test here.
    ASSERT_EQ(parsed.sink.frames.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i) {
      EXPECT_EQ(parsed.sink.frameResults[i], kErrNone) << "frame " << i;
      EXPECT_EQ(parsed.sink.frames[i], written[i]) << "frame " << i;
    }
    const OracleFrames oracle = DecodeWithLibgif(bytes);
    ASSERT_TRUE(oracle.ok);
    ASSERT_EQ(oracle.frames.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i) EXPECT_EQ(oracle.frames[i], parsed.sink.frames[i]) << "frame " << i;
  }
}

TEST_F(GIFTest, AnimatedFileCallsControlsAndTablesForTheirFrames) {
  OracleCase animated;
  for (const OracleCase &c : Cases())
    if (c.name.rfind("animated", 0) == 0) animated = c;
  // A renamed case would leave the default file, which has no blocks.
  ASSERT_FALSE(animated.file.blocks.empty());
  Parsed parsed;
  Parse(gif_writer::WriteFile(animated.file), &parsed);
  std::vector<std::string> picked;
  // The space after each number keeps "1 " from matching slots 10, 11 and 12.
  for (const std::string &line : parsed.sink.calls)
    if (line.rfind("0 ", 0) == 0 || line.rfind("1 ", 0) == 0 || line.rfind("3 ", 0) == 0 || line.rfind("9 ", 0) == 0 ||
        line.rfind("12 ", 0) == 0 || line.rfind("8 ", 0) == 0) {
      // Without the colours and data bytes.
      std::string shown = line;
      const size_t first = shown.find(" first ");
      // "9 application NETSCAPE2.0 3 first 1 frame 0" becomes "9 application NETSCAPE2.0 3 frame
      // 0".
      if (first != std::string::npos) shown.erase(first, shown.find(" frame ", first) - first);
      picked.push_back(shown);
    }
  // v is the top and h the left, so the frame at left 5, top 6 shows v6 h5. The plain text is
  // frame 2, which makes the last image frame 3.
  const std::vector<std::string> expected = {
      "9 application NETSCAPE2.0 3 frame 0",
      "0 control 1 0 0 10 0 frame 0",
      "1 image 44 v0 h0 40x30 local 0 interlaced 0 sorted 0 bits 1 frame 0",
      "8 comment \"" + std::string(300, 'c') + "\" frame 1",
      "0 control 2 0 1 7 3 frame 1",
      "1 image 44 v6 h5 17x11 local 1 interlaced 1 sorted 0 bits 2 frame 1",
      "3 local 2 frame 1",
      "12 text v3 h2 24x8 cell 8x8 colours 15/0 \"Hi!\" frame 2",
      "1 image 44 v20 h30 10x10 local 1 interlaced 0 sorted 0 bits 7 frame 3",
      "3 local 7 frame 3",
  };
  EXPECT_EQ(picked, expected);
}

}  // namespace
}  // namespace gif_fixture
