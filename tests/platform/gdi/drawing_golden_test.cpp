// Drawn output of the device-context calls against pictures drawn by
// hand from the pixel rules: pen styles with opaque and transparent
// backgrounds, pattern brushes at two origins, raster operations over
// stripes, shapes with pens and brushes.
#include "tests/platform/gdi/gdi_test_kit.h"
#include "tests/support/text_picture.h"

namespace drawing_golden_test {
using namespace platform;
using gdi_test_kit::Canvas;
using DrawingGoldenTest = gdi_test_kit::GdiTest;

const text_picture::Legend kLegend{{'.', 0xFFFFFF}, {'#', 0x000000}, {'r', 0xFF0000}, {'b', 0x0000FF},
                                   {'g', 0x808080}, {'c', 0x00FFFF}};

::testing::AssertionResult Shows(const char *name, const Canvas &canvas, const char *picture) {
  const auto &s = canvas.surface();
  return text_picture::MatchesPicture(name, s.pixels, s.width, s.height, s.stride, kLegend, picture);
}

// Selects a pen (and optionally a brush) for the life of the object and
// deletes them after.
class Selected {
 public:
  Selected(HDC dc, HPEN pen, HBRUSH brush = 0) : dc_(dc), pen_(pen), brush_(brush) {
    oldPen_ = SelectObject(dc, pen);
    if (brush) oldBrush_ = SelectObject(dc, brush);
  }
  ~Selected() {
    SelectObject(dc_, oldPen_);
    if (brush_) SelectObject(dc_, oldBrush_);
    DeleteObject(pen_);
    if (brush_) DeleteObject(brush_);
  }

