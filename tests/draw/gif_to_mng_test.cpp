// GIF files converted to MNG images: the chunks each GIF element becomes
// (read back from the converted stream), the converted animation played on
// the test clock, plain-text frames, and files the conversion refuses.
#include "draw/codecs/gif_to_mng.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/draw/draw_fixture.h"
#include "tests/draw/jpeg_fixture.h"
#include "tests/draw/mng_image_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/gif_writer.h"
#include "tests/support/image_slots.h"
#include "tests/support/test_clock.h"
#include "tests/support/test_fonts.h"
#include "zr/draw.h"
#include "zr/errors.h"
#include "zr/files.h"
#include "zr/fonts.h"
#include "zr/images.h"

namespace gif_to_mng_test {
namespace {
using gif_writer::Block;
using gif_writer::Bytes;
using gif_writer::File;
using mng_image_fixture::MNGImageTest;

// Every chunk of a handle's stream as a line of text.
std::vector<std::string> *gChunkLines;

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", unsigned(v));
  return text;
}

mng_bool MNG_DECL ListChunk(mng_handle handle, mng_handle chunk, mng_chunkid id, mng_uint32) {
  std::string line;
  switch (id) {
    case MNG_UINT_MHDR: {
      mng_uint32 w, h, ticks, layers, frames, play, profile;
      (void)mng_getchunk_mhdr(handle, chunk, &w, &h, &ticks, &layers, &frames, &play, &profile);
      line = "MHDR " + std::to_string(w) + "x" + std::to_string(h) + " ticks " + std::to_string(ticks) + " frames " +
             std::to_string(frames) + " profile " + std::to_string(profile);
      break;
    }
    case MNG_UINT_TERM: {
      mng_uint8 action, after;
      mng_uint32 delay, most;
      (void)mng_getchunk_term(handle, chunk, &action, &after, &delay, &most);
      line = "TERM " + std::to_string(action) + " " + std::to_string(after) + " " + std::to_string(delay) + " " +
             Hex(most);
      break;
    }
    case MNG_UINT_BACK: {
      mng_uint16 r, g, b, image;
      mng_uint8 mandatory, tile;
      (void)mng_getchunk_back(handle, chunk, &r, &g, &b, &mandatory, &image, &tile);
      line = "BACK " + Hex(r) + " " + Hex(g) + " " + Hex(b) + " " + std::to_string(mandatory);
      break;
    }
    case MNG_UINT_PLTE: {
      mng_uint32 count;
      mng_palette8 palette;
      (void)mng_getchunk_plte(handle, chunk, &count, &palette);
      line = "PLTE " + std::to_string(count);
      // The first entries and the last, enough to tell tables apart.
      for (mng_uint32 i = 0; i < count && i < 2; ++i)
        line += " " + Hex(uint32_t(palette[i].iRed) << 16 | uint32_t(palette[i].iGreen) << 8 | palette[i].iBlue);
      if (count > 2) {
        const auto &e = palette[count - 1];
        line += " .. " + Hex(uint32_t(e.iRed) << 16 | uint32_t(e.iGreen) << 8 | e.iBlue);
      }
      break;
    }
    case MNG_UINT_tRNS: {
      mng_bool empty, global;
      mng_uint8 type;
      mng_uint32 count, raw;
      mng_uint8arr alphas, rawData;
      mng_uint16 grey, r, g, b;
      (void)mng_getchunk_trns(handle, chunk, &empty, &global, &type, &count, &alphas, &grey, &r, &g, &b, &raw,
                              &rawData);
      line = "tRNS " + std::to_string(count) + " clear";
      for (mng_uint32 i = 0; i < count; ++i)
        if (alphas[i] != 255) line += " " + std::to_string(i) + "=" + std::to_string(alphas[i]);
      break;
    }
    case MNG_UINT_FRAM: {
      mng_bool empty;
      mng_uint8 mode, cd, ct, cc, cs, bt;
      mng_uint32 nameSize, delay, timeout, count;
      mng_pchar name;
      mng_int32 l, r, t, b;
      mng_uint32p syncs;
      (void)mng_getchunk_fram(handle, chunk, &empty, &mode, &nameSize, &name, &cd, &ct, &cc, &cs, &delay, &timeout, &bt,
                              &l, &r, &t, &b, &count, &syncs);
      line = "FRAM mode " + std::to_string(mode) + " delay " + Hex(delay);
      break;
    }
    case MNG_UINT_DEFI: {
      mng_uint16 object;
      mng_uint8 hidden, concrete;
      mng_bool located, clipped;
      mng_int32 x, y, l, r, t, b;
      (void)mng_getchunk_defi(handle, chunk, &object, &hidden, &concrete, &located, &x, &y, &clipped, &l, &r, &t, &b);
      line = "DEFI " + std::to_string(object);
      if (located) line += " at " + std::to_string(x) + "," + std::to_string(y);
      if (clipped)
        line +=
            " clip " + std::to_string(l) + "," + std::to_string(r) + "," + std::to_string(t) + "," + std::to_string(b);
      break;
    }
    case MNG_UINT_IHDR: {
      mng_uint32 w, h;
      mng_uint8 depth, type, compression, filter, interlace;
      (void)mng_getchunk_ihdr(handle, chunk, &w, &h, &depth, &type, &compression, &filter, &interlace);
      line = "IHDR " + std::to_string(w) + "x" + std::to_string(h) + " depth " + std::to_string(depth) + " type " +
             std::to_string(type);
      break;
    }
    case MNG_UINT_SHOW: {
      mng_bool empty;
      mng_uint16 first, last;
      mng_uint8 mode;
      (void)mng_getchunk_show(handle, chunk, &empty, &first, &last, &mode);
      line = "SHOW " + std::to_string(first) + ".." + std::to_string(last);
      break;
    }
    case MNG_UINT_DISC: {
      mng_uint32 count;
      mng_uint16p ids;
      (void)mng_getchunk_disc(handle, chunk, &count, &ids);
      line = "DISC";
      for (mng_uint32 i = 0; i < count; ++i) line += " " + std::to_string(ids[i]);
      break;
    }
    default: {
      const char name[5] = {char(id >> 24), char(id >> 16), char(id >> 8), char(id), 0};
      line = name;
      break;
    }
  }
  gChunkLines->push_back(line);
  return MNG_TRUE;
}

std::vector<std::string> Chunks(mng_handle handle) {
  std::vector<std::string> lines;
  gChunkLines = &lines;
  EXPECT_EQ(mng_iterate_chunks(handle, 0, ListChunk), 0);
  gChunkLines = nullptr;
  return lines;
}

// A frame block of width x height of one index.
Block FrameBlock(uint16_t left, uint16_t top, uint16_t width, uint16_t height, uint8_t index, bool control,
                 int disposal = 1, uint16_t delay = 0) {
  Block block;
  block.frame.left = left, block.frame.top = top, block.frame.width = width, block.frame.height = height;
  block.frame.indices.assign(size_t(width) * height, index);
  block.frame.hasControl = control;
  block.frame.control.disposal = disposal;
  block.frame.control.delay = delay;
  return block;
}

// A 2 x 2 screen with a 4-entry global table: red, green, blue, white.
File Screen(std::vector<Block> blocks) {
  File file;
  file.width = 2, file.height = 2;
  file.globalTable = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  file.blocks = std::move(blocks);
  return file;
}

class GIFToMNGTest : public MNGImageTest {
 protected:
  // Plain text is drawn in the test fonts.
  void SetUp() override {
    EnsureManagerCore();
    ASSERT_TRUE(zrtest::PinTestFonts());
    MNGImageTest::SetUp();
    ASSERT_EQ(TXInitFonts(), kErrNone);
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    TXFinishFonts();
    MNGImageTest::TearDown();
  }
  // Converts the file's bytes: the result, and the object in *out (null
  // on failure).
  MgErr Convert(const Bytes &bytes, MNGImageObj **out) {
    const std::string name = folder_ + "/f" + std::to_string(files_++) + ".gif";
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    jpeg_fixture::OwnedPath path(name);
    return IGIFFileToMNGImage(path, out);
  }
  // The chunk lines of a converted file (expected to convert).
  std::vector<std::string> ChunksOf(const File &file) {
    MNGImageObj *object = nullptr;
    EXPECT_EQ(Convert(gif_writer::WriteFile(file), &object), 0);
    if (!object) return {};
    std::vector<std::string> lines = Chunks(object->handle);
    delete object;
    return lines;
  }

