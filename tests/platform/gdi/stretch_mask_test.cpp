// StretchBlt against the nearest-pixel formula, growing and shrinking, and
// MaskBlt with both of its codes, against oracles and pictures drawn by
// hand.
#include "tests/platform/gdi/dib_bytes.h"
#include "tests/platform/gdi/gdi_test_kit.h"
#include "tests/support/text_picture.h"

namespace stretch_mask_test {
using namespace platform;
using dib_bytes::Bytes;
using gdi_test_kit::Canvas;
using StretchMaskTest = gdi_test_kit::GdiTest;

// The table is read in both directions. Paint looks a symbol up to get its pixel, and Shows passes
// the same table to the picture matcher, so painted inputs and expected pictures share one set of
// colours.
const text_picture::Legend kInks{{'.', 0xFFFFFF}, {'#', 0x000000}, {'r', 0xFF0000},
                                 {'b', 0x0000FF}, {'g', 0x808080}, {'c', 0x00FFFF}};

::testing::AssertionResult Shows(const char *name, const Canvas &canvas, const char *picture) {
  const auto &s = canvas.surface();
  return text_picture::MatchesPicture(name, s.pixels, s.width, s.height, s.stride, kInks, picture);
}

// Starts at the top left and takes one character per pixel. A symbol with no ink in kInks leaves
// its pixel as it was but still moves x on, so the columns after it stay aligned.
void Paint(Canvas &canvas, const char *rows) {
  int x = 0, y = 0;
  for (const char *p = rows; *p; ++p) {
    if (*p == '\n') {
      x = 0, ++y;
      continue;
    }
    for (const text_picture::Ink &ink : kInks)
      if (ink.symbol == *p) canvas.Set(x, y, ink.pixel);
    ++x;
  }
}

// The source pixel under the centre of destination pixel i of n, for a
// source run of m from `first`.
int Nearest(int first, int m, int i, int n) { return first + (2 * i + 1) * m / (2 * n); }

// Holds no destination corner, because the test draws each case at (1, 1). The source rectangle
// may reach outside the source canvas.
struct StretchCase {
  const char *what;
  int sourceX, sourceY, sourceWidth, sourceHeight, width, height;
};

TEST_F(StretchMaskTest, EachDestinationPixelTakesTheSourcePixelUnderItsCentre) {
  const StretchCase cases[] = {
      {"shrinking 7 x 5 to 3 x 2", 1, 2, 7, 5, 3, 2},
      {"growing 3 x 2 to 7 x 5", 2, 1, 3, 2, 7, 5},
      {"the same size", 0, 0, 5, 5, 5, 5},
      {"growing across, shrinking down", 3, 0, 4, 6, 9, 2},
      {"one pixel to 4 x 3", 9, 7, 1, 1, 4, 3},
      {"8 x 3 to 8 x 7", 2, 5, 8, 3, 8, 7},
      {"the source partly outside", 7, 5, 6, 6, 9, 7},
      {"the same size, the source partly outside on the right and below", 7, 5, 6, 6, 6, 6},
      {"the same size, the source partly outside on the left and above", -2, -3, 6, 6, 6, 6},
      {"the same size, past the canvas, the source outside on every side", -3, -1, 14, 10, 14, 10},
      {"the same size, the source wholly outside", 10, 0, 3, 3, 3, 3},
  };
  Canvas source(10, 8);
  // Red holds the column and green the row, so each source pixel has its own colour and a wrong
  // one tells where it was read: (3, 2) is 0x030240. The blue of 0x40 keeps them all apart from
  // the white background.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) source.Set(x, y, uint32_t(x) << 16 | uint32_t(y) << 8 | 0x40);
  for (const StretchCase &c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, so nothing drawn by the case before can pass for a result. Starting
    // at (1, 1), the 14 x 10 case runs past the right and bottom edges, while smaller ones leave a
    // white border that must stay white.
    Canvas canvas(12, 9, 0xFFFFFF);
    ASSERT_TRUE(SetStretchBltMode(canvas.dc(), COLORONCOLOR));
    ASSERT_TRUE(StretchBlt(canvas.dc(), 1, 1, c.width, c.height, source.dc(), c.sourceX, c.sourceY, c.sourceWidth,
                           c.sourceHeight, SRCCOPY));
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 12; ++x) {
        uint32_t expected = 0xFFFFFF;
        if (x >= 1 && x < 1 + c.width && y >= 1 && y < 1 + c.height) {
          // For 7 x 5 to 3 x 2 from (1, 2), the columns are 1 + 7/6, 1 + 21/6 and 1 + 35/6, that
          // is 2, 4 and 6, and the rows 2 + 5/4 and 2 + 15/4, that is 3 and 5. The divided term is
          // not negative even when the source starts left of 0, so the division rounds down.
          const int sx = Nearest(c.sourceX, c.sourceWidth, x - 1, c.width);
          const int sy = Nearest(c.sourceY, c.sourceHeight, y - 1, c.height);
          if (sx >= 0 && sx < 10 && sy >= 0 && sy < 8) expected = source.At(sx, sy);  // none is read outside the source
        }
        ASSERT_EQ(canvas.At(x, y), expected) << "pixel " << x << ", " << y;
      }
  }
}

