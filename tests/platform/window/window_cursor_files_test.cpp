// Cursor and icon files: files written byte by byte from the format
// (directory, bitmap entries of each depth with their AND masks, a PNG
// entry), read into cursors whose pixels are compared with pictures drawn
// by hand; hot spots; the entry chosen; missing files and a hostile table
// of damaged files.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/window/cursor.h"
#include "tests/platform/window/window_test_kit.h"
#include "tests/support/text_picture.h"

namespace window_cursor_files_test {
using namespace platform;
using Bytes = std::vector<uint8_t>;

// Pixels as a text picture sees them: transparent, the colours used, and
// inverting pixels ('x') apart from black ones.
constexpr uint32_t kSeeThrough = 0xFF00FF, kInvertMark = 0x00FFFF, kOdd = 0x808080;
const text_picture::Legend kLegend{{'.', kSeeThrough}, {'#', 0x000000}, {'o', 0xFFFFFF},
                                   {'x', kInvertMark},  {'R', 0xFF0000}, {'B', 0x0000FF}};

::testing::AssertionResult Shows(const CursorImage &image, const char *picture) {
  std::vector<uint32_t> pixels;
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint32_t p = image.pixels[i];
    if (i < image.inverts.size() && image.inverts[i])
      pixels.push_back(kInvertMark);
    else if (p == 0)
      pixels.push_back(kSeeThrough);
    else if (p >> 24 == 0xFF)
      pixels.push_back(p & 0xFFFFFF);
    else
      pixels.push_back(kOdd);
  }
  return text_picture::MatchesPicture("cursor", pixels.data(), image.width, image.height, image.width, kLegend,
                                      picture);
}

