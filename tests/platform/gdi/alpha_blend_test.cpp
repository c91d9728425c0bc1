// AlphaBlend against its formula, rounding included, at constant alpha 255
// and 128, with and without the source's own alpha; a picture of a
// stretched blend; and the function found through the external-library
// loader by its library's name.
#include <random>

#include "tests/platform/gdi/dib_bytes.h"
#include "tests/platform/gdi/gdi_test_kit.h"
#include "tests/support/text_picture.h"
#include "zr/extcode.h"

namespace alpha_blend_test {
using namespace platform;
using dib_bytes::Bytes;
using gdi_test_kit::Canvas;
using AlphaBlendTest = gdi_test_kit::GdiTest;

// A memory context holding a top-down 32-bit section of premultiplied
// pixels 0xAARRGGBB.
class Premultiplied {
 public:
  Premultiplied(int width, int height) : width_(width) {
    dib_bytes::Fields f;
    f.width = width;
    // The negative height makes row 0 the top row in memory, so At(0, 0) is the top left pixel.
    f.height = -height;
    const Bytes header = dib_bytes::InfoHeader(f);
    dc_ = CreateCompatibleDC(0);
    bitmap_ = CreateDIBSection(dc_, reinterpret_cast<const BITMAPINFO *>(header.data()), header.size(), DIB_RGB_COLORS,
                               reinterpret_cast<void **>(&pixels_));
    // The displaced bitmap is kept because the destructor must select it back: a bitmap still
    // selected into a context cannot be deleted.
    previous_ = SelectObject(dc_, bitmap_);
  }
  ~Premultiplied() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  // Rows of 32-bit pixels need no padding, so the width serves as the stride. Nothing checks the
  // range; callers must stay inside the section.
  uint32_t &At(int x, int y) { return pixels_[y * width_ + x]; }

 private:
  int width_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_;
  uint32_t *pixels_ = nullptr;
};

// x * y / 255, rounded to the nearest (never half way: 255 is odd).
uint32_t Scale(uint32_t x, uint32_t y) { return (2 * x * y + 255) / 510; }

// The oracle for one pixel, with the source colours already multiplied by their alpha. Source
// 0x80400000 at constant 255 over 0x0000C8: alpha is 128, red is 64 + 0, blue is 0 + Scale(200,
// 127) = 100, giving 0x400064. The top byte of the result stays 0.
uint32_t Blend(uint32_t source, uint32_t destination, bool sourceAlpha, uint32_t constant) {
  // Without source alpha the top byte of the source is ignored and alpha is just the constant.
  const uint32_t alpha = Scale(sourceAlpha ? source >> 24 : 255, constant);
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    const uint32_t s = Scale(source >> shift & 255, constant), d = destination >> shift & 255;
    // While no source colour exceeds its alpha, s is at most alpha and the scaled destination at
    // most 255 - alpha, so the cap matters only for a colour above its alpha.
    out |= std::min<uint32_t>(255, s + Scale(d, 255 - alpha)) << shift;
  }
  return out;
}

TEST_F(AlphaBlendTest, EachPixelIsTheScaledSourceOverTheDestination) {
  struct Case {
    const char *what;
    uint8_t format, constant;
  } cases[] = {{"source alpha, constant 255", AC_SRC_ALPHA, 255},
               {"source alpha, constant 128", AC_SRC_ALPHA, 128},
               {"opaque source, constant 128", 0, 128},
               {"opaque source, constant 255", 0, 255}};
  // The fixed seed gives the same pixels on each run, so a failing pixel can be reproduced.
  std::mt19937 random(7);
  Premultiplied source(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Columns 0 and 1 pin the two extremes, fully transparent and fully opaque, which random
      // alphas might miss.
      const uint32_t a = x == 0 ? 0 : x == 1 ? 255 : random() & 255;
      uint32_t p = a << 24;
      // The remainder by a + 1 keeps each colour within 0 to a, as premultiplied pixels require.
      for (int shift : {0, 8, 16}) p |= (a ? uint32_t(random()) % (a + 1) : 0) << shift;
      source.At(x, y) = p;
    }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(18, 18);
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 18; ++x) canvas.Set(x, y, random() & 0xFFFFFF);
    // The blend overwrites its own destination operand, so the oracle needs a copy taken
    // beforehand.
    const std::vector<uint32_t> before = canvas.Pixels();
    ASSERT_TRUE(AlphaBlend(canvas.dc(), 1, 2, 16, 16, source.dc(), 0, 0, 16, 16,
                           BLENDFUNCTION{AC_SRC_OVER, 0, c.constant, c.format}));
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 18; ++x) {
        const uint32_t d = before[size_t(y * 18 + x)];
        // The 16 by 16 blend at (1, 2) covers x 1 to 16 and y 2 to 17. It ends on the last row, so
        // the loop bound stands in for a lower limit, while the side columns and top two rows must
        // stay unchanged.
        const bool inside = x >= 1 && x < 17 && y >= 2;
        const uint32_t expected = inside ? Blend(source.At(x - 1, y - 2), d, c.format, c.constant) : d;
        ASSERT_EQ(canvas.At(x, y), expected) << "pixel " << x << ", " << y;
      }
  }
}

