// Lines on the screen: both end pixels (the one-pixel line, diagonals
// with and without the export mode that leaves the platform's rule),
// right-angled lines with the pen's path or patterned strips, pen sizes,
// styles and transfer modes, the pen position every line operation leaves,
// and what a transparent pen or a recording port does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "draw/draw_services.h"
#include "tests/draw/screen_fixture.h"

namespace screen_lines_test {
using draw_fixture::Count;
using screen_fixture::kRed;
using screen_fixture::PenSpec;
using screen_fixture::ScreenTest;

class ScreenLinesTest : public ScreenTest {
 protected:
  void TearDown() override {
    ISetExportMode(0);
    ScreenTest::TearDown();
  }
  void MoveTo(int32 x, int32 y) { DMoveTo(H(x), V(y)); }
  void LineTo(int32 x, int32 y) { DLineTo(H(x), V(y)); }
};

TEST_F(ScreenLinesTest, ALineToThePenPositionPaintsOnePixel) {
  PaintStripes(6, 4);
  DSelectNormPen(kRed, kRed);
  MoveTo(2, 1);
  LineTo(2, 1);
  EXPECT_TRUE(Shows("one pixel", 6, 4, R"(
      ......
      ggrggg
      ......
      gggggg
  )"));
}

// The platform leaves out a line's last pixel; these lines have it, unless
// the export mode is 2.
TEST_F(ScreenLinesTest, LinesIncludeTheirEndPixel) {
  const struct {
    const char *name;
    int32 x0, y0, x1, y1, exportMode;
    const char *picture;
  } kCases[] = {
      {"diagonal", 0, 0, 3, 3, 0, R"(
          r.....
          grgggg
          ..r...
          gggrgg
          ......
      )"},
      {"diagonal exported", 0, 0, 3, 3, 2, R"(
          r.....
          grgggg
          ..r...
          gggggg
          ......
      )"},
      {"shallow", 0, 0, 5, 2, 0, R"(
          rr....
          ggrrgg
          ....rr
          gggggg
          ......
      )"},
      {"leftwards", 5, 2, 1, 2, 0, R"(
          ......
          gggggg
          .rrrrr
          gggggg
          ......
      )"},
      {"leftwards exported", 5, 2, 1, 2, 2, R"(
          ......
          gggggg
          ..rrrr
          gggggg
          ......
      )"},
      {"upwards", 3, 4, 3, 0, 0, R"(
          ...r..
          gggrgg
          ...r..
          gggrgg
          ...r..
      )"},
  };
  DSelectNormPen(kRed, kRed);
  for (const auto &c : kCases) {
    PaintStripes(6, 5);
    ISetExportMode(c.exportMode);
    MoveTo(c.x0, c.y0);
    LineTo(c.x1, c.y1);
    EXPECT_TRUE(Shows(c.name, 6, 5, c.picture));
  }
}

// Sizes 0 to 3 and line styles: a size of 0 draws as 1; a wider solid pen
// has round ends (a disc of its width around each end point); a styled
// one flat ends and runs of three widths on and one off; the runs of a
// thin dotted pen are three pixels.
TEST_F(ScreenLinesTest, PenSizesAndStylesOfLines) {
  const struct {
    const char *name;
    PenSpec pen;
    int32 x0, y0, x1, y1;
    const char *picture;
  } kCases[] = {
      {"size 0 dotted", {.size = 0, .style = 2}, 0, 1, 9, 1, R"(
          ................
          rrrgggrrrggggggg
          ................
          gggggggggggggggg
          ................
      )"},
      {"size 2", {.size = 2}, 2, 2, 8, 2, R"(
          ................
          ggrrrrrrrrgggggg
          .rrrrrrrrrr.....
          ggrggggggrgggggg
          ................
      )"},
      {"size 3 dashed", {.size = 3, .style = 1}, 1, 2, 14, 2, R"(
          ................
          grrrrrrrrrgggrrg
          .rrrrrrrrr...rr.
          grrrrrrrrrgggrrg
          ................
      )"},
  };
  for (const auto &c : kCases) {
    PaintStripes(16, 5);
    SelectNewPen(c.pen);
    MoveTo(c.x0, c.y0);
    LineTo(c.x1, c.y1);
    EXPECT_TRUE(Shows(c.name, 16, 5, c.picture));
  }
}

// Right-angled lines: a thin path reaches one pixel past the end; a wide
// one does not; a patterned pen paints a strip of its width a leg, in its
// transfer mode (or: the even columns' red or-ed in; xor: inverted).
TEST_F(ScreenLinesTest, RightAngledLines) {
  const struct {
    const char *name;
    PenSpec pen;
    int32 x0, y0, x1, y1, verticalFirst;
    const char *picture;
  } kCases[] = {
      {"thin, horizontal first", {}, 1, 1, 6, 4, 0, R"(
          ..........
          grrrrrrggg
          ......r...
          ggggggrggg
          ......r...
          gggggggggg
      )"},
      {"thin, vertical first, leftwards", {}, 6, 1, 1, 4, 1, R"(
          ..........
          ggggggrggg
          ......r...
          ggggggrggg
          .rrrrrr...
          gggggggggg
      )"},
      // A thin solid pen in copy mode is painted as strips; in xor it keeps
      // the path, which inverts the corner once (two strips would invert it
      // twice and leave it as it was).
      {"thin xor, the corner inverted once", {.mode = 2}, 1, 1, 6, 4, 0, R"(
          ..........
          gmmmmmmggg
          ......#...
          ggggggmggg
          ......#...
          gggggggggg
      )"},
      {"thin dotted", {.style = 2}, 1, 1, 9, 3, 0, R"(
          ..........
          grrrgggrrr
          .........r
          gggggggggr
          ..........
          gggggggggg
      )"},
      {"size 2", {.size = 2}, 2, 2, 7, 6, 0, R"(
          ..........
          ggrrrrrrgg
          .rrrrrrrr.
          ggrgggrrgg
          ......rr..
          ggggggrrgg
          ......rrr.
          gggggggrgg
      )"},
      {"patterned size 2", {.size = 2, .patterned = true}, 1, 1, 6, 4, 0, R"(
          ..........
          gbrbrbrbgg
          .brbrbrb..
          ggggggrbgg
          ......rb..
          gggggggggg
      )"},
      {"patterned or, vertical first", {.mode = 1, .patterned = true}, 2, 5, 7, 1, 1, R"(
          ..........
          ggygygyggg
          ..........
          ggyggggggg
          ..........
          ggyggggggg
      )"},
      {"patterned xor size 3, no vertical leg", {.size = 3, .mode = 2, .patterned = true}, 1, 6, 8, 6, 0, R"(
          ..........
          gggggggggg
          ..........
          gggggggggg
          ..........
          gggggggggg
          ..#.#.#.#.
          ggmgmgmgmg
          ..#.#.#.#.
      )"},
  };
  for (const auto &c : kCases) {
    PaintStripes(10, 10);
    SelectNewPen(c.pen);
    MoveTo(c.x0, c.y0);
    DMHLineTo(H(c.x1), V(c.y1), c.verticalFirst);
    const int height = int(std::count(c.picture, c.picture + std::strlen(c.picture), '\n')) - 1;
    EXPECT_TRUE(Shows(c.name, 10, height, c.picture));
  }
}

TEST_F(ScreenLinesTest, APatternedRightAngleWithoutWidthPaintsOnlyTheVerticalStrip) {
  PaintStripes(8, 8);
  SelectNewPen({.size = 2, .patterned = true});
  MoveTo(3, 1);
  DMHLineTo(H(3), V(6), 0);
  EXPECT_TRUE(Shows("vertical strip", 8, 8, R"(
      ........
      gggbrggg
      ...br...
      gggbrggg
      ...br...
      gggbrggg
      ...br...
      gggggggg
  )"));
}

// A mode beyond xor, which a pen or a stored picture may carry, is
// reported and painted as copy; it does not end the process.
TEST_F(ScreenLinesTest, APatternedRightAngleInAnUnsupportedModeWarnsAndCopies) {
  PaintStripes(8, 4);
  SelectNewPen({.mode = 3, .patterned = true});
  const std::string output = CaptureDebugOutput([&] {
    MoveTo(1, 1);
    DMHLineTo(H(6), V(1), 0);
  });
  EXPECT_EQ(Count(output, "This copy mode isn't supported for HostMHLineTo"), 1) << output;
  EXPECT_TRUE(Shows("copied", 8, 4, R"(
      ........
      gbrbrbrg
      ........
      gggggggg
  )"));
}

// Every line operation leaves the pen at the caller's end point with the
// end pixel painted, in every direction and at no length.
TEST_F(ScreenLinesTest, EveryLineOperationEndsAtItsEndPointWithItsPixel) {
  DSelectNormPen(kRed, kRed);
  const auto start = [&] { MoveTo(10, 10); };
  const struct {
    const char *name;
    void (*draw)(int32 x, int32 y);
  } kOperations[] = {
      {"DLineTo", [](int32 x, int32 y) { DLineTo(H(x), V(y)); }},
      {"DLine", [](int32 x, int32 y) { DLine(x - 10, y - 10); }},
      {"DMHLineTo horizontal first", [](int32 x, int32 y) { DMHLineTo(H(x), V(y), 0); }},
      {"DMHLine vertical first", [](int32 x, int32 y) { DMHLine(x - 10, y - 10, 1); }},
      {"DPolyLine",
       [](int32 x, int32 y) {
         const Point points[3] = {EnginePoint(10, 10), EnginePoint(10, 2), EnginePoint(x, y)};
         DPolyLine(points, 2);
       }},
      {"DSetPixel", [](int32 x, int32 y) { DSetPixel(H(x), V(y)); }},
  };
  for (const auto &op : kOperations) {
    for (int32 dy : {-7, -3, 0, 3, 7}) {
      for (int32 dx : {-7, -3, 0, 3, 7}) {
        SCOPED_TRACE(::testing::Message() << op.name << " by " << dx << ", " << dy);
        PaintStripes(20, 20);
        start();
        op.draw(10 + dx, 10 + dy);
        int32 packed = 0;
        DGetPenPos(&packed);
        EXPECT_EQ(packed, PackedPoint(EnginePoint(10 + dx, 10 + dy)));
        EXPECT_EQ(draw_fixture::ReadPixels(10 + dx, 10 + dy, 1, 1)[0], kRed);
      }
    }
  }
}

// With the transparent normal pen nothing is drawn; the line operations
// still move the pen to where their lines would end.
TEST_F(ScreenLinesTest, ATransparentPenDrawsNothingButLinesMoveThePen) {
  const Point points[3] = {EnginePoint(1, 1), EnginePoint(5, 1), EnginePoint(6, 7)};
  const struct {
    const char *name;
    void (*draw)(const Point *points);
    Point end;
  } kOperations[] = {
      {"DLineTo", [](const Point *) { DLineTo(H(4), V(4)); }, EnginePoint(4, 4)},
      {"DLine", [](const Point *) { DLine(3, 5); }, EnginePoint(5, 7)},
      {"DMHLineTo", [](const Point *) { DMHLineTo(H(6), V(3), 1); }, EnginePoint(6, 3)},
      {"DMHLine", [](const Point *) { DMHLine(-2, 4, 0); }, EnginePoint(0, 6)},
      {"DPolyLine", [](const Point *p) { DPolyLine(p, 2); }, points[2]},
      {"DSetPixel", [](const Point *) { DSetPixel(H(7), V(1)); }, EnginePoint(7, 1)},
      {"DPaintPoly", [](const Point *p) { DPaintPoly(p, 2, 0); }, EnginePoint(2, 2)},
      {"DFrameRect",
       [](const Point *) {
         const Rect r = EngineRect(0, 0, 6, 6);
         DFrameRect(&r);
       },
       EnginePoint(2, 2)},
      {"DPaintRect",
       [](const Point *) {
         const Rect r = EngineRect(0, 0, 6, 6);
         DPaintRect(&r);
       },
       EnginePoint(2, 2)},
  };
  for (const auto &op : kOperations) {
    SCOPED_TRACE(op.name);
    DSelectNormPen(kRed, kRed);
    PaintStripes(8, 8);
    MoveTo(2, 2);
    DSelectNormPen(kDTransparent, kRed);
    op.draw(points);
    int32 packed = 0;
    DGetPenPos(&packed);
    EXPECT_EQ(packed, PackedPoint(op.end));
    EXPECT_TRUE(Shows(op.name, 8, 8, R"(
        ........
        gggggggg
        ........
        gggggggg
        ........
        gggggggg
        ........
        gggggggg
    )"));
  }
}

// While the port records a picture, line operations draw nothing and
// leave the pen where it was.
TEST_F(ScreenLinesTest, RecordingDrawsNothingAndKeepsThePen) {
  DSelectNormPen(kRed, kRed);
  PaintStripes(4, 4);
  MoveTo(1, 1);
  const Point points[2] = {EnginePoint(0, 0), EnginePoint(3, 3)};
  gPort.recording = 1;
  DMoveTo(H(2), V(2));
  DMove(1, 1);
  DLineTo(H(3), V(3));
  DLine(1, 2);
  DMHLineTo(H(3), V(0), 0);
  DMHLine(2, 2, 1);
  DPolyLine(points, 1);
  DSetPixel(H(0), V(3));
  gPort.recording = 0;
  int32 packed = 0;
  DGetPenPos(&packed);
  EXPECT_EQ(packed, PackedPoint(EnginePoint(1, 1)));
  EXPECT_TRUE(Shows("nothing recorded drawn", 4, 4, R"(
      ....
      gggg
      ....
      gggg
  )"));
}

TEST_F(ScreenLinesTest, MovesSetThePenAndAPixelIsOne) {
  DSelectNormPen(kRed, kRed);
  PaintStripes(6, 4);
  MoveTo(1, 1);
  DMove(2, 1);
  int32 packed = 0;
  DGetPenPos(&packed);
  EXPECT_EQ(packed, PackedPoint(EnginePoint(3, 2)));
  DSetPixel(H(4), V(1));
  DGetPenPos(&packed);
  EXPECT_EQ(packed, PackedPoint(EnginePoint(4, 1)));
  EXPECT_TRUE(Shows("one pixel set", 6, 4, R"(
      ......
      ggggrg
      ......
      gggggg
  )"));
  const std::string output = CaptureDebugOutput([] { DGetPenPos(nullptr); });
  EXPECT_EQ(Count(output, "bad parameter"), 1) << output;
}

}  // namespace screen_lines_test
