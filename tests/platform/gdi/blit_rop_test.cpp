// BitBlt under every raster operation of three operands against a
// bit-by-bit oracle, with a solid and a pattern brush; the rules that
// convert pixels between one-bit and colour bitmaps, as tables.
#include "tests/platform/gdi/gdi_test_kit.h"

namespace blit_rop_test {
using namespace platform;
using gdi_test_kit::Canvas;
using BlitRopTest = gdi_test_kit::GdiTest;

// Both tables have five colours, and the test steps them by 2 and by 1 per row. Source and
// destination stripes therefore shift against each other from row to row, and the nine rows
// blitted bring every source colour over every destination colour.
constexpr uint32_t kSourceStripes[] = {0x000000, 0xFFFFFF, 0x3C5A96, 0xC3A569, 0x0F0F0F};
constexpr uint32_t kDestinationStripes[] = {0xFFFFFF, 0x123456, 0xA5C3F0, 0x000000, 0xF00F5A, 0x5AA55A};

// Bit (p << 2 | s << 1 | d) of bits 16 to 23 of the code is the result.
uint32_t Apply3(uint32_t rop, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t out = 0;
  for (int bit = 0; bit < 24; ++bit) {
    // For SRCCOPY the code byte is 0xCC, with bits 2, 3, 6 and 7 set: exactly the indexes whose s
    // bit is 1, so the result equals the source.
    const unsigned index = (p >> bit & 1) << 2 | (s >> bit & 1) << 1 | (d >> bit & 1);
    out |= uint32_t(rop >> (16 + index) & 1) << bit;
  }
  return out;
}

void Stripe(Canvas &canvas, const uint32_t *colours, size_t count, int step) {
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) canvas.Set(x, y, colours[size_t(x + step * y) % count]);
}

// A one-bit bitmap of 8 rows of 8 bits, the leftmost pixel in the high bit.
HBITMAP MonoBitmap(int width, int height, const uint8_t *rows) {
  // CreateBitmap takes rows padded to 16 bits, so a width of 4 or 8 still uses two bytes a row.
  // The vector starts at zero, which clears the padding.
  std::vector<uint16_t> words(size_t(height) * size_t((width + 15) / 16));
  auto *bytes = reinterpret_cast<uint8_t *>(words.data());
  const int rowBytes = (width + 15) / 16 * 2;
  // Only the first byte of each row is filled, so pixels past the eighth would be 0. The caller
  // must supply one byte per row.
  for (int y = 0; y < height; ++y) bytes[y * rowBytes] = rows[y];
  return CreateBitmap(width, height, 1, 1, words.data());
}

constexpr uint8_t kPatternRows[8] = {0x81, 0x42, 0x24, 0x18, 0xF0, 0x0F, 0xAA, 0x55};

struct BrushCase {
  const char *what;
  bool pattern;
};

