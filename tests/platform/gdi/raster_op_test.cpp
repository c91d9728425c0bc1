// Raster operations against a bit-by-bit oracle: every two-operand code
// over a striped destination, every three-operand code of PatBlt (those
// that read a source refused), with solid and pattern brushes, through a
// clip of several boxes.
#include <random>

#include "tests/platform/gdi/gdi_test_kit.h"

namespace raster_op_test {
using namespace platform;
using gdi_test_kit::Canvas;
using RasterOpTest = gdi_test_kit::GdiTest;

// Black and white give each bit position a 0 and a 1 as destination, and the mixed values have
// unlike bytes, so that swapped colour channels would show.
constexpr uint32_t kStripes[] = {0x000000, 0xFFFFFF, 0x123456, 0xA5C3F0, 0x0F0F0F, 0xF00F5A};

// Result of a truth table whose bit (p << 1 | d) is the result, bit by bit.
uint32_t Apply2(unsigned table, uint32_t p, uint32_t d) {
  // Bits 24 to 31 stay zero, so a pixel compared with the result must have a clear top byte too.
  uint32_t out = 0;
  for (int bit = 0; bit < 24; ++bit) {
    // R2_XORPEN is 7, hence table 6, binary 0110: a pen bit 1 over a destination bit 0 gives index
    // 2, whose table bit is 1; both bits 1 give index 3, whose bit is 0.
    const unsigned index = (p >> bit & 1) << 1 | (d >> bit & 1);
    out |= uint32_t(table >> index & 1) << bit;
  }
  return out;
}

// The truth table is bits 16 to 23 of the code, indexed by p << 2 | s << 1 | d; the low word is
// not looked at. PATINVERT has the table 0x5A: p = 1, s = 0, d = 0 gives index 4, a set bit, and
// with d = 1 index 5, a clear one.
uint32_t Apply3(uint32_t rop, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t out = 0;
  for (int bit = 0; bit < 24; ++bit) {
    const unsigned index = (p >> bit & 1) << 2 | (s >> bit & 1) << 1 | (d >> bit & 1);
    out |= uint32_t(rop >> (16 + index) & 1) << bit;
  }
  return out;
}

// One-bit operands are enough: the upper 23 bits have index 0 on both sides and cannot differ.
// SRCCOPY, table 0xCC, is caught at p = 0, d = 0, where index 0 gives 0 and index 2 gives 1.
bool ReadsSource(uint32_t rop) {
  for (uint32_t p : {0u, 1u})
    for (uint32_t d : {0u, 1u})
      if (Apply3(rop, p, 0, d) != Apply3(rop, p, 1, d)) return true;
  return false;
}

void Stripe(Canvas &canvas) {
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) canvas.Set(x, y, kStripes[(x + y) % std::size(kStripes)]);
}

TEST_F(RasterOpTest, EveryTwoOperandCodeCombinesPenAndDestinationBitByBit) {
  const COLORREF pen = RGB(0x5A, 0xC3, 0x1E);
  // The same colour as a pixel, with red in the high byte; a COLORREF has red in the low one.
  const uint32_t penPixel = 0x5AC31E;
  const HBRUSH brush = CreateSolidBrush(pen);
  const HRGN all = CreateRectRgn(0, 0, 6, 6);
  // The codes run from 1 to 16 in the order of their truth tables, so code - 1 is the table:
  // R2_COPYPEN, 13, gives 12, binary 1100, which is the pen bit whatever the destination.
  for (int rop2 = R2_BLACK; rop2 <= R2_WHITE; ++rop2) {
    SCOPED_TRACE(rop2);
    // A new canvas for each code, or it would combine with what the code before it left.
    Canvas canvas(6, 6);
    Stripe(canvas);
    const std::vector<uint32_t> before = canvas.Pixels();
    const HGDIOBJ old = SelectObject(canvas.dc(), brush);
    SetROP2(canvas.dc(), rop2);
    ASSERT_TRUE(PaintRgn(canvas.dc(), all));
    for (int i = 0; i < 36; ++i)
      ASSERT_EQ(canvas.Pixels()[size_t(i)], Apply2(unsigned(rop2 - 1), penPixel, before[size_t(i)])) << "pixel " << i;
    SelectObject(canvas.dc(), old);
  }
  DeleteObject(all);
  DeleteObject(brush);
}

