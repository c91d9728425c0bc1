// Host bits of pixmaps: the row length and size answered for each depth,
// rows written and read back at the pixmap's own depth, a sub-rect, the
// colour tables handed out, reads at other depths, the bytes of a
// metafile, and hostile arguments that must be refused before a byte of
// the caller's buffer is touched.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/draw/image_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/guarded_buffer.h"

namespace {
using image_fixture::ImageTest;
using image_fixture::Same;
using Bytes = std::vector<uInt8>;

// Rows of a pattern: byte i of the rows is f(i).
template <typename F>
Bytes Pattern(size_t n, F f) {
  // The cast keeps the low eight bits, so f may return any integer: 260 is stored as 4.
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uInt8(f(i));
  return b;
}

TEST_F(ImageTest, RowBytesAndSizeAnsweredForEachDepth) {
  const Rect bounds{100, 200, 132, 232};
  // No rows are supplied, because this test asks only for measurements and colours: both calls
  // below pass a null data pointer.
  const ImageID image = PixmapOf(bounds, 8, {}, 0);
  const struct {
    // colours is how many leading table entries the call must fill; the depths from 15 up have
    // none. The last case asks for depth 0, which is answered with the pixmap's own 8.
    int32 asked, depth, rowBytes, size, colours;
  } kCases[] = {
      {8, 8, 32, 1024, 256}, {1, 1, 4, 128, 2},     {4, 4, 16, 512, 16},    {15, 15, 64, 2048, 0},
      {16, 16, 64, 2048, 0}, {24, 24, 96, 3072, 0}, {32, 32, 128, 4096, 0}, {0, 8, 32, 1024, 256},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.asked);
    // All three are read and written by the call. Zero for rowBytes and size asks for them to be
    // worked out: at depth 1, 32 pixels make 4 bytes a row, and 32 rows make 128.
    int32 depth = c.asked, rowBytes = 0, size = 0;
    Rect rect{0, 0, 0, 0};
    // The filler value shows where the call stopped: entries past the depth's own colours must
    // still hold it afterwards.
    std::vector<DColor> table(256, 0x01020304);
    ASSERT_EQ(IGetHostBits(image, 0, &depth, &rect, &rowBytes, &size, nullptr, table.data()), kErrNone);
    EXPECT_EQ(depth, c.depth);
    EXPECT_TRUE(Same(rect, bounds)) << "an empty rect is the whole pixmap";
    EXPECT_EQ(rowBytes, c.rowBytes);
    EXPECT_EQ(size, c.size);
    for (int32 i = 0; i < 256; ++i)
      EXPECT_EQ(table[size_t(i)], i < c.colours ? MIndexToDColor(i, c.depth) : 0x01020304u) << i;
  }
  // A given row length and size are kept; a rect of 3 x 5 at depth 24.
  int32 depth = 24, rowBytes = 12, size = 100;
  // Three pixels of three bytes need 9 bytes a row, so a row length of 12 and a size of 100 are
  // both larger than necessary and must come back unchanged.
  Rect rect{101, 202, 106, 205};
  ASSERT_EQ(IGetHostBits(image, 0, &depth, &rect, &rowBytes, &size, nullptr, nullptr), kErrNone);
  EXPECT_EQ(rowBytes, 12);
  EXPECT_EQ(size, 100);
  EXPECT_EQ(IRelease(image), kErrNone);
}