void Put16(Bytes *b, uint32_t v) { b->insert(b->end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(Bytes *b, uint32_t v) { b->insert(b->end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }

// One directory entry's fields and its bytes.
struct Entry {
  uint8_t width, height;
  uint16_t planesOrHotX, bitsOrHotY;
  Bytes data;
};

// The file: header, directory, the entries' bytes in order.
Bytes File(uint16_t type, const std::vector<Entry> &entries) {
  Bytes b;
  Put16(&b, 0);
  Put16(&b, type);
  Put16(&b, uint16_t(entries.size()));
  uint32_t offset = uint32_t(6 + 16 * entries.size());
  for (const Entry &e : entries) {
    b.insert(b.end(), {e.width, e.height, 0, 0});
    Put16(&b, e.planesOrHotX);
    Put16(&b, e.bitsOrHotY);
    Put32(&b, uint32_t(e.data.size()));
    Put32(&b, offset);
    offset += uint32_t(e.data.size());
  }
  for (const Entry &e : entries) b.insert(b.end(), e.data.begin(), e.data.end());
  return b;
}

// A 40-byte bitmap header of width x (2 x height), the depth and the
// colours used, then the table and rows given as they are stored.
Bytes Bitmap(int32_t width, int32_t height, uint16_t bits, uint32_t used, const Bytes &tableAndRows) {
  Bytes b;
  Put32(&b, 40);
  Put32(&b, uint32_t(width));
  Put32(&b, uint32_t(height * 2));
  Put16(&b, 1);
  Put16(&b, bits);
  for (int i = 0; i < 4; ++i) Put32(&b, 0);
  Put32(&b, used);
  Put32(&b, 0);
  b.insert(b.end(), tableAndRows.begin(), tableAndRows.end());
  return b;
}

class CursorFileTest : public ::testing::Test {
 protected:
  void SetUp() override { made_ = GetWindowObjectCounts().cursors; }
  void TearDown() override { EXPECT_EQ(GetWindowObjectCounts().cursors, made_) << "a cursor was left"; }

  static CursorImage Load(const Bytes &file, int *error = nullptr) {
    int err = -1;
    const HCURSOR cursor = CreateCursorFromFileBytes(file.data(), file.size(), &err);
    if (error) *error = err;
    CursorImage image;
    if (cursor) {
      EXPECT_EQ(err, 0);
      EXPECT_TRUE(GetCursorImage(cursor, &image));
      EXPECT_TRUE(DestroyCursor(cursor));
    }
    return image;
  }
  int made_ = 0;
};

// A monochrome cursor 4 x 2: table {black, white}; rows bottom first,
// padded to 32 bits; then the AND mask; each row holds the four
// combinations of AND and XOR bits.
TEST_F(CursorFileTest, AOneBitCursorShowsBlackWhiteTransparentAndInverted) {
  const Bytes tableAndRows = {
      0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0,  // black, white
      0x50, 0, 0, 0,                    // bottom row XOR: 0101
      0x30, 0, 0, 0,                    // top row XOR:    0011
      0xC0, 0, 0, 0,                    // bottom row AND: 1100
      0xA0, 0, 0, 0,                    // top row AND:    1010
  };
  const CursorImage image = Load(File(2, {{4, 2, 1, 0, Bitmap(4, 2, 1, 2, tableAndRows)}}));
  ASSERT_EQ(image.width, 4);
  // Top: AND 1010, XOR 0011 -> transparent, black, inverted, white.
  // Bottom: AND 1100, XOR 0101 -> transparent, inverted, black, white.
  EXPECT_TRUE(Shows(image, R"(
    .#xo
    .x#o
  )"));
  EXPECT_EQ(image.hotSpot.x, 1);
  EXPECT_EQ(image.hotSpot.y, 0);
}

// Colour entries of 4, 8 and 24 bits: the colour where AND is clear.
TEST_F(CursorFileTest, ColourEntriesOfEachDepth) {
  const Bytes mask = {0x40, 0, 0, 0};  // AND 0100: the second pixel transparent (its colour black)
  struct Case {
    const char *what;
    uint16_t bits;
    uint32_t used;
    Bytes tableAndRow;
  };
  const Case cases[] = {
      {"4 bits", 4, 3, {0, 0, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, /* row */ 0x21, 0x10, 0, 0}},
      {"8 bits", 8, 3, {0, 0, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, /* row */ 2, 1, 1, 0}},
      {"24 bits", 24, 0, {0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Bytes body = c.tableAndRow;
    body.insert(body.end(), mask.begin(), mask.end());
    const CursorImage image = Load(File(1, {{4, 1, 1, c.bits, Bitmap(4, 1, c.bits, c.used, body)}}));
    ASSERT_EQ(image.width, 4);
    // The table is {red, black, blue} (B, G, R, 0 each); the indexed rows
    // hold 2, 1, 1, 0 and the 24-bit row blue, black, black, red. The
    // second pixel's AND bit is set and its colour black: transparent.
    EXPECT_TRUE(Shows(image, R"(
      B.#R
    )"));
    EXPECT_EQ(image.hotSpot.x, 2) << "an icon points with its centre";
  }
}

// A 32-bit entry with alpha: the alpha decides, the mask is ignored.
TEST_F(CursorFileTest, AlphaOfAThirtyTwoBitEntry) {
  const Bytes body = {0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0x80, 0, 0, 0, 0,  // red opaque, blue half, clear
                      0xE0, 0, 0, 0};                                 // AND 111: ignored
  const CursorImage image = Load(File(2, {{3, 1, 0, 0, Bitmap(3, 1, 32, 0, body)}}));
  ASSERT_EQ(image.width, 3);
  EXPECT_EQ(image.pixels[0], 0xFFFF0000u);
  EXPECT_EQ(image.pixels[1], 0x80000080u) << "premultiplied";
  EXPECT_EQ(image.pixels[2], 0u);
}

// Of several entries the 32 x 32 one is taken; a PNG entry is read.
TEST_F(CursorFileTest, TheThirtyTwoPixelEntryIsChosen) {
  Bytes small = Bitmap(1, 1, 1, 2, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  Bytes rows(8 + 32 * 4 + 32 * 4, 0);  // table black, white; rows all black; AND all clear
  rows[4] = rows[5] = rows[6] = 0xFF;
  Bytes large = Bitmap(32, 32, 1, 2, rows);
  const CursorImage image = Load(File(2, {{1, 1, 0, 0, small}, {32, 32, 5, 6, large}}));
  EXPECT_EQ(image.width, 32);
  EXPECT_EQ(image.hotSpot.x, 5);
  EXPECT_EQ(image.hotSpot.y, 6);
  EXPECT_EQ(image.pixels[0], 0xFF000000u);
}

TEST_F(CursorFileTest, APngEntry) {
  // A 1 x 1 RGBA PNG of opaque blue: signature, IHDR (8 bits, colour
  // type 6), IDAT (the filter byte 0 and the pixel 00 00 FF FF, deflated),
  // IEND, each chunk with its CRC.
  const Bytes png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0x60, 0xF8, 0xFF, 0x1F, 0x00, 0x03, 0x02, 0x01, 0xFF, 0xE6, 0x77, 0x0B, 0xAE, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  const CursorImage image = Load(File(1, {{1, 1, 1, 32, png}}));
  ASSERT_EQ(image.width, 1);
  EXPECT_EQ(image.pixels[0], 0xFF0000FFu);
}

TEST_F(CursorFileTest, FilesOnDiskAndMissingOnes) {
  char folder[] = "/tmp/zr-cur-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string name = std::string(folder) + "/a.cur";
  const Bytes file = File(2, {{1, 1, 0, 0, Bitmap(1, 1, 1, 2, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0})}});
  FILE *f = std::fopen(name.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  int error = -1;
  const HCURSOR cursor = LoadCursorFromFile(name.c_str(), &error);
  EXPECT_NE(cursor, 0u);
  EXPECT_EQ(error, 0);
  const HCURSOR moved = CopyCursorWithHotSpot(cursor, 0, 0);
  EXPECT_NE(moved, 0u);
  EXPECT_EQ(CopyCursorWithHotSpot(cursor, 1, 0), 0u) << "outside the 1 x 1 image";
  EXPECT_TRUE(DestroyCursor(cursor));
  EXPECT_TRUE(DestroyCursor(moved));
  EXPECT_EQ(LoadCursorFromFile((std::string(folder) + "/none.cur").c_str(), &error), 0u);
  EXPECT_EQ(error, kCursorErrMissing);
  std::remove(name.c_str());
  rmdir(folder);
}

// Damaged files: each refused with 13, nothing made, nothing read past
// the bytes (the sanitizer watches).
TEST_F(CursorFileTest, HostileFiles) {
  const Bytes good = Bitmap(2, 2, 1, 2, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  auto patched = [&](size_t at, uint32_t value, int width) {
    Bytes b = good;
    for (int i = 0; i < width; ++i) b[at + size_t(i)] = uint8_t(value >> (8 * i));
    return File(2, {{2, 2, 0, 0, b}});
  };
  Bytes truncated = File(2, {{2, 2, 0, 0, good}});
  truncated.resize(truncated.size() - 1);
  Bytes pastEnd = File(2, {{2, 2, 0, 0, good}});
  pastEnd[6 + 12] = 0xF0;  // offset far past the file
  Bytes sizeTooBig = File(2, {{2, 2, 0, 0, good}});
  sizeTooBig[6 + 8] = 0xFF;
  sizeTooBig[6 + 9] = 0xFF;
  struct Case {
    const char *what;
    Bytes file;
  };
  const Case cases[] = {
      {"empty", {}},
      {"header only", {0, 0, 2, 0}},
      {"reserved word not 0", {1, 0, 2, 0, 1, 0}},
      {"type 3", {0, 0, 3, 0, 1, 0}},
      {"no entries", {0, 0, 2, 0, 0, 0}},
      {"directory past the end", {0, 0, 2, 0, 2, 0, 1, 1, 0, 0}},
      {"entry offset past the end", pastEnd},
      {"entry size past the end", sizeTooBig},
      {"mask rows cut short", truncated},
      {"header size below 40", patched(0, 12, 4)},
      {"width 0", patched(4, 0, 4)},
      {"width past the limit", patched(4, 257, 4)},
      {"odd doubled height", patched(8, 3, 4)},
      {"negative height", patched(8, 0xFFFFFFFC, 4)},
      {"two planes", patched(12, 2, 2)},
      {"2 bits a pixel", patched(14, 2, 2)},
      {"compressed", patched(16, 1, 4)},
      {"more colours than the depth has", patched(32, 3, 4)},
      {"a PNG entry that is no PNG", File(2, {{1, 1, 0, 0, {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0}}})},
  };
  for (const Case &c : cases) {
    int error = -1;
    EXPECT_EQ(CreateCursorFromFileBytes(c.file.data(), c.file.size(), &error), 0u) << c.what;
    EXPECT_EQ(error, kCursorErrBadData) << c.what;
  }
}

}  // namespace window_cursor_files_test