TEST_F(RasterOpTest, PatBltAppliesEveryCodeThatReadsNoSourceAndRefusesTheRest) {
  const HBRUSH brush = CreateSolidBrush(RGB(0x5A, 0xC3, 0x1E));
  int drawn = 0;
  for (uint32_t index = 0; index < 256; ++index) {
    // The low word is left zero, unlike in the named codes, so the operation has to be found from
    // the table byte alone.
    const uint32_t rop = index << 16;
    SCOPED_TRACE(index);
    Canvas canvas(6, 4);
    Stripe(canvas);
    const std::vector<uint32_t> before = canvas.Pixels();
    const HGDIOBJ old = SelectObject(canvas.dc(), brush);
    const bool done = PatBlt(canvas.dc(), 1, 1, 4, 2, rop);
    // Put back ahead of the checks, so that the refused path, which continues early, leaves the
    // brush unselected as well.
    SelectObject(canvas.dc(), old);
    if (ReadsSource(rop)) {
      EXPECT_FALSE(done);
      EXPECT_EQ(canvas.Pixels(), before) << "a refused code paints nothing";
      continue;
    }
    ++drawn;
    ASSERT_TRUE(done);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        const uint32_t d = before[size_t(y * 6 + x)];
        // The 4 x 2 rect leaves a border of one pixel on each side, where paint outside the rect
        // would show.
        const bool inside = x >= 1 && x < 5 && y >= 1 && y < 3;
        ASSERT_EQ(canvas.At(x, y), inside ? Apply3(rop, 0x5AC31E, 0, d) : d) << x << "," << y;
      }
  }
  // Without a source, table bits 2 and 3 must repeat bits 0 and 1, and bits 6 and 7 repeat 4 and
  // 5; four free bits make 16 codes.
  EXPECT_EQ(drawn, 16) << "sixteen codes read only the pattern and the destination";
  DeleteObject(brush);
}