// Rows written at the pixmap's depth come back as they were written.
TEST_F(ImageTest, RowsComeBackAtThePixmapsDepth) {
  // Each width fills its row to the last bit, for instance 8 pixels of 4 bits in 4 bytes or 16
  // pixels of 1 bit in 2. With no padding, whole rows can be compared byte for byte. The 32-bit
  // pattern keeps the first byte of each pixel at 0, since that byte carries no colour.
  const struct {
    int32 depth, screen;
    int16 width;
    int32 rowBytes;
    uInt8 (*byte)(size_t);
  } kCases[] = {
      {32, 32, 6, 24, [](size_t i) { return uInt8(i % 4 ? i * 7 + 1 : 0); }},
      {24, 32, 5, 15, [](size_t i) { return uInt8(i * 11 + 3); }},
      {16, 32, 6, 12, [](size_t i) { return uInt8(i % 2 ? (i * 5) & 0x7F : i * 13); }},
      {8, 32, 6, 6, [](size_t i) { return uInt8(i * 17 % 221); }},
      {4, 4, 8, 4, [](size_t i) { return uInt8(i * 0x35); }},
      {1, 32, 16, 2, [](size_t i) { return uInt8(i * 0x5B + 0x21); }},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.depth);
    UseScreenPalette(c.screen);
    // The rect has four rows, from -5 up to but not including -1, so the rows must be found
    // relative to the bounds and not to the origin. The cast is needed because the sum is an int,
    // which braces will not narrow silently.
    const Rect bounds{-5, 7, -1, int16(7 + c.width)};
    const Bytes rows = Pattern(size_t(c.rowBytes) * 4, c.byte);
    const ImageID image = PixmapOf(bounds, c.depth, rows, c.rowBytes);
    int32 rowBytes = 0;
    EXPECT_EQ(HostRows(image, c.depth, Rect{0, 0, 0, 0}, &rowBytes), rows);
    EXPECT_EQ(rowBytes, c.rowBytes);
    EXPECT_EQ(IRelease(image), kErrNone);
  }
  // The palette setting outlives each pass of the loop, so the test ends on 32 whatever case
  // stands last in the table.
  UseScreenPalette(32);
}

TEST_F(ImageTest, ASubRectReadsThoseRowsTopFirst) {
  const Rect bounds{10, 20, 15, 24};  // 4 x 5 at 32 bits: byte b of row y is y * 16 + b
  const Bytes rows = Pattern(80, [](size_t i) { return i % 4 ? i : 0; });
  const ImageID image = PixmapOf(bounds, 32, rows, 16);
  // Rows 12 and 13 are the third and fourth of the pixmap, and columns 21 and 22 its second and
  // third pixels. The first pixel therefore starts at byte 2 * 16 + 4 = 36 and the second row at
  // byte 52. Reading bottom first would put 53 where 37 is expected.
  const Bytes sub = HostRows(image, 32, Rect{12, 21, 14, 23});
  const Bytes expected{0, 37, 38, 39, 0, 41, 42, 43, 0, 53, 54, 55, 0, 57, 58, 59};
  EXPECT_EQ(sub, expected);
  // The same pixels at 24 bits: R, G, B without padding.
  EXPECT_EQ(HostRows(image, 24, Rect{12, 21, 14, 23}), (Bytes{37, 38, 39, 41, 42, 43, 53, 54, 55, 57, 58, 59}));
  EXPECT_EQ(IRelease(image), kErrNone);
}

TEST_F(ImageTest, AWhitePixmapReadsAsClearBits) {
  const Rect bounds{0, 0, 9, 20};
  // Depth 1 is read back at its own depth, while depth 32 goes through the conversion to one bit;
  // both must give white as 0.
  for (int32 depth : {1, 32}) {
    const ImageID image = PixmapOf(bounds, depth, {}, 0);
    const platform::HDC dc = platform::CreateCompatibleDC(0);
    // The second word of the image entry holds the bitmap handle. Painting through a memory DC
    // changes the pixels without going through IPutHostBits.
    const platform::HGDIOBJ old = platform::SelectObject(dc, platform::HBITMAP(IValidEntry(image)->words[1]));
    EXPECT_TRUE(platform::PatBlt(dc, 0, 0, 20, 9, platform::WHITENESS));
    (void)platform::SelectObject(dc, old);
    // The bitmap has been selected out by now. GDI needs that before the bits can be read with
    // GetDIBits or the bitmap deleted.
    EXPECT_TRUE(platform::DeleteDC(dc));
    int32 rowBytes = 0;
    const Bytes bits = HostRows(image, 1, Rect{0, 0, 0, 0}, &rowBytes);
    // Twenty pixels need 3 bytes, but the row is answered as 4.
    EXPECT_EQ(rowBytes, 4);
    // No black bit among the 20 pixels of each row (the padding after them
    // is not looked at).
    for (size_t y = 0; y < 9; ++y) {
      EXPECT_EQ(bits[y * 4], 0) << depth << " row " << y;
      EXPECT_EQ(bits[y * 4 + 1], 0);
      // Pixels 16 to 19 sit in the high half of the third byte; the low half is padding.
      EXPECT_EQ(bits[y * 4 + 2] & 0xF0, 0);
    }
    EXPECT_EQ(IRelease(image), kErrNone);
  }
}

