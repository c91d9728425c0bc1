// Text drawn through a clip of one box, which is cut by arithmetic, paints
// the pixels the region path paints for the same clip: the second drawing
// has a clip with one pixel taken out inside the text, which makes the clip
// (and the text's part of it) several boxes. Every pixel but that one must
// match, on a context whose origin is moved on its surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/fonts.h"
#include "tests/platform/gdi/gdi_test_kit.h"
#include "tests/support/test_fonts.h"

namespace text_out_clip_paths_test {
using namespace platform;
using gdi_detail::Surface;

constexpr int kWidth = 40, kHeight = 24;
constexpr uint32_t kPaper = 0x123456;  // the surface before drawing

struct Drawing {
  const char *name;
  int x, y;                        // where the text is drawn, logical
  RECT clip;                       // the context's clip, device coordinates
  uint32_t options = 0;            // ETO_ flags, with `rect`
  RECT rect{0, 0, 0, 0};
  int bkMode = TRANSPARENT;
  const char *text = "AiW";
  COLORREF colour = RGB(0, 0, 0);
  int weight = FW_NORMAL;
  bool italic = false, underline = false;
  POINT origin{3, 2};  // the context's origin on the surface
  bool paints = true;  // whether any pixel of it lies in the clip
};

class TextOutClipPathsTest : public gdi_test_kit::GdiTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(zrtest::PinTestFonts());
    GdiTest::SetUp();
  }

  // The surface after the drawing with the context's clip `clip`, less
  // the pixel `hole` when one is given (device coordinates).
  static std::shared_ptr<Surface> Draw(const Drawing &d, const POINT *hole) {
    std::shared_ptr<Surface> surface = Surface::Make(kWidth, kHeight, 32);
    for (int y = 0; y < kHeight; ++y) std::fill_n(surface->Row(y), kWidth, kPaper);
    const HDC dc = CreateSurfaceDc(surface, 32, d.origin, nullptr);
    EXPECT_NE(dc, 0u);
    HRGN clip = CreateRectRgnIndirect(&d.clip);
    if (hole) {
      const HRGN out = CreateRectRgn(hole->x, hole->y, hole->x + 1, hole->y + 1);
      EXPECT_EQ(CombineRgn(clip, clip, out, RGN_DIFF), COMPLEXREGION);
      DeleteObject(out);
    }
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
    LOGFONTA request{};
    request.lfHeight = -10;
    request.lfWeight = d.weight;
    request.lfItalic = d.italic;
    request.lfUnderline = d.underline;
    request.lfCharSet = ANSI_CHARSET;
    std::strcpy(request.lfFaceName, "ZrTest");
    const HFONT font = CreateFontIndirectA(&request);
    EXPECT_NE(font, 0u);
    const HGDIOBJ previous = SelectObject(dc, font);
    SetTextColor(dc, d.colour);
    SetBkColor(dc, RGB(0xC0, 0xC0, 0xC0));
    SetBkMode(dc, d.bkMode);
    const RECT *rect = d.options ? &d.rect : nullptr;
    EXPECT_TRUE(ExtTextOutA(dc, d.x, d.y, d.options, rect, d.text, uint32_t(std::strlen(d.text)), nullptr));
    SelectObject(dc, previous);
    DeleteObject(font);
    EXPECT_TRUE(DeleteDC(dc));
    return surface;
  }
};

