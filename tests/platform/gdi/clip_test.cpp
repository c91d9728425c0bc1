// Clipping: whatever is drawn, no pixel outside the clip changes and every
// pixel inside it is what drawing without a clip gives; a context on a
// window's surface draws at its origin, inside its visible part, cut by
// the surface itself.
#include <random>
#include <string>

#include "tests/platform/gdi/gdi_test_kit.h"

namespace clip_test {
using namespace platform;
using gdi_test_kit::Canvas;
using ClipTest = gdi_test_kit::GdiTest;

constexpr int kSide = 40;

int Coordinate(std::mt19937 &random) { return int(random() % (kSide + 10)) - 5; }

// Draws one random shape with the context's pen and brush.
void DrawRandomShape(HDC dc, std::mt19937 &random, uint32_t pick) {
  const int a = Coordinate(random), b = Coordinate(random), c = Coordinate(random), d = Coordinate(random);
  const int e = Coordinate(random), f = Coordinate(random);
  switch (pick % 8) {
    case 0: Ellipse(dc, a, b, c, d); break;
    case 1: RoundRect(dc, a, b, c, d, int(random() % 12), int(random() % 12)); break;
    case 2: {
      const POINT points[] = {{a, b}, {c, d}, {e, f}, {b, c}, {d, a}};
      Polygon(dc, points, 5);
      break;
    }
    case 3: Pie(dc, a, b, c, d, e, f, b, e); break;
    case 4: Arc(dc, a, b, c, d, e, f, b, e); break;
    case 5: {
      const POINT points[] = {{a, b}, {c, d}, {e, f}};
      Polyline(dc, points, 3);
      break;
    }
    case 6: PatBlt(dc, a, b, c - a, d - b, PATINVERT); break;
    default:
      MoveToEx(dc, a, b, nullptr);
      LineTo(dc, c, d);
      break;
  }
}

TEST_F(ClipTest, RandomShapesNeverTouchAPixelOutsideARandomClip) {
  std::mt19937 random(2024);
  const LOGBRUSH red{BS_SOLID, RGB(255, 0, 0), 0};
  const HPEN pens[] = {CreatePen(PS_SOLID, 1, RGB(255, 0, 0)), CreatePen(PS_DOT, 1, RGB(0, 128, 0)),
                       CreatePen(PS_SOLID, 3, RGB(0, 0, 255)),
                       ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT, 4, &red, 0, nullptr)};
  const HBRUSH brush = CreateSolidBrush(RGB(200, 100, 50));
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    Canvas clipped(kSide, kSide), whole(kSide, kSide);
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    for (int i = 0, n = 1 + int(random() % 4); i < n; ++i) {
      const int x = int(random() % kSide), y = int(random() % kSide);
      HRGN part = CreateRectRgn(x, y, x + 1 + int(random() % 20), y + 1 + int(random() % 20));
      CombineRgn(clip, clip, part, RGN_XOR);
      DeleteObject(part);
    }
    const HPEN pen = pens[random() % 4];
    const uint32_t pick = random();
    const int rop2 = random() % 2 ? R2_COPYPEN : R2_XORPEN;
    const std::mt19937 shapeRandom = random;
    for (Canvas *canvas : {&clipped, &whole}) {
      SelectObject(canvas->dc(), pen);
      SelectObject(canvas->dc(), brush);
      SetROP2(canvas->dc(), rop2);
      SetBkColor(canvas->dc(), RGB(9, 9, 9));
      std::mt19937 same = shapeRandom;
      if (canvas == &clipped) SelectClipRgn(canvas->dc(), clip);
      DrawRandomShape(canvas->dc(), same, pick);
      SelectObject(canvas->dc(), GetStockObject(BLACK_PEN));
      SelectObject(canvas->dc(), GetStockObject(WHITE_BRUSH));
    }
    random.discard(8);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const uint32_t expected = PtInRegion(clip, x, y) ? whole.At(x, y) : 0xFFFFFFu;
        ASSERT_EQ(clipped.At(x, y), expected) << "shape " << pick % 8 << " at " << x << "," << y;
      }
    DeleteObject(clip);
  }
  for (HPEN pen : pens) DeleteObject(pen);
  DeleteObject(brush);
}

