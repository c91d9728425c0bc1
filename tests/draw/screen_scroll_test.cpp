// Scrolling a rect of the window: its pixels move inside it; what the move
// uncovers is filled (rows first, then columns of what is left) and
// invalidated when asked; a move as large as the rect uncovers all of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/draw/screen_fixture.h"

namespace screen_scroll_test {
using draw_fixture::Count;
using screen_fixture::kBlue;
using screen_fixture::kRed;
using screen_fixture::ScreenTest;

struct Box {
  int left, top, right, bottom;
};

class ScreenScrollTest : public ScreenTest {
 protected:
  platform::HWND Hwnd() const { return WGetHWND(window_); }

  // Whether the window's update region is exactly the boxes.
  ::testing::AssertionResult InvalidIs(const std::vector<Box> &boxes) {
    const platform::HRGN invalid = platform::CreateRectRgn(0, 0, 0, 0);
    const platform::HRGN wanted = platform::CreateRectRgn(0, 0, 0, 0);
    (void)platform::GetUpdateRgn(Hwnd(), invalid, false);
    for (const Box &b : boxes) {
      const platform::HRGN box = platform::CreateRectRgn(b.left, b.top, b.right, b.bottom);
      (void)platform::CombineRgn(wanted, wanted, box, platform::RGN_OR);
      (void)platform::DeleteObject(box);
    }
    platform::RECT got{};
    (void)platform::GetRgnBox(invalid, &got);
    const bool same = platform::CombineRgn(wanted, wanted, invalid, platform::RGN_XOR) == platform::NULLREGION;
    (void)platform::DeleteObject(invalid);
    (void)platform::DeleteObject(wanted);
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the invalid region, boxed in (" << got.left << ", " << got.top << ", "
                                         << got.right << ", " << got.bottom << "), is another";
  }
};

// The rect (2, 2, 10, 8) over the stripes, with a red line down column 4,
// scrolled with the normal pen red; the fill is blue.
TEST_F(ScreenScrollTest, ScrollsMoveFillAndInvalidate) {
  const struct {
    const char *name;
    int32 dh, dv, invalidate;
    DColor fill;
    std::vector<Box> invalid;
    const char *picture;
  } kCases[] = {
      {"right and down", 2, 1, 1, kBlue, {{2, 2, 10, 3}, {2, 3, 4, 8}}, R"(
          ............
          gggggggggggg
          ..bbbbbbbb..
          ggbb..r...gg
          ..bbggrggg..
          ggbb..r...gg
          ..bbggrggg..
          ggbb..r...gg
          ............
          gggggggggggg
      )"},
      {"left and up", -1, -2, 1, kBlue, {{2, 6, 10, 8}, {9, 2, 10, 6}}, R"(
          ............
          gggggggggggg
          ...r.....b..
          gggrgggggbgg
          ...r.....b..
          gggrgggggbgg
          ..bbbbbbbb..
          ggbbbbbbbbgg
          ............
          gggggggggggg
      )"},
      {"down, neither filled nor invalidated", 0, 3, 0, kDTransparent, {}, R"(
          ............
          gggggggggggg
          ....r.......
          ggggrggggggg
          ....r.......
          gg..r.....gg
          ..ggrggggg..
          gg..r.....gg
          ............
          gggggggggggg
      )"},
      {"by more than the width", 8, 0, 1, kBlue, {{2, 2, 10, 8}}, R"(
          ............
          gggggggggggg
          ..bbbbbbbb..
          ggbbbbbbbbgg
          ..bbbbbbbb..
          ggbbbbbbbbgg
          ..bbbbbbbb..
          ggbbbbbbbbgg
          ............
          gggggggggggg
      )"},
      {"by more than the height, not filled", 1, -9, 1, kDTransparent, {{2, 2, 10, 8}}, R"(
          ............
          gggggggggggg
          ....r.......
          ggggrggggggg
          ....r.......
          ggggrggggggg
          ....r.......
          ggggrggggggg
          ............
          gggggggggggg
      )"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    PaintStripes(12, 10);
    DSelectNormPen(kRed, kRed);
    DMoveTo(H(4), V(2));
    DLineTo(H(4), V(7));
    ASSERT_TRUE(platform::ValidateRect(Hwnd(), nullptr));
    const Rect r = EngineRect(2, 2, 10, 8);
    DScrollRect(&r, c.dh, c.dv, c.invalidate, c.fill, c.fill);
    EXPECT_TRUE(Shows(c.name, 12, 10, c.picture));
    EXPECT_TRUE(InvalidIs(c.invalid));
    // The pen selected before the scroll is selected again.
    DSetPixel(H(11), V(9));
    EXPECT_EQ(draw_fixture::ReadPixels(11, 9, 1, 1)[0], kRed);
  }
}

TEST_F(ScreenScrollTest, ANullRectIsABadParameter) {
  const std::string output = CaptureDebugOutput([] { DScrollRect(nullptr, 1, 1, 1, 0, 0); });
  EXPECT_EQ(Count(output, "bad parameter"), 1) << output;
}

}  // namespace screen_scroll_test
