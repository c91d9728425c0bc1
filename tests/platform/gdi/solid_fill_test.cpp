// Solid fills of boxes of every width from one pixel to past a row of
// sixteen-pixel blocks, and of boxes large enough to be handed to pixman:
// each pixel of the box takes the colour, no pixel beside it (left, right,
// above, below) changes, on surfaces whose rows run top down and bottom
// up, and through PatBlt at the surface's edges and under a clip.
#include <random>

#include "tests/platform/gdi/gdi_test_kit.h"

namespace solid_fill_test {
using namespace platform;
using gdi_detail::Surface;
using gdi_test_kit::Canvas;
using SolidFillTest = gdi_test_kit::GdiTest;

constexpr uint32_t kColours[] = {0x000000, 0xFFFFFF, 0x123456, 0xA5C3F0};

// A pixel no fill stores, different at each place.
uint32_t Background(int x, int y) { return 0x010203u * uint32_t(x + 1) ^ 0x0F0000u * uint32_t(y + 1) ^ 0x00FF00u; }

void PaintBackground(Surface &s) {
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) s.Row(y)[x] = Background(x, y) & 0xFFFFFF;
}

// Checks every pixel of the surface: the colour inside `box`, the
// background elsewhere.
void ExpectFilled(Surface &s, const pixman_box32_t &box, uint32_t colour) {
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      const bool in = x >= box.x1 && x < box.x2 && y >= box.y1 && y < box.y2;
      ASSERT_EQ(s.Row(y)[x] & 0xFFFFFF, in ? colour : Background(x, y) & 0xFFFFFF) << x << "," << y;
    }
}

// Widths 1 to 48 in each column from 0 to 3 (so rows start at every
// alignment), heights 1 to 3, and the boxes of 90 by 16, 64 by 64 (the
// largest stored here), 65 by 64 and 120 by 60 (pixman's), in both row
// orders and four colours.
TEST_F(SolidFillTest, EveryWidthAndAlignmentFillsItsBoxAlone) {
  struct Size {
    int width, height;
  };
  std::vector<Size> sizes;
  for (int width = 1; width <= 48; ++width)
    for (int height = 1; height <= 3; ++height) sizes.push_back({width, height});
  for (Size big : {Size{90, 16}, Size{64, 64}, Size{65, 64}, Size{120, 60}}) sizes.push_back(big);
  for (const bool bottomUp : {false, true}) {
    const std::shared_ptr<Surface> surface = Surface::MakeShared(128, 68, bottomUp);
    ASSERT_TRUE(surface);
    for (const Size size : sizes)
      for (int x = 0; x < 4; ++x)
        for (const uint32_t colour : kColours) {
          SCOPED_TRACE(testing::Message() << (bottomUp ? "bottom up " : "top down ") << size.width << "x"
                                          << size.height << " at " << x << " in " << std::hex << colour);
          PaintBackground(*surface);
          gdi_detail::Source source;
          source.pixel = colour;
          const pixman_box32_t box{x, 2, x + size.width, 2 + size.height};
          gdi_detail::PaintSurfaceBox(*surface, box, source, gdi_detail::RopTableOf2(R2_COPYPEN), POINT{0, 0});
          ExpectFilled(*surface, box, colour);
          if (HasFatalFailure()) return;
        }
  }
}

// Rects of random places and sizes, many reaching past an edge of the
// surface, with a brush of each colour, with no clip and under a clip of
// one box: each pixel inside the rect, the surface and the clip takes the
// colour, every other keeps its own.
TEST_F(SolidFillTest, RectsPastTheSurfaceAndTheClipAreCutToThem) {
  constexpr int kWidth = 70, kHeight = 40;
  std::mt19937 random(23);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    Canvas canvas(kWidth, kHeight);
    PaintBackground(canvas.surface());
    const bool clipped = round % 2 == 1;
    const RECT clipBox{int(random() % 20), int(random() % 10), 40 + int(random() % 30), 20 + int(random() % 20)};
    HRGN clip = CreateRectRgn(clipBox.left, clipBox.top, clipBox.right, clipBox.bottom);
    if (clipped) SelectClipRgn(canvas.dc(), clip);
    DeleteObject(clip);  // the context keeps a copy
    const int x = int(random() % (kWidth + 20)) - 10, y = int(random() % (kHeight + 10)) - 5;
    const int width = 1 + int(random() % 80), height = 1 + int(random() % 30);
    const COLORREF colour = kColours[round % std::size(kColours)];
    const uint32_t pixel = gdi_detail::PixelOf(colour);
    const HBRUSH brush = CreateSolidBrush(colour);
    const HGDIOBJ previous = SelectObject(canvas.dc(), brush);
    ASSERT_TRUE(PatBlt(canvas.dc(), x, y, width, height, PATCOPY));
    SelectObject(canvas.dc(), previous);
    DeleteObject(brush);
    for (int py = 0; py < kHeight; ++py)
      for (int px = 0; px < kWidth; ++px) {
        const bool inRect = px >= x && px < x + width && py >= y && py < y + height;
        const bool inClip =
            !clipped || (px >= clipBox.left && px < clipBox.right && py >= clipBox.top && py < clipBox.bottom);
        ASSERT_EQ(canvas.At(px, py), inRect && inClip ? pixel : Background(px, py) & 0xFFFFFF) << px << "," << py;
      }
  }
}
}  // namespace solid_fill_test