// Reads of a 32-bit pixmap at the other depths: each pixel as the
// engine's colour model makes it.
TEST_F(ImageTest, ReadsAtOtherDepthsConvertEachPixel) {
  const Rect bounds{0, 0, 3, 5};
  const std::vector<DColor> colours{0x000000, 0xFFFFFF, 0x336699, 0xCC0033, 0x00FF00, 0x808080, 0x123456, 0xFEDCBA,
                                    0x3399CC, 0x996633, 0x0000FF, 0xFFFF00, 0x66CC99, 0x404040, 0xC0C0C0};
  Bytes rows;
  // A 32-bit host pixel is a zero byte followed by red, green and blue, so five pixels make the
  // row of 20 bytes passed below.
  for (DColor c : colours) rows.insert(rows.end(), {0, uInt8(c >> 16), uInt8(c >> 8), uInt8(c)});
  const ImageID image = PixmapOf(bounds, 32, rows, 20);
  for (int32 depth : {24, 16, 8, 4, 1}) {
    SCOPED_TRACE(depth);
    int32 rowBytes = 0;
    const Bytes bits = HostRows(image, depth, Rect{0, 0, 0, 0}, &rowBytes);
    for (size_t i = 0; i < colours.size(); ++i) {
      const DColor c = colours[i];
      // The answered row length is used as the stride, because a converted row may be padded.
      const uInt8 *row = &bits[i / 5 * size_t(rowBytes)];
      const size_t x = i % 5;
      switch (depth) {
        case 24:
          EXPECT_EQ((Bytes(row + 3 * x, row + 3 * x + 3)), (Bytes{uInt8(c >> 16), uInt8(c >> 8), uInt8(c)}));
          break;
        case 16: {
          // Each channel keeps its top five bits, red highest. 0x336699 gives 6, 12 and 19, so p
          // is 6 * 1024 + 12 * 32 + 19 = 0x1993, and the bytes are expected high one first: 0x19,
          // then 0x93.
          const uInt32 p = (c >> 19 & 0x1F) << 10 | (c >> 11 & 0x1F) << 5 | (c >> 3 & 0x1F);
          EXPECT_EQ(row[2 * x], uInt8(p >> 8)) << i;
          EXPECT_EQ(row[2 * x + 1], uInt8(p)) << i;
          break;
        }
        case 8: EXPECT_EQ(row[x], DColorToMIndex(c, 8)) << i; break;
        // Two pixels share a byte, the left one in the high half.
        case 4: EXPECT_EQ((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF, DColorToMIndex(c, 4)) << i; break;
        // Depth 1 ends up here. The leftmost pixel is the top bit, so x = 4 is read from bit 3.
        default: EXPECT_EQ((row[x / 8] >> (7 - x % 8)) & 1, DColorToMIndex(c, 1)) << i; break;
      }
    }
  }
  EXPECT_EQ(IRelease(image), kErrNone);
}

// Rows of another depth over part of a pixmap are not put (and that is not
// an error); over all of it neither.
TEST_F(ImageTest, PuttingAnotherDepthChangesNothing) {
  const Rect bounds{0, 0, 4, 4};
  const Bytes rows = Pattern(64, [](size_t i) { return i % 4 ? i * 3 : 0; });
  const ImageID image = PixmapOf(bounds, 32, rows, 16);
  const Bytes other(8, 0xFF);
  const Rect part{1, 1, 3, 3};
  // Row length and size are ample for a 2 x 2 rect at depth 8, which leaves the differing depth as
  // the reason nothing is put. As the call still returns 0, only the debug text and the unchanged
  // rows tell this apart from a real put.
  std::string output = CaptureDebugOutput([&] { EXPECT_EQ(IPutHostBits(image, 0, 8, &part, 4, other.data(), 8), 0); });
  EXPECT_NE(output.find("PutBits: this case is not done yet so no bits put"), std::string::npos) << output;
  EXPECT_EQ(HostRows(image, 32, bounds), rows);
  // The same depth over part of the rows is put.
  const Bytes four = Pattern(16, [](size_t i) { return i % 4 ? 200 + i : 0; });
  output = CaptureDebugOutput([&] { EXPECT_EQ(IPutHostBits(image, 0, 32, &part, 8, four.data(), 16), 0); });
  EXPECT_NE(output.find("PutBits: depths are same and are >=8 "), std::string::npos) << output;
  Bytes expected = rows;
  // The part starts one row down and one pixel in, so its rows land at bytes 20 to 27 and 36 to
  // 43. Colour bytes of the old pattern stop at 189 and the new ones start at 201, so a misplaced
  // row shows.
  for (size_t y = 0; y < 2; ++y) std::memcpy(&expected[(y + 1) * 16 + 4], &four[y * 8], 8);
  EXPECT_EQ(HostRows(image, 32, bounds), expected);
  EXPECT_EQ(IRelease(image), kErrNone);
}

TEST_F(ImageTest, HostileHostBitsArguments) {
  const Rect bounds{0, 0, 8, 10};  // 10 x 8: 40 bytes a row at 32 bits, 2 at 1 bit
  const ImageID image = PixmapOf(bounds, 32, Bytes(320, 0), 40);
  const struct {
    // size is what the call is told, buffer what is really allocated. Each case breaks one rule
    // and keeps the rest plausible: 39 * 8 = 312 still fits in 320, so only the row length is at
    // fault, and 20 * 8 = 160 exceeds 150 although 80 bytes would hold the pixels. A row of -40
    // would pass a bare check of row length times height against the size.
    const char *what;
    int32 depth;
    Rect rect;
    int32 rowBytes, size;
    size_t buffer;
  } kCases[] = {
      {"a row shorter than the depth's", 32, {0, 0, 8, 10}, 39, 320, 320},
      {"a 1-bit row of one byte", 1, {0, 0, 8, 10}, 1, 16, 16},
      {"a size short of the rows", 32, {0, 0, 8, 10}, 40, 319, 319},
      {"a size short of rows longer than needed", 8, {0, 0, 8, 10}, 20, 150, 150},
      {"a negative row", 32, {0, 0, 8, 10}, -40, 320, 320},
      {"a negative size", 32, {0, 0, 8, 10}, 40, -1, 8},
      {"a rect past the pixmap", 32, {0, 0, 9, 10}, 40, 360, 360},
      {"a rect left of it", 32, {0, -1, 8, 10}, 44, 352, 352},
      {"depth 2", 2, {0, 0, 8, 10}, 0, 0, 64},
      {"depth 12", 12, {0, 0, 8, 10}, 0, 0, 64},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    // The buffer is exactly as long as the case says, so a write beyond either end shows in its
    // surroundings and a write inside it disturbs the 0x5A fill.
    GuardedBuffer buffer(Bytes(c.buffer, 0x5A), c.buffer);
    int32 depth = c.depth, rowBytes = c.rowBytes, size = c.size;
    Rect rect = c.rect;
    EXPECT_EQ(IGetHostBits(image, 0, &depth, &rect, &rowBytes, &size, buffer.data(), nullptr), kErrArg);
    EXPECT_EQ(Bytes(buffer.data(), buffer.end()), Bytes(c.buffer, 0x5A)) << "nothing written";
    EXPECT_TRUE(buffer.SurroundingsUnchanged());
    // The pixmap is all zeros, so any of these bytes reaching it would be seen by the read after
    // the loop.
    const Bytes bits(c.buffer, 0x77);
    EXPECT_EQ(IPutHostBits(image, 0, c.depth, &rect, c.rowBytes, bits.data(), c.size), kErrArg);
  }
  EXPECT_EQ(HostRows(image, 32, bounds), Bytes(320, 0)) << "nothing put";
  int32 depth = 32, rowBytes = 0, size = 0;
  Rect rect{0, 0, 0, 0};
  // A pixmap needs both the depth and the rect, unlike a metafile, for which both may be null.
  EXPECT_EQ(IGetHostBits(image, 0, nullptr, &rect, &rowBytes, &size, nullptr, nullptr), kErrArg);
  EXPECT_EQ(IGetHostBits(image, 0, &depth, nullptr, &rowBytes, &size, nullptr, nullptr), kErrArg);
  const Bytes bits(320, 1);
  EXPECT_EQ(IPutHostBits(image, 0, 32, nullptr, 40, bits.data(), 320), kErrArg);
  EXPECT_EQ(IPutHostBits(image, 0, 32, &bounds, 40, nullptr, 320), kErrArg);
  // Top equals bottom, so there are no rows. IPutHostBits refuses this, whereas IGetHostBits takes
  // an all-zero rect as the whole pixmap.
  const Rect empty{2, 2, 2, 6};
  EXPECT_EQ(IPutHostBits(image, 0, 32, &empty, 40, bits.data(), 320), kErrArg);
  // Images that are no pixmap.
  const ImageID window = FillImageSlot(kWindowImage, 0, 0);
  EXPECT_EQ(IGetHostBits(window, 0, &depth, &rect, &rowBytes, &size, nullptr, nullptr), kErrArg);
  EXPECT_EQ(IPutHostBits(window, 0, 32, &bounds, 40, bits.data(), 320), kErrArg);
  EXPECT_EQ(IRelease(window), kErrNone);
  EXPECT_EQ(IRelease(image), kErrNone);
}

TEST_F(ImageTest, APixmapWhoseBitmapIsOfAnotherDepthIsNotWritten) {
  ImageID image = 0;
  ASSERT_EQ(IPixmapFromBitmap(platform::CreateBitmap(4, 4, 1, 32, nullptr), &image), kErrNone);
  // The recorded depth now disagrees with the 32-bit bitmap. The put below is well formed for
  // depth 8, with 4 rows of 4 bytes, so it gets as far as the comparison with the bitmap itself.
  IPixmapOf(IValidEntry(image))->depth = 8;
  const Bytes bits(16, 1);
  const Rect all{0, 0, 4, 4};
  const std::string output =
      CaptureDebugOutput([&] { EXPECT_EQ(IPutHostBits(image, 0, 8, &all, 4, bits.data(), 16), kErrArg); });
  EXPECT_NE(output.find("destDepth doesn't match bitmap depth!"), std::string::npos) << output;
  EXPECT_EQ(IRelease(image), kErrNone);
}

TEST_F(ImageTest, AMetafilesHostBitsAreItsBytes) {
  const std::vector<uInt8> bytes = image_fixture::MetafileBytes(0, 0, 9, 9);
  ImageID image = 0;
  ASSERT_EQ(ICreatePCMetaFile(0, 8, image_fixture::MakeMetafile(0, 0, 9, 9), &image, nullptr), kErrNone);
  int32 size = 0;
  // With a null data pointer the call only reports the size, which the next call passes back in as
  // the limit on what to copy.
  ASSERT_EQ(IGetHostBits(image, 0, nullptr, nullptr, nullptr, &size, nullptr, nullptr), kErrNone);
  EXPECT_EQ(size, int32(bytes.size()));
  Bytes read(bytes.size() + 4, 0xEE);
  ASSERT_EQ(IGetHostBits(image, 0, nullptr, nullptr, nullptr, &size, read.data(), nullptr), kErrNone);
  EXPECT_EQ(Bytes(read.begin(), read.begin() + long(bytes.size())), bytes);
  size = 20;
  ASSERT_EQ(IGetHostBits(image, 0, nullptr, nullptr, nullptr, &size, read.data(), nullptr), kErrNone);
  EXPECT_EQ(size, 20) << "no more than asked";
  // The size is the one pointer a metafile cannot do without.
  EXPECT_EQ(IGetHostBits(image, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), kErrArg);
  EXPECT_EQ(IRelease(image), kErrNone);
  // A metafile still to be recorded has no bytes.
  const Rect rect{0, 0, 5, 5};
  // A zero handle together with a rect makes an image that is still to be recorded; the call above
  // gave a finished metafile and no rect.
  ASSERT_EQ(ICreatePCMetaFile(0, 8, 0, &image, &rect), kErrNone);
  const std::string output = CaptureDebugOutput(
      [&] { EXPECT_EQ(IGetHostBits(image, 0, nullptr, nullptr, nullptr, &size, nullptr, nullptr), kErrArg); });
  EXPECT_NE(output.find("error in GetEnhMetaFileBits: invalid-sized handle"), std::string::npos) << output;
  EXPECT_EQ(IRelease(image), kErrNone);
}

TEST_F(ImageTest, ImageDataOfAPixmap) {
  const Rect bounds{3, 4, 5, 7};  // 3 x 2
  const Bytes rows = Pattern(24, [](size_t i) { return i % 4 ? 10 * i : 0; });
  const ImageID image = PixmapOf(bounds, 32, rows, 12);
  // Both handles start empty and IGetImageData resizes them, so they can be reused for the second
  // call.
  UHandle bits = DSNewHandle(0), colours = DSNewHandle(0);
  int32 depth = 24, count = -1;
  Rect rect{0, 0, 0, 0};
  Point corner{};
  ASSERT_EQ(IGetImageData(image, &depth, bits, &corner, colours, &count, &rect), kErrNone);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(Same(rect, Rect{0, 0, 2, 3})) << "moved to the origin";
  EXPECT_EQ(corner.v, 3);
  EXPECT_EQ(corner.h, 4);
  int32 n = 0;
  // The data starts with a four-byte count of the bytes that follow: 2 rows of 3 pixels of 3 bytes
  // make 18, with no padding between the rows.
  std::memcpy(&n, *bits, 4);
  EXPECT_EQ(n, 18);
  EXPECT_EQ(Bytes(*bits + 4, *bits + 22),
            (Bytes{10, 20, 30, 50, 60, 70, 90, 100, 110, 130, 140, 150, 170, 180, 190, 210, 220, 230}));
  // At depth 2 the depth becomes 8, with the 256 colours of its table.
  depth = 2;
  // The first call left its moved rect here, so it is cleared to ask for the whole pixmap again.
  rect = Rect{0, 0, 0, 0};
  ASSERT_EQ(IGetImageData(image, &depth, bits, nullptr, colours, &count, &rect), kErrNone);
  EXPECT_EQ(depth, 8);
  EXPECT_EQ(count, 256);
  // Four bytes come before the 256 colours of four bytes each, so entry 7 is at offset 4 + 28 =
  // 32.
  ASSERT_EQ(DSGetHandleSize(colours), 4 + 256 * 4);
  DColor c7 = 0;
  std::memcpy(&c7, *colours + 4 + 7 * 4, 4);
  EXPECT_EQ(c7, MIndexToDColor(7, 8));
  // The corner may be left out, as the call before this one does, but the handle for the bits may
  // not.
  EXPECT_EQ(IGetImageData(image, &depth, nullptr, nullptr, colours, &count, &rect), kErrArg);
  (void)DSDisposeHandle(bits);
  (void)DSDisposeHandle(colours);
  EXPECT_EQ(IRelease(image), kErrNone);
}

}  // namespace