TEST_F(TextOutClipPathsTest, AClipOfOneBoxPaintsAsTheRegionPath) {
  const RECT kMiddle{4, 3, 30, 18};
  const Drawing cases[] = {
      {.name = "inside the clip", .x = 5, .y = 4, .clip = kMiddle},
      {.name = "across the clip's left edge", .x = -1, .y = 4, .clip = kMiddle},
      {.name = "across the clip's right edge", .x = 24, .y = 4, .clip = kMiddle},
      {.name = "across the clip's top edge", .x = 6, .y = -3, .clip = kMiddle},
      {.name = "across the clip's bottom edge", .x = 6, .y = 12, .clip = kMiddle},
      {.name = "across the surface's left and top edges", .x = -4, .y = -4, .clip = RECT{-10, -10, 20, 15}},
      {.name = "across the surface's right and bottom edges", .x = 31, .y = 16, .clip = RECT{0, 0, 50, 40}},
      {.name = "wholly outside the clip", .x = 5, .y = 4, .clip = RECT{24, 16, 30, 18}, .paints = false},
      {.name = "opaque, across the clip's right edge", .x = 24, .y = 4, .clip = kMiddle, .bkMode = OPAQUE},
      {.name = "opaque, across the clip's top edge, in red",
       .x = 6,
       .y = -3,
       .clip = kMiddle,
       .bkMode = OPAQUE,
       .colour = RGB(255, 0, 0)},
      {.name = "ETO_OPAQUE, its rect across the clip",
       .x = 6,
       .y = 5,
       .clip = kMiddle,
       .options = ETO_OPAQUE,
       .rect = RECT{0, 1, 20, 12}},
      {.name = "ETO_OPAQUE, its rect inside the clip",
       .x = 9,
       .y = 6,
       .clip = kMiddle,
       .options = ETO_OPAQUE,
       .rect = RECT{8, 6, 20, 14}},
      {.name = "ETO_OPAQUE, its rect and the text wholly outside the clip",
       .x = 6,
       .y = 5,
       .clip = RECT{26, 4, 30, 18},
       .options = ETO_OPAQUE,
       .rect = RECT{0, 0, 10, 12},
       .paints = false},
      {.name = "ETO_OPAQUE and ETO_CLIPPED, opaque",
       .x = 6,
       .y = 5,
       .clip = kMiddle,
       .options = ETO_OPAQUE | ETO_CLIPPED,
       .rect = RECT{2, 3, 14, 11},
       .bkMode = OPAQUE},
      {.name = "ETO_CLIPPED, its rect across the clip",
       .x = 2,
       .y = 5,
       .clip = kMiddle,
       .options = ETO_CLIPPED,
       .rect = RECT{-4, 0, 12, 10}},
      {.name = "ETO_OPAQUE with no text",
       .x = 6,
       .y = 5,
       .clip = kMiddle,
       .options = ETO_OPAQUE,
       .rect = RECT{0, 1, 20, 12},
       .text = ""},
      {.name = "bold, in blue",
       .x = 5,
       .y = 4,
       .clip = kMiddle,
       .text = "WAi",
       .colour = RGB(0, 0, 255),
       .weight = FW_BOLD},
      {.name = "slanted and underlined, across the right edge",
       .x = 22,
       .y = 6,
       .clip = kMiddle,
       .colour = RGB(0, 128, 0),
       .italic = true,
       .underline = true},
      {.name = "on a context at the surface's origin",
       .x = 5,
       .y = 4,
       .clip = kMiddle,
       .options = ETO_OPAQUE,
       .rect = RECT{4, 4, 16, 14},
       .bkMode = OPAQUE,
       .text = "iW",
       .colour = RGB(255, 0, 0),
       .origin = POINT{0, 0}},
  };
  for (const Drawing &d : cases) {
    SCOPED_TRACE(d.name);
    // The hole: a pixel inside both the clip and the text's first cell
    // (device coordinates), where the text has ink or paper to paint.
    const POINT hole{std::clamp(d.x + 2, int(d.clip.left), int(d.clip.right) - 1),
                     std::clamp(d.y + 5, int(d.clip.top), int(d.clip.bottom) - 1)};
    const std::shared_ptr<Surface> oneBox = Draw(d, nullptr), boxes = Draw(d, &hole);
    int painted = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t pixel = oneBox->Row(y)[x] & 0xFFFFFF;
        if (pixel != kPaper) ++painted;
        const bool inHole = x == hole.x + d.origin.x && y == hole.y + d.origin.y;
        if (!inHole) {
          EXPECT_EQ(pixel, boxes->Row(y)[x] & 0xFFFFFF) << "at " << x << "," << y;
        }
        // Nothing lands outside the clip.
        const int dx = x - d.origin.x, dy = y - d.origin.y;
        if (dx < d.clip.left || dx >= d.clip.right || dy < d.clip.top || dy >= d.clip.bottom) {
          EXPECT_EQ(pixel, kPaper) << "outside the clip at " << x << "," << y;
        }
      }
    }
    if (d.paints)
      EXPECT_GT(painted, 0) << "the drawing painted nothing";
    else
      EXPECT_EQ(painted, 0);
  }
}
}  // namespace text_out_clip_paths_test