TEST_F(ClipTest, AContextOnASurfaceDrawsAtItsOriginInsideItsVisiblePart) {
  using namespace gdi_detail;
  std::shared_ptr<Surface> surface = Surface::Make(12, 8, 32);
  Region visible(RECT{0, 0, 4, 3});  // device coordinates
  const HDC dc = CreateSurfaceDc(surface, 32, {5, 3}, &visible);
  ASSERT_NE(dc, 0u);
  const HRGN clip = CreateRectRgn(1, -5, 20, 2);
  SelectClipRgn(dc, clip);
  DeleteObject(clip);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  PatBlt(dc, -10, -10, 100, 100, PATCOPY);
  // Device (1..3, 0..1) is visible and in the clip: surface (6..8, 3..4).
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x)
      EXPECT_EQ(surface->Row(y)[x] & 0xFFFFFF, (x >= 6 && x < 9 && y >= 3 && y < 5) ? 0xFFFFFFu : 0u) << x << "," << y;
  EXPECT_TRUE(DeleteDC(dc));
  // Without a visible part the whole surface is drawn on.
  const HDC whole = CreateSurfaceDc(surface, 32, {0, 0}, nullptr);
  ASSERT_NE(whole, 0u);
  SelectObject(whole, GetStockObject(WHITE_BRUSH));
  PatBlt(whole, -10, -10, 100, 100, PATCOPY);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(surface->Row(y)[x] & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
  EXPECT_TRUE(DeleteDC(whole));
  EXPECT_EQ(CreateSurfaceDc(nullptr, 32, {0, 0}, nullptr), 0u) << "a context needs a surface";
}

// A visible part that reaches past the surface, placed at the origin,
// is cut by the surface's bounds, with a clip region and without one.
TEST_F(ClipTest, AVisiblePartReachingPastTheSurfaceIsCutByIt) {
  using namespace gdi_detail;
  const struct {
    const char *what;
    bool clipped;
    RECT clip;  // device coordinates
    const char *rows[8];
  } cases[] = {
      {"no clip region",
       false,
       {},
       {"............", "............", "...#########", "...#########", "...#########", "...#########",
        "...#########", "...#########"}},
      {"a clip region past the surface too",
       true,
       {4, -8, 30, 2},
       {"............", "............", ".........###", ".........###", ".........###", "............",
        "............", "............"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::shared_ptr<Surface> surface = Surface::Make(12, 8, 32);
    Region visible(RECT{-2, -1, 10, 10});  // device coordinates
    const HDC dc = CreateSurfaceDc(surface, 32, {5, 3}, &visible);
    ASSERT_NE(dc, 0u);
    if (c.clipped) {
      const HRGN clip = CreateRectRgnIndirect(&c.clip);
      SelectClipRgn(dc, clip);
      DeleteObject(clip);
    }
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    PatBlt(dc, -10, -10, 100, 100, PATCOPY);
    for (int y = 0; y < 8; ++y) {
      std::string row;
      for (int x = 0; x < 12; ++x) row += (surface->Row(y)[x] & 0xFFFFFF) == 0xFFFFFF ? '#' : '.';
      EXPECT_EQ(row, c.rows[y]) << "row " << y;
    }
    EXPECT_TRUE(DeleteDC(dc));
  }
}
}  // namespace clip_test

namespace clip_test {
// Rects painted in one call under a random clip: each pixel is what
// painting the rects one by one gives, overlaps, rects reaching outside
// the surface and empty ones included; a bad call paints nothing.
TEST_F(ClipTest, RectsInOneCallPaintAsOneCallEach) {
  std::mt19937 random(77);
  const HBRUSH brush = CreateSolidBrush(RGB(200, 100, 50));
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    Canvas together(kSide, kSide), apart(kSide, kSide);
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    for (int i = 0, n = 1 + int(random() % 4); i < n; ++i) {
      const int x = int(random() % kSide), y = int(random() % kSide);
      HRGN part = CreateRectRgn(x, y, x + 1 + int(random() % 20), y + 1 + int(random() % 20));
      CombineRgn(clip, clip, part, RGN_OR);
      DeleteObject(part);
    }
    std::vector<RECT> rects;
    for (int i = 0, n = 1 + int(random() % 6); i < n; ++i) {
      const int a = Coordinate(random), b = Coordinate(random);
      rects.push_back(RECT{a, b, a + int(random() % 16), b + int(random() % 16)});
    }
    const uint32_t rop = random() % 2 ? PATCOPY : PATINVERT;
    for (Canvas *canvas : {&together, &apart}) {
      SelectObject(canvas->dc(), brush);
      SelectClipRgn(canvas->dc(), clip);
    }
    EXPECT_TRUE(PatBltRects(together.dc(), rects.data(), int(rects.size()), rop));
    for (const RECT &r : rects) PatBlt(apart.dc(), r.left, r.top, r.right - r.left, r.bottom - r.top, rop);
    EXPECT_EQ(together.Pixels(), apart.Pixels());
    DeleteObject(clip);
    for (Canvas *canvas : {&together, &apart}) SelectObject(canvas->dc(), GetStockObject(WHITE_BRUSH));
  }
  DeleteObject(brush);
  Canvas canvas(4, 4);
  const RECT one{0, 0, 2, 2};
  EXPECT_FALSE(PatBltRects(canvas.dc(), nullptr, 1, PATCOPY));
  EXPECT_FALSE(PatBltRects(canvas.dc(), &one, -1, PATCOPY));
  EXPECT_FALSE(PatBltRects(canvas.dc(), &one, 1, SRCCOPY)) << "a raster operation reading a source";
  EXPECT_TRUE(PatBltRects(canvas.dc(), &one, 0, PATCOPY));
  EXPECT_EQ(canvas.Pixels(), std::vector<uint32_t>(16, 0xFFFFFF));
}
}  // namespace clip_test