// The named codes the drawing code uses, each against the oracle, with a
// pattern brush whose cells differ and a clip of several boxes: whatever
// way a code is painted, it must give what the truth table says.
TEST_F(RasterOpTest, NamedCodesWithAPatternThroughAClipMatchTheTruthTable) {
  const uint8_t rows[8] = {0xA5, 0x5A, 0xFF, 0x00, 0x81, 0x42, 0x24, 0x18};
  // Rows of whole 16-bit words.
  uint8_t words[16] = {};
  for (int i = 0; i < 8; ++i) words[2 * i] = rows[i];
  const HBITMAP bits = CreateBitmap(8, 8, 1, 1, words);
  const HBRUSH pattern = CreatePatternBrush(bits);
  // The bitmap goes before the brush is first used, so the brush must hold the pattern by itself.
  DeleteObject(bits);
  const HBRUSH solid = CreateSolidBrush(RGB(0x10, 0x80, 0xF0));
  const HRGN clip = CreateRectRgn(2, 2, 14, 5);
  const HRGN second = CreateRectRgn(5, 7, 9, 12);
  // Two boxes with rows 5 and 6 empty between them, and of different widths.
  CombineRgn(clip, clip, second, RGN_OR);
  // A fixed seed gives the same pixels on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (uint32_t rop : {PATCOPY, PATINVERT, DSTINVERT, DPo, DPa, BLACKNESS, WHITENESS}) {
    for (HBRUSH brush : {solid, pattern}) {
      SCOPED_TRACE(testing::Message() << std::hex << rop << (brush == solid ? " solid" : " pattern"));
      Canvas canvas(16, 14);
      for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 16; ++x) canvas.Set(x, y, random() & 0xFFFFFF);
      const std::vector<uint32_t> before = canvas.Pixels();
      const HGDIOBJ old = SelectObject(canvas.dc(), brush);
      // These two colours matter to the one-bit pattern only; the solid brush keeps its own.
      SetTextColor(canvas.dc(), RGB(0x11, 0x22, 0x33));
      SetBkColor(canvas.dc(), RGB(0xEE, 0xDD, 0xCC));
      SetBrushOrgEx(canvas.dc(), 3, 6, nullptr);
      SelectClipRgn(canvas.dc(), clip);
      // The rect reaches at least one pixel past the clip on each side, so the clip alone decides
      // where paint ends.
      ASSERT_TRUE(PatBlt(canvas.dc(), 1, 1, 14, 12, rop));
      for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 16; ++x) {
          const uint32_t d = before[size_t(y * 16 + x)];
          const bool inClip = (x >= 2 && x < 14 && y >= 2 && y < 5) || (x >= 5 && x < 9 && y >= 7 && y < 12);
          const bool inRect = x >= 1 && x < 15 && y >= 1 && y < 13;
          // For the pattern, the + 8 keeps the remainder from being negative left of or above the
          // origin. At (2, 2) the row is -4, taken as 4, and the column -1, taken as 7: the last
          // bit of 0x81 is 1, the background colour.
          uint32_t p = 0x1080F0;
          if (brush == pattern) {
            // Bit 1 paints the background colour, 0 the text colour; the
            // brush origin moves the pattern's top-left cell there.
            const int row = ((y - 6) % 8 + 8) % 8, column = ((x - 3) % 8 + 8) % 8;
            p = (rows[row] >> (7 - column) & 1) ? 0xEEDDCC : 0x112233;
          }
          ASSERT_EQ(canvas.At(x, y), inClip && inRect ? Apply3(rop, p, 0, d) : d) << x << "," << y;
        }
      SelectClipRgn(canvas.dc(), 0);
      SelectObject(canvas.dc(), old);
    }
  }
  DeleteObject(clip);
  DeleteObject(second);
  DeleteObject(pattern);
  DeleteObject(solid);
}

TEST_F(RasterOpTest, ANullBrushPaintsNothingButInversionStillWorks) {
  Canvas canvas(4, 4, 0x123456);
  SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
  EXPECT_TRUE(PatBlt(canvas.dc(), 0, 0, 4, 4, PATCOPY));
  EXPECT_EQ(canvas.At(1, 1), 0x123456u);
  // DSTINVERT reads no pattern, so the null brush does not stop it. It turns over the left half
  // and InvertRect the right, and both must give 0xFFFFFF - 0x123456 = 0xEDCBA9.
  EXPECT_TRUE(PatBlt(canvas.dc(), 0, 0, 2, 4, DSTINVERT));
  const RECT right{2, 0, 4, 4};
  EXPECT_TRUE(InvertRect(canvas.dc(), &right));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas.At(x, 3), 0xEDCBA9u);
  EXPECT_FALSE(InvertRect(canvas.dc(), nullptr));
  SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
}

TEST_F(RasterOpTest, NegativeSizesAndRectsOutsideTheSurfaceAreCut) {
  Canvas canvas(4, 4, 0);
  SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
  // From (3, 3) back to (1, 1): the pixels 1 and 2 of both axes.
  EXPECT_TRUE(PatBlt(canvas.dc(), 3, 3, -2, -2, PATCOPY));
  // Columns -100 to 899 and rows 3 to 1002 are cut to the whole of row 3, the only row of the
  // surface they meet.
  EXPECT_TRUE(PatBlt(canvas.dc(), -100, 3, 1000, 1000, PATCOPY));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(canvas.At(x, y), ((x >= 1 && x < 3 && y >= 1 && y < 3) || y == 3) ? 0xFFFFFFu : 0u) << x << "," << y;
}
}  // namespace raster_op_test
