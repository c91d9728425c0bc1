// Where a scroll bar's pieces lie: arrows of min(length / 4, thickness),
// the track between them, a thumb of page x track / total kept at least
// the thickness (half the track when the thickness does not fit), placed
// at the value's share of the track's free length. Totals near 2^31 with
// large pages are the fault the layout guards against: page x track
// overflows 32 bits.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tests/support/debug_capture.h"
#include "zr/scroll_bar.h"

namespace scroll_bar_layout_test {

// {top, left, bottom, right}
struct Pieces {
  Rect first, second, track, thumb;
};

TEST(ScrollBarLayoutTest, LayoutTable) {
  const struct {
    const char *what;
    Rect rect;
    int32 value, page, total, vertical;
    Pieces expected;
  } cases[] = {
      // Arrows min(25, 16) = 16, track 68, thumb 10 x 68 / 100 = 6 -> 16.
      {"vertical 16 x 100",
       {0, 0, 100, 16},
       0,
       10,
       100,
       1,
       {{0, 0, 16, 16}, {84, 0, 100, 16}, {16, 0, 84, 16}, {16, 0, 32, 16}}},
      // The thumb's free length 52 x 45 / 90 = 26.
      {"vertical 16 x 100, half way",
       {0, 0, 100, 16},
       45,
       10,
       100,
       1,
       {{0, 0, 16, 16}, {84, 0, 100, 16}, {16, 0, 84, 16}, {42, 0, 58, 16}}},
      // Arrows 10, track 20, thumb 1 x 20 / 10 = 2 -> the thickness 10.
      {"horizontal 40 x 10",
       {0, 0, 10, 40},
       0,
       1,
       10,
       0,
       {{0, 0, 10, 10}, {0, 30, 10, 40}, {0, 10, 10, 30}, {0, 10, 10, 20}}},
      {"horizontal 40 x 10 at the end",
       {0, 0, 10, 40},
       9,
       1,
       10,
       0,
       {{0, 0, 10, 10}, {0, 30, 10, 40}, {0, 10, 10, 30}, {0, 20, 10, 30}}},
      // A thumb longer than the thickness: 15 x 20 / 20, 5 x 5 / 5 into the
      // track.
      {"horizontal 40 x 10, long thumb",
       {5, 100, 15, 140},
       5,
       15,
       20,
       0,
       {{5, 100, 15, 110}, {5, 130, 15, 140}, {5, 110, 15, 130}, {5, 115, 15, 130}}},
      // Arrows min(10, 30) = 10, track 20: the thickness 30 does not fit, so
      // the thumb is half the track.
      {"thick and short",
       {0, 0, 40, 30},
       0,
       1,
       100,
       1,
       {{0, 0, 10, 30}, {30, 0, 40, 30}, {10, 0, 30, 30}, {10, 0, 20, 30}}},
      // 16 x 1000: arrows 16, track 968. Half the total as the page gives
      // half the track, 484; a quarter of the total as the value puts it
      // 242 in. In 32 bits page x 968 would wrap.
      {"total near 2^31, half a page",
       {0, 0, 1000, 16},
       536870750,
       1073741500,
       2147483000,
       1,
       {{0, 0, 16, 16}, {984, 0, 1000, 16}, {16, 0, 984, 16}, {258, 0, 742, 16}}},
      {"total near 2^31, at the end",
       {0, 0, 1000, 16},
       1073741500,
       1073741500,
       2147483000,
       1,
       {{0, 0, 16, 16}, {984, 0, 1000, 16}, {16, 0, 984, 16}, {500, 0, 984, 16}}},
      // (2^31 - 2) x 968 / (2^31 - 1) = 967 (truncated); one step of free
      // length for the one value there is room for.
      {"total 2^31 - 1, all but one",
       {0, 0, 1000, 16},
       1,
       2147483646,
       2147483647,
       1,
       {{0, 0, 16, 16}, {984, 0, 1000, 16}, {16, 0, 984, 16}, {17, 0, 984, 16}}},
      // A small page of a huge total: the thumb is the thickness.
      {"total 2^31 - 1, page 1000",
       {0, 0, 16, 1000},
       0,
       1000,
       2147483647,
       0,
       {{0, 0, 16, 16}, {0, 984, 16, 1000}, {0, 16, 16, 984}, {0, 16, 16, 32}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Pieces got{};
    int32 vertical = -1;
    const std::string log = CaptureDebugOutput([&] {
      vertical =
          SBarLayout(&c.rect, c.value, c.page, c.total, &got.first, &got.second, &got.track, &got.thumb, c.vertical);
    });
    EXPECT_EQ(vertical, c.vertical);
    EXPECT_EQ(log, "");
    for (const auto &[name, a, b] :
         {std::tuple{"first", got.first, c.expected.first}, std::tuple{"second", got.second, c.expected.second},
          std::tuple{"track", got.track, c.expected.track}, std::tuple{"thumb", got.thumb, c.expected.thumb}}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(a.top, b.top);
      EXPECT_EQ(a.left, b.left);
      EXPECT_EQ(a.bottom, b.bottom);
      EXPECT_EQ(a.right, b.right);
    }
  }
}

// A bar that should be drawn inactive is reported and gets empty rects.
TEST(ScrollBarLayoutTest, InactiveBarsAreReportedWithEmptyRects) {
  const struct {
    const char *what;
    int32 page, total;
  } cases[] = {{"page = total", 10, 10}, {"total 0", 0, 0}, {"page > total", 20, 10}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const Rect rect{0, 0, 100, 16};
    Rect first{1, 1, 1, 1}, second = first, track = first, thumb = first;
    const std::string log =
        CaptureDebugOutput([&] { (void)SBarLayout(&rect, 0, c.page, c.total, &first, &second, &track, &thumb, 1); });
    EXPECT_NE(log.find("Tried to draw active scrollbar when scrollbar should be inactive!"), std::string::npos) << log;
    for (const Rect &r : {first, second, track, thumb}) {
      EXPECT_EQ(r.top, 0);
      EXPECT_EQ(r.left, 0);
      EXPECT_EQ(r.bottom, 0);
      EXPECT_EQ(r.right, 0);
    }
  }
}

}  // namespace scroll_bar_layout_test