namespace clip_test {
// Rects each with a brush of their own (0: the selected one) under a random
// clip: each pixel is the colour of the last rect over it that the clip
// lets through, a null brush paints nothing, narrow and wide rects alike,
// and the selected brush stays selected.
TEST_F(ClipTest, RectsWithTheirOwnBrushesPaintInOrderThroughTheClip) {
  std::mt19937 random(91);
  const COLORREF colours[] = {RGB(200, 100, 50), RGB(1, 2, 3), RGB(255, 255, 0)};
  const HBRUSH own[] = {CreateSolidBrush(colours[0]), CreateSolidBrush(colours[1]), CreateSolidBrush(colours[2]),
                        HBRUSH(GetStockObject(NULL_BRUSH))};
  const HBRUSH selected = CreateSolidBrush(RGB(0, 128, 255));
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    Canvas canvas(kSide, kSide);
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    for (int i = 0, n = 1 + int(random() % 4); i < n; ++i) {
      const int x = int(random() % kSide), y = int(random() % kSide);
      HRGN part = CreateRectRgn(x, y, x + 1 + int(random() % 30), y + 1 + int(random() % 30));
      CombineRgn(clip, clip, part, RGN_OR);
      DeleteObject(part);
    }
    std::vector<RECT> rects;
    std::vector<HBRUSH> brushes;
    for (int i = 0, n = 1 + int(random() % 8); i < n; ++i) {
      const int a = Coordinate(random), b = Coordinate(random);
      rects.push_back(RECT{a, b, a + int(random() % 20), b + int(random() % 20)});
      const int pick = int(random() % 5);
      brushes.push_back(pick == 4 ? HBRUSH(0) : own[pick]);
    }
    SelectObject(canvas.dc(), selected);
    SelectClipRgn(canvas.dc(), clip);
    ASSERT_TRUE(PatBltRectsWith(canvas.dc(), rects.data(), brushes.data(), int(rects.size()), PATCOPY));
    EXPECT_EQ(SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH)), selected);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        uint32_t expected = 0xFFFFFF;
        for (size_t k = 0; k < rects.size(); ++k) {
          const RECT &r = rects[k];
          if (x < r.left || x >= r.right || y < r.top || y >= r.bottom || !PtInRegion(clip, x, y)) continue;
          const HBRUSH b = brushes[k] ? brushes[k] : selected;
          if (b == own[3]) continue;
          const COLORREF c = b == selected ? RGB(0, 128, 255) : colours[b == own[0] ? 0 : b == own[1] ? 1 : 2];
          expected = gdi_detail::PixelOf(c);
        }
        ASSERT_EQ(canvas.At(x, y), expected) << x << "," << y;
      }
    DeleteObject(clip);
  }
  for (HBRUSH b : own) DeleteObject(b);
  DeleteObject(selected);
  Canvas canvas(4, 4);
  const RECT one{0, 0, 2, 2};
  EXPECT_TRUE(PatBltRectsWith(canvas.dc(), &one, nullptr, 1, PATCOPY)) << "no brushes: the selected one";
  EXPECT_FALSE(PatBltRectsWith(canvas.dc(), nullptr, nullptr, 1, PATCOPY));
  EXPECT_FALSE(PatBltRectsWith(canvas.dc(), &one, nullptr, 1, SRCCOPY)) << "a raster operation reading a source";
}
}  // namespace clip_test