  std::string folder_;
  int files_ = 0;
};

struct ChunkCase {
  const char *name;
  File file;
  std::vector<std::string> chunks;
};

TEST_F(GIFToMNGTest, EachElementBecomesItsChunks) {
  // TERM is written with action 0 and one iteration; a TERM of action 0
  // stores its action alone, so the iterations read back as 0.
  const std::vector<std::string> head{"MHDR 2x2 ticks 1000 frames 1 profile 4", "TERM 0 0 0 0", "BACK FFFF 0 0 1",
                                      "PLTE 256 FF0000 FF00 .. 0"};
  auto with = [&](std::vector<std::string> rest, std::vector<std::string> start) {
    start.insert(start.end(), rest.begin(), rest.end());
    return start;
  };
  File local = Screen({FrameBlock(0, 0, 2, 2, 1, true, 1, 5)});
  local.blocks[0].frame.localTable.assign(8 * 3, 9);
  local.blocks[0].frame.control.transparent = true;
  local.blocks[0].frame.control.transparentIndex = 20;
  File local5 = local;
  local5.blocks[0].frame.control.transparentIndex = 5;
  File version87 = Screen({FrameBlock(0, 0, 2, 2, 0, false)});
  version87.version = "87a";
  File transparentGlobal = Screen({FrameBlock(0, 0, 2, 2, 0, true, 1, 3)});
  transparentGlobal.blocks[0].frame.control.transparent = true;
  transparentGlobal.blocks[0].frame.control.transparentIndex = 2;
  const std::vector<ChunkCase> cases{
      // One frame without a graphic control: no FRAM, shown for good.
      {"still", Screen({FrameBlock(0, 0, 2, 2, 0, false)}),
       with({"DEFI 1", "IHDR 2x2 depth 2 type 3", "PLTE 256 FF0000 FF00 .. 0", "IDAT", "IEND", "MEND"}, head)},
      {"87a", version87,
       with({"DEFI 1", "IHDR 2x2 depth 2 type 3", "PLTE 256 FF0000 FF00 .. 0", "IDAT", "IEND", "MEND"}, head)},
      // A single frame's delay is for ever.
      {"still with control", Screen({FrameBlock(0, 0, 2, 2, 0, true, 1, 9)}),
       with({"FRAM mode 2 delay 7FFFFFFF", "DEFI 1", "IHDR 2x2 depth 2 type 3", "PLTE 256 FF0000 FF00 .. 0", "IDAT",
             "IEND", "MEND"},
            head)},
      // Placed off the origin and smaller than the screen: located and clipped.
      {"placed", Screen({FrameBlock(1, 1, 1, 1, 2, false)}),
       with({"DEFI 1 at 1,1 clip 1,2,1,2", "IHDR 1x1 depth 2 type 3", "PLTE 256 FF0000 FF00 .. 0", "IDAT", "IEND",
             "MEND"},
            head)},
      // A transparent index of 20 in an 8-entry local table names no colour
      // of the frame: no tRNS (21 alphas for 8 colours would make the
      // stream unreadable).
      {"local table, transparent 20",
       local,
       {"MHDR 2x2 ticks 1000 frames 1 profile 12", "TERM 0 0 0 0", "PLTE 256 FF0000 FF00 .. 0",
        "FRAM mode 2 delay 7FFFFFFF", "DEFI 1", "IHDR 2x2 depth 4 type 3", "PLTE 8 90909 90909 .. 90909", "IDAT",
        "IEND", "MEND"}},
      // A transparent index of 5 in the same table: 8 alphas.
      {"local table, transparent 5",
       local5,
       {"MHDR 2x2 ticks 1000 frames 1 profile 12", "TERM 0 0 0 0", "PLTE 256 FF0000 FF00 .. 0",
        "FRAM mode 2 delay 7FFFFFFF", "DEFI 1", "IHDR 2x2 depth 4 type 3", "PLTE 8 90909 90909 .. 90909",
        "tRNS 8 clear 5=0", "IDAT", "IEND", "MEND"}},
      // Transparency in the global table: no BACK, a tRNS of the 256 entries.
      {"global table, transparent 2",
       transparentGlobal,
       {"MHDR 2x2 ticks 1000 frames 1 profile 12", "TERM 0 0 0 0", "PLTE 256 FF0000 FF00 .. 0",
        "FRAM mode 2 delay 7FFFFFFF", "DEFI 1", "IHDR 2x2 depth 2 type 3", "PLTE 256 FF0000 FF00 .. 0",
        "tRNS 256 clear 2=0", "IDAT", "IEND", "MEND"}},
  };
  for (const ChunkCase &c : cases) EXPECT_EQ(ChunksOf(c.file), c.chunks) << c.name;
}

TEST_F(GIFToMNGTest, DelaysDisposalsAndShowRanges) {
  // Delays 0 and 7 (1/100 s): 1 tick and 70. Disposal 1, 1, 2, 1, 3, 0.
  File file = Screen({FrameBlock(0, 0, 2, 2, 0, true, 1, 0), FrameBlock(0, 0, 2, 2, 1, true, 1, 7),
                      FrameBlock(0, 0, 2, 2, 2, true, 2, 7), FrameBlock(0, 0, 2, 2, 3, true, 1, 7),
                      FrameBlock(0, 0, 2, 2, 0, true, 3, 7), FrameBlock(0, 0, 2, 2, 1, true, 0, 7)});
  std::vector<std::string> want{"MHDR 2x2 ticks 1000 frames 6 profile 4", "TERM 3 0 0 7FFFFFFF", "BACK FFFF 0 0 1",
                                "PLTE 256 FF0000 FF00 .. 0"};
  auto frame = [&](int id, const char *fram, std::vector<std::string> shows, const char *after) {
    want.push_back(fram);
    for (auto &s : shows) want.push_back(s);
    want.insert(want.end(),
                {"DEFI " + std::to_string(id), "IHDR 2x2 depth 2 type 3", "PLTE 256 FF0000 FF00 .. 0", "IDAT", "IEND"});
    if (after) want.push_back(after);
  };
  frame(1, "FRAM mode 2 delay 1", {}, nullptr);
  frame(2, "FRAM mode 2 delay 46", {"SHOW 1..1"}, nullptr);
  // Disposal 2: mode 4, and discarded after its IEND.
  frame(3, "FRAM mode 4 delay 46", {"SHOW 1..2"}, "DISC 3");
  frame(4, "FRAM mode 2 delay 46", {"SHOW 1..2"}, nullptr);
  // Disposal 3: mode 2 itself, discarded; the frame after it gets mode 4.
  frame(5, "FRAM mode 2 delay 46", {"SHOW 1..2", "SHOW 4..4"}, "DISC 5");
  frame(6, "FRAM mode 4 delay 46", {"SHOW 1..2", "SHOW 4..4"}, nullptr);
  want.push_back("MEND");
  EXPECT_EQ(ChunksOf(file), want);
}

TEST_F(GIFToMNGTest, TheStreamIsWrittenToTheTemporaryFolder) {
  MNGImageObj *object = nullptr;
  ASSERT_EQ(Convert(gif_writer::WriteFile(Screen({FrameBlock(0, 0, 2, 2, 0, false)})), &object), 0);
  delete object;
  Path temp = nullptr;
  ASSERT_EQ(FGetTempDir(&temp), 0);
  ASSERT_EQ(FAppendName(temp, reinterpret_cast<ConstPStr>("\013TempMNG.mng")), 0);
  EXPECT_EQ(FExists(temp), 1);
  (void)FDisposePath(temp);
}

class GIFPlayTest : public GIFToMNGTest {
 protected:
  uint32_t Shown(ImageID image) {
    draw_fixture::FillDevice(0, 0, 2, 2, 0x808080);
    const Rect dest{0, 0, 2, 2};
    EXPECT_EQ(IDraw(image, nullptr, &dest, kImageBlack, kImageWhite, kImageBlack, kImageWhite), 0);
    return PixelAt(1, 1);
  }
  TestClock clock_{5000};
};

TEST_F(GIFPlayTest, TheConvertedAnimationPlaysItsFramesWithTheirDelaysAndLoops) {
  // Red for 0.1 s, green for 0.2 s, blue for 0.3 s, then again from red.
  File file = Screen({FrameBlock(0, 0, 2, 2, 0, true, 1, 10), FrameBlock(0, 0, 2, 2, 1, true, 1, 20),
                      FrameBlock(0, 0, 2, 2, 2, true, 1, 30)});
  MNGImageObj *object = nullptr;
  ASSERT_EQ(Convert(gif_writer::WriteFile(file), &object), 0);
  const ImageID image = FillImageSlot(kMNGImage, kImageOwned, reinterpret_cast<uintptr_t>(object));
  struct Step {
    uint32_t at;
    uint32_t colour;
    int32 next;  // milliseconds to the next frame
  };
  const Step steps[] = {{5000, 0xFF0000, 100}, {5099, 0xFF0000, 1},   {5100, 0x00FF00, 200}, {5299, 0x00FF00, 1},
                        {5300, 0x0000FF, 300}, {5600, 0xFF0000, 100}, {5700, 0x00FF00, 200}};
  for (const Step &s : steps) {
    clock_.Set(s.at);
    EXPECT_EQ(Shown(image), s.colour) << s.at;
    EXPECT_EQ(object->TimeToNextFrame(s.at), s.next) << s.at;
  }
  EXPECT_EQ(IRelease(image), 0);
}

TEST_F(GIFPlayTest, AStillFrameStaysForEver) {
  MNGImageObj *object = nullptr;
  ASSERT_EQ(Convert(gif_writer::WriteFile(Screen({FrameBlock(0, 0, 2, 2, 2, true, 1, 10)})), &object), 0);
  const ImageID image = FillImageSlot(kMNGImage, kImageOwned, reinterpret_cast<uintptr_t>(object));
  EXPECT_EQ(Shown(image), 0x0000FFu);
  clock_.Advance(100000);
  EXPECT_EQ(Shown(image), 0x0000FFu);
  EXPECT_EQ(IRelease(image), 0);
}

TEST_F(GIFPlayTest, AFrameDisposedToTheBackgroundIsNotShownUnderTheNext) {
  // Frame 1 fills the screen red; frame 2 (disposal 2) paints the left
  // column green; frame 3 paints the right column blue: the left column is
  // red again, since frame 2 was discarded.
  File file = Screen({FrameBlock(0, 0, 2, 2, 0, true, 1, 10), FrameBlock(0, 0, 1, 2, 1, true, 2, 10),
                      FrameBlock(1, 0, 1, 2, 2, true, 1, 10)});
  MNGImageObj *object = nullptr;
  ASSERT_EQ(Convert(gif_writer::WriteFile(file), &object), 0);
  const ImageID image = FillImageSlot(kMNGImage, kImageOwned, reinterpret_cast<uintptr_t>(object));
  const Rect dest{0, 0, 2, 2};
  const char *const pictures[] = {"RR\nRR\n", "gR\ngR\n", "RB\nRB\n"};
  for (const char *picture : pictures) {
    draw_fixture::FillDevice(0, 0, 2, 2, 0x808080);
    EXPECT_EQ(IDraw(image, nullptr, &dest, kImageBlack, kImageWhite, kImageBlack, kImageWhite), 0);
    EXPECT_TRUE(Shows("frame", 2, 2, picture));
    clock_.Advance(100);
  }
  EXPECT_EQ(IRelease(image), 0);
}

TEST_F(GIFToMNGTest, APlainTextBecomesAOneBitFrameInItsTwoColours) {
  Block text;
  text.kind = Block::kPlainText;
  text.plainText.left = 1, text.plainText.top = 0, text.plainText.gridWidth = 12, text.plainText.gridHeight = 14;
  text.plainText.cellWidth = 8, text.plainText.cellHeight = 12;
  text.plainText.foreground = 2, text.plainText.background = 3;
  File file = Screen({FrameBlock(0, 0, 2, 2, 0, false), text});
  file.width = 16, file.height = 16;
  const std::vector<std::string> chunks = ChunksOf(file);
  // The text's frame has no FRAM and no SHOW of its own: it follows the
  // first frame's IEND directly.
  const std::vector<std::string> tail(chunks.size() > 8 ? chunks.end() - 7 : chunks.begin(), chunks.end());
  const std::vector<std::string> want{
      "IEND", "DEFI 2 at 1,0 clip 1,13,0,14", "IHDR 12x14 depth 1 type 3", "PLTE 2 FF FFFFFF", "IDAT", "IEND", "MEND"};
  EXPECT_EQ(tail, want);
}

TEST_F(GIFToMNGTest, APlainTextDrawsItsTextInTheForegroundOverTheBackground) {
  for (const std::string &words : {std::string(), std::string("WW")}) {
    Block text;
    text.kind = Block::kPlainText;
    text.plainText.gridWidth = 24, text.plainText.gridHeight = 16;
    text.plainText.cellWidth = 12, text.plainText.cellHeight = 14;
    text.plainText.foreground = 2, text.plainText.background = 3;
    text.plainText.text = words;
    File file = Screen({text});
    file.width = 24, file.height = 16;
    MNGImageObj *object = nullptr;
    ASSERT_EQ(Convert(gif_writer::WriteFile(file), &object), 0);
    const ImageID image = FillImageSlot(kMNGImage, kImageOwned, reinterpret_cast<uintptr_t>(object));
    const Rect dest{0, 0, 16, 24};
    EXPECT_EQ(IDraw(image, nullptr, &dest, kImageBlack, kImageWhite, kImageBlack, kImageWhite), 0);
    const std::vector<uint32_t> pixels = draw_fixture::ReadPixels(0, 0, 24, 16);
    int blue = 0, white = 0;
    for (uint32_t p : pixels) {
      if (p == 0x0000FF) ++blue;
      if (p == 0xFFFFFF) ++white;
    }
    EXPECT_EQ(blue + white, 24 * 16) << "only the two colours, for '" << words << "'";
    if (words.empty()) {
      EXPECT_EQ(blue, 0);
    } else {
      EXPECT_GT(blue, 10);
      EXPECT_GT(white, blue);
    }
    EXPECT_EQ(IRelease(image), 0);
  }
}

TEST_F(GIFToMNGTest, FilesTheConversionRefuses) {
  auto withCodeSize = [](int size) {
    File file = Screen({FrameBlock(0, 0, 2, 2, 0, false)});
    file.blocks[0].frame.minCodeSize = size;
    return gif_writer::WriteFile(file);
  };
  Bytes badVersion = gif_writer::WriteFile(Screen({FrameBlock(0, 0, 2, 2, 0, false)}));
  badVersion[4] = '8';  // "GIF88a"
  Bytes huge = gif_writer::WriteFile(Screen({FrameBlock(0, 0, 2, 2, 0, false)}));
  // The image descriptor's width and height (after the 13-byte screen and
  // the 12-byte table, a separator and the position) set to 65535.
  for (size_t at : {size_t(30), size_t(31), size_t(32), size_t(33)}) huge[at] = 0xFF;
  struct Refused {
    const char *name;
    Bytes bytes;
    MgErr result;
  };
  const std::vector<Refused> cases{
      {"version 88a", badVersion, kErrArg},
      {"code size 12", withCodeSize(12), kErrGeneric},
      {"code size 13", withCodeSize(13), kErrGeneric},
      {"65535 x 65535 frame", huge, kErrArg},
      {"not a GIF", Bytes{'P', 'N', 'G', 0, 0, 0}, kErrArg},
  };
  for (const Refused &c : cases) {
    MNGImageObj *object = reinterpret_cast<MNGImageObj *>(1);
    EXPECT_EQ(Convert(c.bytes, &object), c.result) << c.name;
    EXPECT_EQ(object, nullptr) << c.name;
    EXPECT_EQ(MNGImageObj::LiveCount(), 0) << c.name;
  }
}

// A block broken after a complete frame ends the file: the frames before it
// convert, whether the break comes inside the next frame's data, right
// after its image descriptor, or in an extension.
TEST_F(GIFToMNGTest, ABrokenBlockAfterACompleteFrameKeepsTheFramesBefore) {
  const File two = Screen({FrameBlock(0, 0, 2, 2, 0, true, 1, 10), FrameBlock(0, 0, 2, 2, 1, true, 1, 10)});
  const Bytes whole = gif_writer::WriteFile(two);
  // The second frame's blocks, from its graphic control on: 8 bytes of
  // control, 10 of descriptor, 1 of code size, then its sub-blocks.
  const Bytes one = gif_writer::WriteFile(Screen({FrameBlock(0, 0, 2, 2, 0, true, 1, 10)}));
  const size_t second = one.size() - 1;  // where the trailer of the one-frame file stands
  struct Cut {
    const char *name;
    size_t at;
  };
  const Cut cuts[] = {{"in the graphic control", second + 4},
                      {"after the image descriptor", second + 8 + 10},
                      {"after the code size", second + 8 + 11},
                      {"inside the data", second + 8 + 13}};
  for (const Cut &c : cuts) {
    MNGImageObj *object = nullptr;
    ASSERT_EQ(Convert(Bytes(whole.begin(), whole.begin() + long(c.at)), &object), 0) << c.name;
    ASSERT_NE(object, nullptr);
    const ImageID image = FillImageSlot(kMNGImage, kImageOwned, reinterpret_cast<uintptr_t>(object));
    const Rect dest{0, 0, 2, 2};
    draw_fixture::FillDevice(0, 0, 2, 2, 0x808080);
    EXPECT_EQ(IDraw(image, nullptr, &dest, kImageBlack, kImageWhite, kImageBlack, kImageWhite), 0);
    EXPECT_TRUE(Shows(c.name, 2, 2, "RR\nRR\n"));
    EXPECT_EQ(IRelease(image), 0);
  }
}

}  // namespace
}  // namespace gif_to_mng_test
