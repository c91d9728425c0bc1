// Rounded rectangles and ovals, framed and painted, with pens of sizes 0
// to 3 in the copy, or and xor transfer modes over red and black stripes.
// A pen of a size other than 1 frames a box inset by half its size and
// grown by one pixel at the right and bottom, and the device draws a wide
// pen as a band centred on that box's outline; a frame leaves the inside
// alone, a fill paints it in the pen's colour.
#include <gtest/gtest.h>

#include <functional>

#include "tests/draw/screen_shapes_fixture.h"

namespace screen_ovals_test {
using screen_shapes_fixture::kStripeLegend;
using screen_shapes_fixture::ScreenShapesTest;

class ScreenOvalsTest : public ScreenShapesTest {};

struct ShapeCase {
  const char *name;
  std::function<void(const Rect *)> draw;
  int16 size, mode;
  const char *picture;
};

// The oval's rect is (1, 1) to (9, 9), 8 x 8 pixels. Its ellipse covers, on
// each row, the pixels whose centres lie inside; the frame of a pen of
// size 1 is the pixels of that ellipse with a side neighbour outside it.
// Size 0 frames the 9 x 9 box (1, 1) to (10, 10); sizes 2 and 3 frame the
// 7 x 7 box (2, 2) to (9, 9), whose band runs from the 9 x 9 ellipse of
// (1, 1) to (10, 10) in to the 5 x 5 one of (3, 3) to (8, 8) (size 2) or
// the 3 x 3 one of (4, 4) to (7, 7) (size 3). A fill covers its band and
// all within it.
TEST_F(ScreenOvalsTest, OvalsFollowThePenSizeAndMode) {
  const ShapeCase kCases[] = {
      {"frame, size 0, copy", DFrameOval, 0, 0, R"(
          RRRRRRRRRR
          KKKBBBBBKK
          RRBRRRRRBR
          KBKKKKKKKB
          RBRRRRRRRB
          KBKKKKKKKB
          RBRRRRRRRB
          KBKKKKKKKB
          RRBRRRRRBR
          KKKBBBBBKK
      )"},
      {"frame, size 1, or", DFrameOval, 1, 1, R"(
          RRRRRRRRRR
          KKKBBBBKKK
          RRMRRRRMRR
          KBKKKKKKBK
          RMRRRRRRMR
          KBKKKKKKBK
          RMRRRRRRMR
          KKBKKKKBKK
          RRRMMMMRRR
          KKKKKKKKKK
      )"},
      {"frame, size 2, xor", DFrameOval, 2, 2, R"(
          RRRRRRRRRR
          KKKWWWWWKK
          RRCCCCCCCR
          KWWWKKKWWW
          RCCRRRRRCC
          KWWKKKKKWW
          RCCRRRRRCC
          KWWWKKKWWW
          RRCCCCCCCR
          KKKWWWWWKK
      )"},
      {"frame, size 3, copy", DFrameOval, 3, 0, R"(
          RRRRRRRRRR
          KKKBBBBBKK
          RRBBBBBBBR
          KBBBBBBBBB
          RBBBRRRBBB
          KBBBKKKBBB
          RBBBRRRBBB
          KBBBBBBBBB
          RRBBBBBBBR
          KKKBBBBBKK
      )"},
      {"paint, size 1, xor", DPaintOval, 1, 2, R"(
          RRRRRRRRRR
          KKKWWWWKKK
          RRCCCCCCRR
          KWWWWWWWWK
          RCCCCCCCCR
          KWWWWWWWWK
          RCCCCCCCCR
          KKWWWWWWKK
          RRRCCCCRRR
          KKKKKKKKKK
      )"},
      {"paint, size 2, copy", DPaintOval, 2, 0, R"(
          RRRRRRRRRR
          KKKBBBBBKK
          RRBBBBBBBR
          KBBBBBBBBB
          RBBBBBBBBB
          KBBBBBBBBB
          RBBBBBBBBB
          KBBBBBBBBB
          RRBBBBBBBR
          KKKBBBBBKK
      )"},
  };
  OpenPort();
  const Rect oval = Engine(Rect{1, 1, 9, 9});
  for (const ShapeCase &c : kCases) {
    PaintStripes(10, 10);
    const int32 pen = SelectNewPen(0x0000FF, c.size, c.mode);
    c.draw(&oval);
    EXPECT_TRUE(Matches(c.name, 10, 10, kStripeLegend, c.picture));
    DSelectNormPen(0, 0);
    EXPECT_EQ(DDestroyPen(pen), kErrNone);
  }
}

// The rect is (1, 1) to (11, 9), 10 x 8, with corners of 8 x 8: the top
// four rows take their insets (2, 1, 0, 0) from the ellipse of an 8 x 8
// box, the bottom four mirror them. Size 2 frames the box (2, 2) to
// (11, 9) with a band from (1, 1)-(12, 10), corners 10 x 9, in to
// (3, 3)-(10, 8), corners 6 x 5. A fill of size 3 is inset by 1 without
// growing: its band reaches out to (1, 1)-(11, 9) with corners 10 x 8. A
// fill of size 0 is not inset.
TEST_F(ScreenOvalsTest, RoundRectsFollowThePenSizeAndMode) {
  const auto frame = [](const Rect *r) { DFrameRoundRect(r, 8, 8); };
  const auto paint = [](const Rect *r) { DPaintRoundRect(r, 8, 8); };
  const ShapeCase kCases[] = {
      {"frame, size 1, copy", frame, 1, 0, R"(
          RRRRRRRRRRRRR
          KKKBBBBBBKKKK
          RRBRRRRRRBRRR
          KBKKKKKKKKBKK
          RBRRRRRRRRBRR
          KBKKKKKKKKBKK
          RBRRRRRRRRBRR
          KKBKKKKKKBKKK
          RRRBBBBBBRRRR
          KKKKKKKKKKKKK
          RRRRRRRRRRRRR
      )"},
      {"frame, size 2, or", frame, 2, 1, R"(
          RRRRRRRRRRRRR
          KKKKBBBBBKKKK
          RRMMMMMMMMMRR
          KKBBKKKKKBBKK
          RMMRRRRRRRMMR
          KBBKKKKKKKBBK
          RMMRRRRRRRMMR
          KKBBKKKKKBBKK
          RRMMMMMMMMMRR
          KKKKBBBBBKKKK
          RRRRRRRRRRRRR
      )"},
      {"paint, size 3, xor", paint, 3, 2, R"(
          RRRRRRRRRRRRR
          KKKKWWWWKKKKK
          RRCCCCCCCCRRR
          KWWWWWWWWWWKK
          RCCCCCCCCCCRR
          KWWWWWWWWWWKK
          RCCCCCCCCCCRR
          KKWWWWWWWWKKK
          RRRRCCCCRRRRR
          KKKKKKKKKKKKK
          RRRRRRRRRRRRR
      )"},
      {"paint, size 0, or", paint, 0, 1, R"(
          RRRRRRRRRRRRR
          KKKBBBBBBKKKK
          RRMMMMMMMMRRR
          KBBBBBBBBBBKK
          RMMMMMMMMMMRR
          KBBBBBBBBBBKK
          RMMMMMMMMMMRR
          KKBBBBBBBBKKK
          RRRMMMMMMRRRR
          KKKKKKKKKKKKK
          RRRRRRRRRRRRR
      )"},
  };
  OpenPort();
  const Rect roundRect = Engine(Rect{1, 1, 9, 11});
  for (const ShapeCase &c : kCases) {
    PaintStripes(13, 11);
    const int32 pen = SelectNewPen(0x0000FF, c.size, c.mode);
    c.draw(&roundRect);
    EXPECT_TRUE(Matches(c.name, 13, 11, kStripeLegend, c.picture));
    DSelectNormPen(0, 0);
    EXPECT_EQ(DDestroyPen(pen), kErrNone);
  }
}

}  // namespace screen_ovals_test