namespace clip_test {
// Rects in colours of their own (or a brush, where one is given) under a
// random clip, most laid side by side on the same rows as a gradient's
// strips are, touching or with gaps, some overlapping the one before or
// running right to left, some on rows of their own: each pixel is the
// colour of the last rect over it that the clip lets through, whichever
// way the rects were painted, and a null brush paints nothing. Guards the
// row-at-a-time painting of bands against painting a pixel the clip
// leaves out, losing a strip, or reordering rects that overlap.
TEST_F(ClipTest, RectsInTheirOwnColoursPaintInOrderThroughTheClip) {
  std::mt19937 random(57);
  const HBRUSH solid = CreateSolidBrush(RGB(9, 8, 7)), none = HBRUSH(GetStockObject(NULL_BRUSH));
  const HBRUSH selected = CreateSolidBrush(RGB(0, 128, 255));
  for (int round = 0; round < 80; ++round) {
    SCOPED_TRACE(round);
    Canvas canvas(kSide, kSide);
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    for (int i = 0, n = 1 + int(random() % 4); i < n; ++i) {
      const int x = int(random() % kSide), y = int(random() % kSide);
      HRGN part = CreateRectRgn(x, y, x + 1 + int(random() % 30), y + 1 + int(random() % 30));
      CombineRgn(clip, clip, part, RGN_OR);
      DeleteObject(part);
    }
    std::vector<RECT> rects;
    std::vector<HBRUSH> brushes;
    std::vector<COLORREF> colours;
    int top = Coordinate(random), bottom = top + int(random() % 20), left = Coordinate(random);
    for (int i = 0, n = 1 + int(random() % 90); i < n; ++i) {
      const int how = int(random() % 10);
      if (how == 0) {  // new rows
        top = Coordinate(random), bottom = top + int(random() % 20), left = Coordinate(random);
      }
      const int width = int(random() % 7);
      const int from = how == 1 ? left - 3 : how == 2 ? left - width - 8 : left + int(random() % 2);
      rects.push_back(RECT{from, top, from + width, bottom});
      left = from + width;
      const int pick = int(random() % 12);
      brushes.push_back(pick == 0 ? solid : pick == 1 ? none : HBRUSH(0));
      colours.push_back(RGB(random() % 256, random() % 256, random() % 256));
    }
    SelectObject(canvas.dc(), selected);
    SelectClipRgn(canvas.dc(), clip);
    ASSERT_TRUE(PatBltRectsInColours(canvas.dc(), rects.data(), brushes.data(), colours.data(), int(rects.size()),
                                     PATCOPY));
    EXPECT_EQ(SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH)), selected);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        uint32_t expected = 0xFFFFFF;
        for (size_t k = 0; k < rects.size(); ++k) {
          const RECT &r = rects[k];
          if (x < r.left || x >= r.right || y < r.top || y >= r.bottom || !PtInRegion(clip, x, y)) continue;
          if (brushes[k] == none) continue;
          expected = gdi_detail::PixelOf(brushes[k] == solid ? RGB(9, 8, 7) : colours[k]);
        }
        ASSERT_EQ(canvas.At(x, y), expected) << x << "," << y;
      }
    DeleteObject(clip);
  }
  DeleteObject(solid);
  DeleteObject(selected);
  Canvas canvas(4, 4);
  const RECT one{0, 0, 2, 2};
  const COLORREF red = RGB(255, 0, 0);
  EXPECT_TRUE(PatBltRectsInColours(canvas.dc(), &one, nullptr, &red, 1, PATCOPY)) << "no brushes: the colours";
  EXPECT_EQ(canvas.At(1, 1), gdi_detail::PixelOf(red));
  EXPECT_FALSE(PatBltRectsInColours(canvas.dc(), &one, nullptr, nullptr, 1, PATCOPY)) << "no colours";
  EXPECT_FALSE(PatBltRectsInColours(canvas.dc(), nullptr, nullptr, &red, 1, PATCOPY));
  EXPECT_FALSE(PatBltRectsInColours(canvas.dc(), &one, nullptr, &red, -1, PATCOPY));
  EXPECT_FALSE(PatBltRectsInColours(canvas.dc(), &one, nullptr, &red, 1, SRCCOPY)) << "a raster operation reading a source";
}
}  // namespace clip_test