TEST_F(BlitRopTest, EveryThreeOperandCodeCombinesBrushSourceAndDestinationBitByBit) {
  // These are canvas pixels, 0xRRGGBB, while RGB() puts red in the low byte; the same colours are
  // therefore written out again for the GDI calls.
  const uint32_t brushPixel = 0x5AC31E, ink = 0x102030, paper = 0xE0D0C0;
  const HBITMAP patternBits = MonoBitmap(8, 8, kPatternRows);
  const HBRUSH solid = CreateSolidBrush(RGB(0x5A, 0xC3, 0x1E));
  const HBRUSH patterned = CreatePatternBrush(patternBits);
  Canvas source(12, 11);
  Stripe(source, kSourceStripes, std::size(kSourceStripes), 2);
  for (const BrushCase &b : {BrushCase{"solid brush", false}, BrushCase{"pattern brush", true}}) {
    for (uint32_t index = 0; index < 256; ++index) {
      // Only bits 16 to 23 are set. Named codes also carry a low word, as SRCCOPY is 0x00CC0020,
      // so this test needs BitBlt to go by the operation byte alone.
      const uint32_t rop = index << 16;
      SCOPED_TRACE(::testing::Message() << b.what << ", code " << index);
      Canvas canvas(12, 11);
      Stripe(canvas, kDestinationStripes, std::size(kDestinationStripes), 1);
      const std::vector<uint32_t> before = canvas.Pixels();
      const HGDIOBJ old = SelectObject(canvas.dc(), b.pattern ? patterned : solid);
      // A one-bit pattern has no colours of its own: its 0 bits take the text colour and its 1
      // bits the background colour of the destination context.
      SetTextColor(canvas.dc(), RGB(0x10, 0x20, 0x30));
      SetBkColor(canvas.dc(), RGB(0xE0, 0xD0, 0xC0));
      ASSERT_TRUE(BitBlt(canvas.dc(), 1, 2, 10, 9, source.dc(), 2, 1, rop));
      SelectObject(canvas.dc(), old);
      for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 12; ++x) {
          const uint32_t d = before[size_t(y * 12 + x)];
          uint32_t expected = d;
          if (x >= 1 && x < 11 && y >= 2) {
            // The pattern is anchored at the device origin, not at the corner of the blit. Pixel
            // (1, 2) reads row 0x24 at bit 6, which is 0, so ink; pixel (2, 2) reads bit 5, which
            // is 1, so paper.
            const uint32_t p = !b.pattern ? brushPixel : (kPatternRows[y & 7] >> (7 - (x & 7)) & 1) ? paper : ink;
            // The blit maps destination (1, 2) to source (2, 1), hence x + 1 and y - 1.
            expected = Apply3(rop, p, source.At(x + 1, y - 1), d);
          }
          ASSERT_EQ(canvas.At(x, y), expected) << "pixel " << x << ", " << y;
        }
    }
  }
  DeleteObject(solid);
  DeleteObject(patterned);
  // Deleting a pattern brush does not delete the bitmap it was made from, so the bitmap goes
  // separately.
  DeleteObject(patternBits);
}

// A memory context holding a one-bit bitmap of the size.
struct MonoCanvas {
  MonoCanvas(int width, int height, const uint8_t *rows) {
    dc = CreateCompatibleDC(0);
    // A new memory context holds a one-bit bitmap, so without rows the compatible bitmap is
    // one-bit as well.
    bitmap = rows ? MonoBitmap(width, height, rows) : CreateCompatibleBitmap(dc, width, height);
    previous = SelectObject(dc, bitmap);
  }
  ~MonoCanvas() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  uint32_t At(int x, int y) const { return GetPixel(dc, x, y); }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previous;
};

TEST_F(BlitRopTest, AColourSourceOntoOneBitMakesItsBackgroundColourWhiteAndAllElseBlack) {
  struct Case {
    uint32_t pixel;  // of the source
    COLORREF background;
    COLORREF expected;
  } cases[] = {
      {0xFFFFFF, RGB(255, 255, 255), RGB(255, 255, 255)},
      {0x000000, RGB(255, 255, 255), RGB(0, 0, 0)},
      {0xFEFFFF, RGB(255, 255, 255), RGB(0, 0, 0)},  // near is not equal
      {0x123456, RGB(0x12, 0x34, 0x56), RGB(255, 255, 255)},
      {0x000000, RGB(0, 0, 0), RGB(255, 255, 255)},  // black is white when it is the background
      {0xFFFFFF, RGB(0, 0, 0), RGB(0, 0, 0)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.pixel << " on background " << c.background);
    Canvas source(2, 1, c.pixel);
    // The background colour is set on the source context, since that one decides which pixels turn
    // white.
    SetBkColor(source.dc(), c.background);
    MonoCanvas mono(2, 1, nullptr);
    ASSERT_TRUE(BitBlt(mono.dc, 0, 0, 2, 1, source.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(mono.At(0, 0), c.expected);
    EXPECT_EQ(mono.At(1, 0), c.expected);
  }
}

TEST_F(BlitRopTest, AOneBitSourceOntoColourPaintsZeroBitsInTextAndOneBitsInBackgroundColour) {
  struct Case {
    COLORREF text, background;
  } cases[] = {
      {RGB(0, 0, 0), RGB(255, 255, 255)},
      {RGB(255, 0, 0), RGB(0, 0, 255)},
      {RGB(255, 255, 255), RGB(0, 0, 0)},
  };
  const uint8_t rows[] = {0xA0};  // 1 0 1 0
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.text << " on " << c.background);
    MonoCanvas mono(4, 1, rows);
    // The grey fill is none of the text or background colours, so a pixel left unpainted fails the
    // check.
    Canvas canvas(4, 1, 0x777777);
    // In this direction the colours come from the destination context, the reverse of the test
    // above.
    SetTextColor(canvas.dc(), c.text);
    SetBkColor(canvas.dc(), c.background);
    ASSERT_TRUE(BitBlt(canvas.dc(), 0, 0, 4, 1, mono.dc, 0, 0, SRCCOPY));
    for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(canvas.dc(), x, 0), x % 2 ? c.text : c.background) << x;
  }
}