TEST_F(StretchMaskTest, GrowingAndShrinkingPictures) {
  Canvas small(3, 2);
  Paint(small, "rb#\n#.r");
  Canvas grown(9, 5, 0x808080);
  ASSERT_TRUE(StretchBlt(grown.dc(), 1, 1, 7, 3, small.dc(), 0, 0, 3, 2, SRCCOPY));
  // Columns 3 to 7 give (2i + 1) * 3 / 14 = 0, 0, 1, 1, 1, 2, 2, so the inks are 2, 3 and 2 wide.
  // Rows 2 to 3 give 0, 1, 1. The grey frame shows that nothing is drawn outside the rectangle.
  EXPECT_TRUE(Shows("grown", grown, R"(
      ggggggggg
      grrbbb##g
      g##...rrg
      g##...rrg
      ggggggggg
  )"));

  Canvas large(6, 4);
  // Halving takes columns 1, 3, 5 and rows 1, 3, just where the inks stand. Any other choice would
  // bring in white.
  Paint(large, "......\n.r.b.#\n......\n.#.c.r");
  Canvas shrunk(4, 3);
  ASSERT_TRUE(StretchBlt(shrunk.dc(), 0, 0, 3, 2, large.dc(), 0, 0, 6, 4, SRCCOPY));
  EXPECT_TRUE(Shows("shrunk", shrunk, R"(
      rb#.
      #cr.
      ....
  )"));
}

TEST_F(StretchMaskTest, StretchDIBitsDrawsTheImageAsItIsSeen) {
  // The 3 x 2 image of the picture above at 24 bits, bottom row first.
  dib_bytes::Fields f;
  f.width = 3;
  f.height = 2;
  f.bitCount = 24;
  const Bytes header = dib_bytes::InfoHeader(f);
  // Pixels are stored blue, green, red, and each row of 9 bytes is padded to 12, since DIB rows
  // end on a 4-byte boundary.
  const Bytes rows = {0, 0, 0,    0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0, 0, 0,   // # . r
                      0, 0, 0xFF, 0xFF, 0,    0,    0, 0, 0,    0, 0, 0};  // r b #
  Canvas grown(9, 5, 0x808080);
  // The result counts source lines, 2 here, not the 3 rows drawn.
  EXPECT_EQ(StretchDIBits(grown.dc(), 1, 1, 7, 3, 0, 0, 3, 2, rows.data(), rows.size(),
                          reinterpret_cast<const BITMAPINFO *>(header.data()), header.size(), DIB_RGB_COLORS, SRCCOPY),
            2);
  EXPECT_TRUE(Shows("grown from bits", grown, R"(
      ggggggggg
      grrbbb##g
      g##...rrg
      g##...rrg
      ggggggggg
  )"));
  Canvas part(3, 2, 0x808080);
  // Source y = 1 counts from the top of the image as seen, so it picks the lower row, although
  // that row is stored first. Counted from the bottom it would give blue and black instead of
  // white and red.
  EXPECT_EQ(StretchDIBits(part.dc(), 0, 0, 2, 1, 1, 1, 2, 1, rows.data(), rows.size(),
                          reinterpret_cast<const BITMAPINFO *>(header.data()), header.size(), DIB_RGB_COLORS, SRCCOPY),
            1);
  EXPECT_TRUE(Shows("the lower right of the image", part, R"(
      .rg
      ggg
  )"));
}

TEST_F(StretchMaskTest, MirroringExtentsAreRefused) {
  Canvas source(2, 2), canvas(2, 2);
  // Starting at 2 with an extent of -2 covers the same 2 x 2 area backwards, so only the sign
  // gives a reason to refuse. The next call does the same with the source height.
  EXPECT_FALSE(StretchBlt(canvas.dc(), 2, 0, -2, 2, source.dc(), 0, 0, 2, 2, SRCCOPY));
  EXPECT_FALSE(StretchBlt(canvas.dc(), 0, 0, 2, 2, source.dc(), 0, 2, 2, -2, SRCCOPY));
  EXPECT_EQ(canvas.Pixels(), std::vector<uint32_t>(4, 0xFFFFFF));
}

// A one-bit bitmap of rows of up to 8 pixels.
HBITMAP MaskOf(int width, int height, const uint8_t *rows) {
  // CreateBitmap takes rows padded to 16 bits, so each row gets a word. Its first byte holds the
  // pixels, the leftmost in the highest bit, and writing through a byte pointer keeps that order
  // whatever the byte order of the machine. The caller must delete the bitmap returned.
  std::vector<uint16_t> words(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) reinterpret_cast<uint8_t *>(words.data())[2 * y] = rows[y];
  return CreateBitmap(width, height, 1, 1, words.data());
}

TEST_F(StretchMaskTest, MaskBltCopiesTheSourceWhereItsCodeSaysAndKeepsTheDestinationElsewhere) {
  const uint8_t maskRows[] = {0x5B, 0xC3, 0x3C, 0x81, 0xFF, 0x00};
  const HBITMAP mask = MaskOf(8, 6, maskRows);
  struct Case {
    const char *what;
    // The top byte is the operation where the mask bit is 0, the next byte the one where it is 1.
    // 0xCC copies the source and 0xAA keeps the destination, so swapping them swaps the two
    // halves.
    uint32_t rop4;
    bool copiesWhereSet;  // the source where the mask bit is 1
  } cases[] = {{"0xCCAA0020", 0xCCAA0020, false}, {"0xAACC0020", 0xAACC0020, true}};
  Canvas source(8, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) source.Set(x, y, 0x100000u * uint32_t(x) + 0x1000u * uint32_t(y) + 7);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(8, 6, 0x0000FF);
    // The three origins differ, so mixing them up shows: destination columns 2 to 6 go with source
    // columns 1 to 5 and mask columns 3 to 7.
    ASSERT_TRUE(MaskBlt(canvas.dc(), 2, 1, 5, 4, source.dc(), 1, 0, mask, 3, 2, c.rop4));
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        uint32_t expected = 0x0000FF;
        // Mask pixels past its right edge are not read: those pixels stay.
        const int mx = x - 2 + 3, my = y - 1 + 2;
        if (x >= 2 && x < 7 && y >= 1 && y < 5 && mx < 8 && my < 6) {
          // At (2, 1) the mask pixel is (3, 2): 0x3C >> 4 & 1 is 1, so 0xAACC0020 copies source
          // pixel (1, 0) there and 0xCCAA0020 leaves the blue.
          const bool set = maskRows[my] >> (7 - mx) & 1;
          if (set == c.copiesWhereSet) expected = source.At(x - 2 + 1, y - 1);
        }
        ASSERT_EQ(canvas.At(x, y), expected) << "pixel " << x << ", " << y;
      }
  }
  DeleteObject(mask);
}

TEST_F(StretchMaskTest, MaskedPictures) {
  const uint8_t maskRows[] = {0xC0, 0xA0, 0x10};  // 1100, 1010, 0001
  const HBITMAP mask = MaskOf(4, 3, maskRows);
  Canvas source(4, 3, 0xFF0000);
  Canvas kept(4, 3, 0x0000FF), copied(4, 3, 0x0000FF);
  ASSERT_TRUE(MaskBlt(kept.dc(), 0, 0, 4, 3, source.dc(), 0, 0, mask, 0, 0, 0xCCAA0020));
  ASSERT_TRUE(MaskBlt(copied.dc(), 0, 0, 4, 3, source.dc(), 0, 0, mask, 0, 0, 0xAACC0020));
  EXPECT_TRUE(Shows("destination kept where the mask is set", kept, R"(
      bbrr
      brbr
      rrrb
  )"));
  EXPECT_TRUE(Shows("source copied where the mask is set", copied, R"(
      rrbb
      rbrb
      bbbr
  )"));
  Canvas colourMask(4, 3);
  // The handle is only borrowed from the canvas's DC, so it is not deleted here, unlike the mask
  // made by MaskOf.
  EXPECT_FALSE(MaskBlt(kept.dc(), 0, 0, 4, 3, source.dc(), 0, 0, HBITMAP(GetCurrentObject(colourMask.dc(), OBJ_BITMAP)),
                       0, 0, 0xCCAA0020))
      << "a mask has one bit a pixel";
  DeleteObject(mask);
}
}  // namespace stretch_mask_test