 private:
  HDC dc_;
  HPEN pen_;
  HBRUSH brush_;
  HGDIOBJ oldPen_ = 0, oldBrush_ = 0;
};

TEST_F(DrawingGoldenTest, ThinPenStylesWithOpaqueAndTransparentBackgrounds) {
  Canvas canvas(26, 5);
  const HDC dc = canvas.dc();
  SetBkColor(dc, RGB(128, 128, 128));
  struct Line {
    uint32_t style;
    int mode;
  } lines[] = {{PS_SOLID, OPAQUE}, {PS_DASH, OPAQUE}, {PS_DOT, TRANSPARENT}, {PS_DASHDOT, OPAQUE},
               {PS_DASHDOTDOT, TRANSPARENT}};
  int y = 0;
  for (const Line &line : lines) {
    Selected pen(dc, CreatePen(line.style, 0, RGB(255, 0, 0)));
    SetBkMode(dc, line.mode);
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, 26, y);
    ++y;
  }
  // Dash 18 on 6 off; dot 3 3; dash-dot 9 6 3 6; dash-dot-dot 9 3 3 3 3 3.
  EXPECT_TRUE(Shows("styles", canvas, R"(
      rrrrrrrrrrrrrrrrrrrrrrrrrr
      rrrrrrrrrrrrrrrrrrggggggrr
      rrr...rrr...rrr...rrr...rr
      rrrrrrrrrggggggrrrggggggrr
      rrrrrrrrr...rrr...rrr...rr
  )"));
}

TEST_F(DrawingGoldenTest, ThinLinesLeaveOutTheirLastPixelAndRoundHalfStepsAwayFromTheStart) {
  Canvas canvas(7, 6);
  const HDC dc = canvas.dc();
  for (int width : {0, 1}) {
    SCOPED_TRACE(width);
    canvas.Fill(0xFFFFFF);
    Selected pen(dc, CreatePen(PS_SOLID, width, RGB(0, 0, 0)));
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 5, 2);  // pixel k at row floor((4k + 5) / 10)
    MoveToEx(dc, 6, 5, nullptr);
    LineTo(dc, 6, 2);  // upwards: rows 5, 4 and 3
    MoveToEx(dc, 3, 5, nullptr);
    LineTo(dc, 1, 3);  // a diagonal: (3, 5) and (2, 4)
    POINT at{};
    GetCurrentPositionEx(dc, &at);
    EXPECT_EQ(at.x, 1);
    EXPECT_EQ(at.y, 3);
    EXPECT_TRUE(Shows("thin lines", canvas, R"(
        ##.....
        ..##...
        ....#..
        ......#
        ..#...#
        ...#..#
    )"));
  }
}

TEST_F(DrawingGoldenTest, PatternBrushesFollowTheBrushOrigin) {
  // A diagonal: row i has its 0 bit, the text colour, in column i.
  uint8_t words[16] = {};
  for (int i = 0; i < 8; ++i) words[2 * i] = uint8_t(~(0x80 >> i));
  const HBITMAP bits = CreateBitmap(8, 8, 1, 1, words);
  const HBRUSH brush = CreatePatternBrush(bits);
  DeleteObject(bits);
  Canvas canvas(10, 4);
  const HGDIOBJ old = SelectObject(canvas.dc(), brush);
  SetTextColor(canvas.dc(), RGB(0, 0, 0));
  SetBkColor(canvas.dc(), RGB(255, 255, 255));
  PatBlt(canvas.dc(), 0, 0, 10, 4, PATCOPY);
  EXPECT_TRUE(Shows("pattern at 0 0", canvas, R"(
      #.......#.
      .#.......#
      ..#.......
      ...#......
  )"));
  SetBrushOrgEx(canvas.dc(), 3, 1, nullptr);
  PatBlt(canvas.dc(), 0, 0, 10, 4, PATCOPY);
  EXPECT_TRUE(Shows("pattern at 3 1", canvas, R"(
      ..#.......
      ...#......
      ....#.....
      .....#....
  )"));
  SelectObject(canvas.dc(), old);
  DeleteObject(brush);
}

TEST_F(DrawingGoldenTest, TwoOperandModesOverStripes) {
  Canvas canvas(6, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) canvas.Set(x, y, x % 2 ? 0xFFFFFF : 0);
  const HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
  const HGDIOBJ old = SelectObject(canvas.dc(), brush);
  int row = 0;
  for (int rop2 : {R2_XORPEN, R2_MERGEPEN, R2_MASKPEN}) {
    SetROP2(canvas.dc(), rop2);
    const HRGN region = CreateRectRgn(1, row, 5, row + 1);
    PaintRgn(canvas.dc(), region);
    DeleteObject(region);
    ++row;
  }
  EXPECT_TRUE(Shows("modes", canvas, R"(
      #crcr.
      #.r.r.
      #r#r#.
  )"));
  SelectObject(canvas.dc(), old);
  DeleteObject(brush);
}

TEST_F(DrawingGoldenTest, AnEllipseIsOutlinedByItsPenAndFilledByItsBrush) {
  Canvas canvas(8, 8);
  Selected tools(canvas.dc(), CreatePen(PS_SOLID, 1, RGB(255, 0, 0)), CreateSolidBrush(RGB(0, 0, 255)));
  ASSERT_TRUE(Ellipse(canvas.dc(), 0, 0, 8, 8));
  EXPECT_TRUE(Shows("ellipse", canvas, R"(
      ..rrrr..
      .rbbbbr.
      rbbbbbbr
      rbbbbbbr
      rbbbbbbr
      rbbbbbbr
      .rbbbbr.
      ..rrrr..
  )"));
}

TEST_F(DrawingGoldenTest, ARectangleIsARoundRectangleWithoutCorners) {
  Canvas canvas(10, 8);
  struct Case {
    const char *name;
    HPEN pen;
    HBRUSH brush;
    RECT box;
    const char *picture;
  } cases[] = {
      // The pen takes the outermost pixels of [left, right) x [top, bottom).
      {"thin pen", CreatePen(PS_SOLID, 1, RGB(255, 0, 0)), CreateSolidBrush(RGB(0, 0, 255)), {1, 1, 7, 5}, R"(
          ..........
          .rrrrrr...
          .rbbbbr...
          .rbbbbr...
          .rrrrrr...
          ..........
          ..........
          ..........
      )"},
      {"corners swapped", CreatePen(PS_SOLID, 1, RGB(255, 0, 0)), CreateSolidBrush(RGB(0, 0, 255)), {7, 5, 1, 1}, R"(
          ..........
          .rrrrrr...
          .rbbbbr...
          .rbbbbr...
          .rrrrrr...
          ..........
          ..........
          ..........
      )"},
      {"null pen", GetStockObject(NULL_PEN), CreateSolidBrush(RGB(0, 0, 255)), {1, 1, 7, 5}, R"(
          ..........
          .bbbbbb...
          .bbbbbb...
          .bbbbbb...
          .bbbbbb...
          ..........
          ..........
          ..........
      )"},
      {"null brush", CreatePen(PS_SOLID, 1, RGB(255, 0, 0)), GetStockObject(NULL_BRUSH), {1, 1, 7, 5}, R"(
          ..........
          .rrrrrr...
          .r....r...
          .r....r...
          .rrrrrr...
          ..........
          ..........
          ..........
      )"},
      // Width 3: the band from the box grown by 1 to the box shrunk by 2.
      {"pen of width 3", CreatePen(PS_SOLID, 3, RGB(255, 0, 0)), CreateSolidBrush(RGB(0, 0, 255)), {2, 2, 8, 7}, R"(
          ..........
          .rrrrrrrr.
          .rrrrrrrr.
          .rrrrrrrr.
          .rrrbbrrr.
          .rrrrrrrr.
          .rrrrrrrr.
          .rrrrrrrr.
      )"},
  };
  for (const Case &c : cases) {
    canvas.Fill(0xFFFFFF);
    Selected tools(canvas.dc(), c.pen, c.brush);
    ASSERT_TRUE(Rectangle(canvas.dc(), c.box.left, c.box.top, c.box.right, c.box.bottom)) << c.name;
    EXPECT_TRUE(Shows(c.name, canvas, c.picture));
  }
}

TEST_F(DrawingGoldenTest, APolygonFillsThePointsInsideAndItsPenDrawsTheClosedPath) {
  const POINT triangle[] = {{0, 0}, {6, 0}, {0, 6}};
  Canvas canvas(7, 7);
  {
    Selected tools(canvas.dc(), GetStockObject(NULL_PEN), CreateSolidBrush(RGB(0, 0, 255)));
    ASSERT_TRUE(Polygon(canvas.dc(), triangle, 3));
  }
  // Pixel (x, y) is filled when the point (x, y) lies inside; the points
  // on the slanted edge (x + y = 6) lie on its right side: outside. The
  // fill so covers just what the pen's path through the points encloses.
  EXPECT_TRUE(Shows("fill only", canvas, R"(
      bbbbbb.
      bbbbb..
      bbbb...
      bbb....
      bb.....
      b......
      .......
  )"));
  canvas.Fill(0xFFFFFF);
  {
    Selected tools(canvas.dc(), CreatePen(PS_SOLID, 0, RGB(255, 0, 0)), CreateSolidBrush(RGB(0, 0, 255)));
    ASSERT_TRUE(Polygon(canvas.dc(), triangle, 3));
  }
  EXPECT_TRUE(Shows("fill and pen", canvas, R"(
      rrrrrrr
      rbbbbr.
      rbbbr..
      rbbr...
      rbr....
      rr.....
      r......
  )"));
}

// A parallelogram 65532 rows high whose slanted sides cross the canvas:
// its left side x = 2y / 3 and its right side x = 2y / 3 + 4, so row y
// holds the four pixels from ceil(2y / 3) on (a point on the left side is
// inside, one on the right side outside), cut at the canvas's edge.
TEST_F(DrawingGoldenTest, APolygonFarTallerThanTheCanvasFillsWhatCanBeSeen) {
  const POINT sides[] = {{-21844, -32766}, {-21840, -32766}, {21848, 32766}, {21844, 32766}};
  Canvas canvas(8, 8);
  canvas.Fill(0xFFFFFF);
  Selected tools(canvas.dc(), GetStockObject(NULL_PEN), CreateSolidBrush(RGB(0, 0, 255)));
  ASSERT_TRUE(Polygon(canvas.dc(), sides, 4));
  EXPECT_TRUE(Shows("the rows the canvas holds", canvas, R"(
      bbbb....
      .bbbb...
      ..bbbb..
      ..bbbb..
      ...bbbb.
      ....bbbb
      ....bbbb
      .....bbb
  )"));
}

TEST_F(DrawingGoldenTest, WiderPensAreBandsWithFlatOrRoundEnds) {
  Canvas canvas(11, 5);
  const LOGBRUSH red{BS_SOLID, RGB(255, 0, 0), 0};
  struct Case {
    const char *name;
    HPEN pen;
    const char *picture;
  } cases[] = {
      {"flat 2", ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 2, &red, 0, nullptr), R"(
          ...........
          ..rrrrrr...
          ..rrrrrr...
          ...........
          ...........
      )"},
      {"flat 3", ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 3, &red, 0, nullptr), R"(
          ...........
          ..rrrrrr...
          ..rrrrrr...
          ..rrrrrr...
          ...........
      )"},
      // Round ends: the pixels whose centres lie within 1.5 of an end point.
      {"round 3", CreatePen(PS_SOLID, 3, RGB(255, 0, 0)), R"(
          ...........
          .rrrrrrrrr.
          .rrrrrrrrr.
          .rrrrrrrrr.
          ...........
      )"},
  };
  for (const Case &c : cases) {
    canvas.Fill(0xFFFFFF);
    Selected pen(canvas.dc(), c.pen);
    MoveToEx(canvas.dc(), 2, 2, nullptr);
    ASSERT_TRUE(LineTo(canvas.dc(), 8, 2));
    EXPECT_TRUE(Shows(c.name, canvas, c.picture));
  }
}

TEST_F(DrawingGoldenTest, ShapesPastTheSizeLimitAreRefused) {
  Canvas canvas(4, 4);
  Selected tools(canvas.dc(), CreatePen(PS_SOLID, 3, RGB(255, 0, 0)), CreateSolidBrush(RGB(0, 0, 255)));
  const POINT far[] = {{0, 0}, {200000, 1}, {0, 2}};
  EXPECT_FALSE(Ellipse(canvas.dc(), -100000, 0, 100000, 4));
  EXPECT_FALSE(RoundRect(canvas.dc(), 0, -100000, 4, 100000, 2, 2));
  EXPECT_FALSE(Rectangle(canvas.dc(), 0, -100000, 4, 100000));
  EXPECT_FALSE(Pie(canvas.dc(), -100000, 0, 100000, 4, 0, 0, 1, 1));
  EXPECT_FALSE(Arc(canvas.dc(), -100000, 0, 100000, 4, 0, 0, 1, 1));
  EXPECT_FALSE(Polygon(canvas.dc(), far, 3));
  EXPECT_FALSE(Polyline(canvas.dc(), far, 3)) << "a wide pen's stroke fills too";
  EXPECT_EQ(CreateEllipticRgn(0, 0, 70000, 4), 0u);
  EXPECT_EQ(canvas.Pixels(), std::vector<uint32_t>(16, 0xFFFFFF)) << "nothing was drawn";
}

// The largest shapes with styled wide pens, on a canvas of 24 x 16 that
// shows a little of their right edge just above their centre (row 16 is
// the first below it). Only what can be drawn is made, the styles taking
// the states the walk round the whole shape gives them there. Each pixel
// of the band takes the style of the outline pixel nearest in angle, and
// near three o'clock the outline is the box's last column, walked upwards
// from row 15, one pixel a row: the walk's pixel i lies on row 15 - i.
TEST_F(DrawingGoldenTest, TheLargestShapesWithStyledWidePensDrawWhatCanBeSeen) {
  Canvas canvas(24, 16);
  const LOGBRUSH red{BS_SOLID, RGB(255, 0, 0), 0};
  SetBkColor(canvas.dc(), RGB(128, 128, 128));
  const int kSide = 1 << 16, kTop = 16 - kSide / 2, kBottom = 16 + kSide / 2;
  struct Case {
    const char *name;
    int width, right;  // of the pen; the box's right edge
    bool arc;
    const char *picture;
  } cases[] = {
      // Width 2: the band is the box's last column (x = 11) and the one past
      // it, the brush what lies left of them; dashes of 3 widths on and 1
      // off, so walked pixels 0-5 on and 6-7 off.
      {"dashes of width 2", 2, 12, false, R"(
      bbbbbbbbbbbgg...........
      bbbbbbbbbbbgg...........
      bbbbbbbbbbbrr...........
      bbbbbbbbbbbrr...........
      bbbbbbbbbbbrr...........
      bbbbbbbbbbbrr...........
      bbbbbbbbbbbrr...........
      bbbbbbbbbbbrr...........
      bbbbbbbbbbbgg...........
      bbbbbbbbbbbgg...........
      bbbbbbbbbbbrr...........
      bbbbbbbbbbbrr...........
      bbbbbbbbbbbrr...........
      bbbbbbbbbbbrr...........
      bbbbbbbbbbbrr...........
      bbbbbbbbbbbrr...........
    )"},
      {"the same as an arc", 2, 12, true, R"(
      ...........gg...........
      ...........gg...........
      ...........rr...........
      ...........rr...........
      ...........rr...........
      ...........rr...........
      ...........rr...........
      ...........rr...........
      ...........gg...........
      ...........gg...........
      ...........rr...........
      ...........rr...........
      ...........rr...........
      ...........rr...........
      ...........rr...........
      ...........rr...........
    )"},
      // Width 20001: the band reaches 10000 past the box's right edge, to
      // column 11, and its first 60003 walked pixels are on.
      {"width 20001", 20001, 12 - 10000, false, R"(
      rrrrrrrrrrrr............
      rrrrrrrrrrrr............
      rrrrrrrrrrrr............
      rrrrrrrrrrrr............
      rrrrrrrrrrrr............
      rrrrrrrrrrrr............
      rrrrrrrrrrrr............
      rrrrrrrrrrrr............
      rrrrrrrrrrrr............
      rrrrrrrrrrrr............
      rrrrrrrrrrrr............
      rrrrrrrrrrrr............
      rrrrrrrrrrrr............
      rrrrrrrrrrrr............
      rrrrrrrrrrrr............
      rrrrrrrrrrrr............
    )"},
  };
  for (const Case &c : cases) {
    canvas.Fill(0xFFFFFF);
    Selected tools(canvas.dc(), ExtCreatePen(PS_GEOMETRIC | PS_DASH, uint32_t(c.width), &red, 0, nullptr),
                   CreateSolidBrush(RGB(0, 0, 255)));
    const int left = c.right - kSide;
    // Equal rays through a point just above three o'clock: the whole
    // ellipse, walked from where the shape's own walk starts.
    ASSERT_TRUE(c.arc ? Arc(canvas.dc(), left, kTop, c.right, kBottom, c.right + 100, 15, c.right + 100, 15)
                      : Ellipse(canvas.dc(), left, kTop, c.right, kBottom))
        << c.name;
    EXPECT_TRUE(Shows(c.name, canvas, c.picture));
  }
}
}  // namespace drawing_golden_test