TEST_F(AlphaBlendTest, AStretchedBlendPicture) {
  Premultiplied source(2, 1);
  source.At(0, 0) = 0xFFFF0000;  // opaque red
  source.At(1, 0) = 0x00000000;  // transparent
  const text_picture::Legend inks{{'.', 0xFFFFFF}, {'b', 0x0000FF}, {'r', 0xFF0000}, {'p', 0xFF7F7F}};
  // The fifth column lies outside the four-pixel-wide blend and must keep its fill. Each source
  // pixel is stretched to a 2 by 2 block.
  Canvas opaque(5, 2, 0x0000FF), half(5, 2, 0xFFFFFF);
  ASSERT_TRUE(
      AlphaBlend(opaque.dc(), 0, 0, 4, 2, source.dc(), 0, 0, 2, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
  // At constant alpha 128 red is 128 + 255 * 127 / 255 = 255, green and
  // blue 255 * 127 / 255 = 127.
  ASSERT_TRUE(
      AlphaBlend(half.dc(), 0, 0, 4, 2, source.dc(), 0, 0, 2, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA}));
  const auto &o = opaque.surface();
  EXPECT_TRUE(text_picture::MatchesPicture("opaque", o.pixels, 5, 2, o.stride, inks, R"(
      rrbbb
      rrbbb
  )"));
  const auto &h = half.surface();
  EXPECT_TRUE(text_picture::MatchesPicture("half", h.pixels, 5, 2, h.stride, inks, R"(
      pp...
      pp...
  )"));
}

TEST_F(AlphaBlendTest, ASourceRectOutsideTheSourceOrABadBlendIsRefused) {
  Premultiplied source(4, 4);
  Canvas canvas(4, 4);
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // Columns 1 to 4 are asked of a source whose last column is 3. The next call starts a row above
  // it, the third names an operation other than AC_SRC_OVER, and the fourth has a negative width.
  EXPECT_FALSE(AlphaBlend(canvas.dc(), 0, 0, 4, 4, source.dc(), 1, 0, 4, 4, blend));
  EXPECT_FALSE(AlphaBlend(canvas.dc(), 0, 0, 4, 4, source.dc(), 0, -1, 4, 4, blend));
  EXPECT_FALSE(AlphaBlend(canvas.dc(), 0, 0, 4, 4, source.dc(), 0, 0, 4, 4, BLENDFUNCTION{1, 0, 255, 0}));
  EXPECT_FALSE(AlphaBlend(canvas.dc(), 0, 0, -4, 4, source.dc(), 0, 0, 4, 4, blend));
  // One comparison after all four calls suffices: paint from any of them would show on the white
  // canvas.
  EXPECT_EQ(canvas.Pixels(), std::vector<uint32_t>(16, 0xFFFFFF));
}

TEST_F(AlphaBlendTest, TheLoaderAnswersAlphaBlendOfItsLibraryByName) {
  for (const char *name : {"msimg32.dll", "MSIMG32.DLL"}) {
    SCOPED_TRACE(name);
    ExtLibModule module = nullptr;
    ASSERT_EQ(LoadExternalLib(name, &module, nullptr), 0);
    void *function = nullptr;
    ASSERT_EQ(LoadExternalFunc("AlphaBlend", &module, &function), 0);
    // A name that merely begins with a known one must not match. The lookup after it shows that
    // the module still answers once a search has failed, and fetches the pointer used below.
    EXPECT_EQ(LoadExternalFunc("AlphaBlendAll", &module, &function), kExtErrNoFunction);
    ASSERT_EQ(LoadExternalFunc("AlphaBlend", &module, &function), 0);
    auto blend = reinterpret_cast<decltype(&AlphaBlend)>(function);
    Premultiplied source(1, 1);
    source.At(0, 0) = 0xFF00FF00;
    Canvas canvas(1, 1);
    EXPECT_TRUE(
        blend(canvas.dc(), 0, 0, 1, 1, source.dc(), 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
    EXPECT_EQ(canvas.At(0, 0), 0x00FF00u);
    // The module is let go only after the call through the pointer obtained from it.
    UnloadExternalLib(module);
  }
}
}  // namespace alpha_blend_test