// The channel sum decides: 383 or more of 765 is white and 382 or less is black. A set pixel, a
// solid brush and GetNearestColor must all agree on it.
TEST_F(BlitRopTest, ColoursStoredInOneBitBitmapsBecomeTheNearerOfBlackAndWhite) {
  struct Case {
    COLORREF colour, expected;
  } cases[] = {
      {RGB(128, 128, 128), RGB(255, 255, 255)},  // 384 of 765: past half way
      {RGB(127, 127, 127), RGB(0, 0, 0)},        // 381
      {RGB(127, 128, 128), RGB(255, 255, 255)},  // 383
      {RGB(127, 127, 128), RGB(0, 0, 0)},        // 382
      {RGB(255, 0, 0), RGB(0, 0, 0)},           {RGB(255, 255, 0), RGB(255, 255, 255)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.colour);
    MonoCanvas mono(3, 1, nullptr);
    ASSERT_TRUE(SetPixelV(mono.dc, 0, 0, c.colour));
    const HBRUSH brush = CreateSolidBrush(c.colour);
    const HGDIOBJ old = SelectObject(mono.dc, brush);
    ASSERT_TRUE(PatBlt(mono.dc, 1, 0, 1, 1, PATCOPY));
    // The brush is deselected first, because it must not be deleted while a context holds it.
    SelectObject(mono.dc, old);
    DeleteObject(brush);
    EXPECT_EQ(mono.At(0, 0), c.expected) << "a pixel set";
    EXPECT_EQ(mono.At(1, 0), c.expected) << "a brush";
    EXPECT_EQ(GetNearestColor(mono.dc, c.colour), c.expected);
  }
}

TEST_F(BlitRopTest, ACompatibleBitmapTakesTheDepthOfTheBitmapItsContextHolds) {
  Canvas colour(1, 1);
  MonoCanvas mono(1, 1, nullptr);
  for (auto [dc, depth] : {std::pair{colour.dc(), 32}, std::pair{mono.dc, 1}}) {
    const HBITMAP made = CreateCompatibleBitmap(dc, 3, 3);
    BITMAP info{};
    // GetObject returns the number of bytes it stored, so this proves info was filled before the
    // depth is read.
    ASSERT_EQ(GetObject(made, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, depth);
    DeleteObject(made);
  }
}

TEST_F(BlitRopTest, CodesThatReadNoSourceNeedNone) {
  Canvas canvas(3, 1, 0x123456);
  EXPECT_TRUE(BitBlt(canvas.dc(), 0, 0, 2, 1, 0, 0, 0, BLACKNESS));
  // The third pixel lies outside the two-pixel blit and keeps its fill.
  EXPECT_EQ(canvas.Pixels(), (std::vector<uint32_t>{0, 0, 0x123456}));
  EXPECT_FALSE(BitBlt(canvas.dc(), 0, 0, 2, 1, 0, 0, 0, SRCCOPY)) << "a code that reads a source needs one";
}
}  // namespace blit_rop_test
