// Mapping of logical to device coordinates: drawing through an anisotropic
// mapping paints what drawing the mapped coordinates does.
#include "tests/platform/gdi/gdi_test_kit.h"

namespace mapping_test {
using namespace platform;
using gdi_test_kit::Canvas;
using MappingTest = gdi_test_kit::GdiTest;

// LPtoDP rewrites the points in place, so this test reads back the arrays it passed in. With the
// extents below, x = 1 gives 1 * 2/4 = 0.5 and becomes 1, while x = -1 gives -0.5 and becomes -1;
// truncation would make both 0.
TEST_F(MappingTest, PointsScaleByTheExtentsAndRoundHalvesAwayFromZero) {
  Canvas canvas(2, 2);
  const HDC dc = canvas.dc();
  POINT p[] = {{1, 1}, {-1, -1}, {3, 6}, {0, 0}};
  ASSERT_TRUE(LPtoDP(dc, p, 4));
  EXPECT_EQ(p[2].x, 3) << "MM_TEXT: logical units are pixels";

  // SetMapMode returns the mode it replaces, which also shows that a new context starts in
  // MM_TEXT.
  EXPECT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TEXT);
  SetWindowExtEx(dc, 4, 3, nullptr);
  SetViewportExtEx(dc, 2, -2, nullptr);
  POINT q[] = {{1, 1}, {-1, -1}, {3, 6}, {2, 0}};
  ASSERT_TRUE(LPtoDP(dc, q, 4));
  const POINT expected[] = {{1, -1}, {-1, 1}, {2, -4}, {1, 0}};  // x * 2/4, y * -2/3
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(q[i].x, expected[i].x) << i;
    EXPECT_EQ(q[i].y, expected[i].y) << i;
  }
  // The extents set above stay in force. The window origin is subtracted before scaling and the
  // viewport origin added after it.
  SetWindowOrgEx(dc, 10, 0, nullptr);
  SetViewportOrgEx(dc, 5, 7, nullptr);
  POINT r{14, 3};
  LPtoDP(dc, &r, 1);
  EXPECT_EQ(r.x, 7);   // (14 - 10) * 2/4 + 5
  EXPECT_EQ(r.y, 5);   // 3 * -2/3 + 7
  // A handle of 0 names no context, so the call must report failure.
  EXPECT_FALSE(LPtoDP(0, &r, 1));
}

TEST_F(MappingTest, DrawingThroughAMappingEqualsDrawingTheMappedCoordinates) {
  // x: (x - 5) * 3 + 2; y: (y - 5) * 2 + 1.
  auto mapX = [](int x) { return (x - 5) * 3 + 2; };
  auto mapY = [](int y) { return (y - 5) * 2 + 1; };
  // The corner (14, 7) maps to (29, 5). The furthest coordinates used below, x = 15 and y = 19,
  // map to 32 and 29, so both canvases hold the whole drawing.
  const POINT shape[] = {{6, 5}, {14, 7}, {9, 15}, {5, 11}};
  POINT mapped[4];
  for (int i = 0; i < 4; ++i) mapped[i] = {mapX(shape[i].x), mapY(shape[i].y)};

  Canvas viaMapping(40, 32), direct(40, 32);
  const HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  const HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  for (Canvas *canvas : {&viaMapping, &direct}) {
    SelectObject(canvas->dc(), brush);
    SelectObject(canvas->dc(), pen);
  }
  const HDC dc = viaMapping.dc();
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 3, 2, nullptr);
  SetWindowOrgEx(dc, 5, 5, nullptr);
  SetViewportOrgEx(dc, 2, 1, nullptr);

  Polygon(dc, shape, 4);
  Polygon(direct.dc(), mapped, 4);
  Ellipse(dc, 6, 14, 12, 19);
  Ellipse(direct.dc(), mapX(6), mapY(14), mapX(12), mapY(19));
  MoveToEx(dc, 13, 6, nullptr);
  LineTo(dc, 15, 12);
  MoveToEx(direct.dc(), mapX(13), mapY(6), nullptr);
  LineTo(direct.dc(), mapX(15), mapY(12));
  // PatBlt takes a width and height, which scale by the extents but ignore the origins: 2 * 3 = 6
  // and 3 * 2 = 6.
  PatBlt(dc, 13, 16, 2, 3, PATINVERT);
  PatBlt(direct.dc(), mapX(13), mapY(16), 6, 6, PATINVERT);
  EXPECT_EQ(viaMapping.Pixels(), direct.Pixels());

  // Stock objects take the places of the brush and pen in both contexts first, because a GDI
  // object must not be deleted while it is selected.
  for (Canvas *canvas : {&viaMapping, &direct}) {
    SelectObject(canvas->dc(), GetStockObject(WHITE_BRUSH));
    SelectObject(canvas->dc(), GetStockObject(BLACK_PEN));
  }
  DeleteObject(brush);
  DeleteObject(pen);
}

TEST_F(MappingTest, TheClipBoxIsAnsweredInLogicalCoordinates) {
  Canvas canvas(20, 10);
  const HDC dc = canvas.dc();
  // Only the origin moves, so logical is device minus origin: the surface 0..20 by 0..10 reads as
  // -4..16 by -2..8.
  SetViewportOrgEx(dc, 4, 2, nullptr);
  RECT box{};
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, -4);
  EXPECT_EQ(box.top, -2);
  EXPECT_EQ(box.right, 16);
  EXPECT_EQ(box.bottom, 8);
  const HRGN clip = CreateRectRgn(0, 0, 5, 5);
  EXPECT_EQ(SelectClipRgn(dc, clip), SIMPLEREGION);
  DeleteObject(clip);  // the context keeps a copy
  GetClipBox(dc, &box);
  EXPECT_EQ(box.right, 1) << "the clip region is in device coordinates";
  // Region 0 removes the clip, which leaves the whole surface, again a single rectangle.
  EXPECT_EQ(SelectClipRgn(dc, 0), SIMPLEREGION);
}
}  // namespace mapping_test
