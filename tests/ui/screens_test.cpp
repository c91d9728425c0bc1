// Screens from a fixture of two monitors: the first 1024 x 768 at the
// origin with 40 pixels of task bar at its bottom, the second 800 x 600
// to its right, 100 pixels higher, with 40 pixels of task bar at its left
// and 16 bits a pixel.
#include <array>

#include "platform/window/window.h"
#include "tests/ui/ui_fixture.h"
#include "zr/window_ops.h"

namespace screens_test {

// Rects as (left, top, right, bottom).
using Box = std::array<int32, 4>;
Rect RectOf(const Box &b) { return Rect{int16(b[1]), int16(b[0]), int16(b[3]), int16(b[2])}; }
Box BoxOf(const Rect &r) { return {r.left, r.top, r.right, r.bottom}; }

constexpr Box kFirst{0, 0, 1024, 768}, kFirstWork{0, 0, 1024, 728};
constexpr Box kSecond{1024, -100, 1824, 500}, kSecondWork{1064, -100, 1824, 500};

class ScreensTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    const platform::MonitorConfig monitors[2] = {{{0, 0, 1024, 768}, {0, 0, 1024, 728}, 32, 96},
                                                 {{1024, -100, 1824, 500}, {1064, -100, 1824, 500}, 16, 96}};
    ASSERT_TRUE(platform::SetMonitors(monitors, 2));
  }
  void TearDown() override {
    (void)platform::SetMonitors(nullptr, 0);
    UiTest::TearDown();
  }
  // A borderless window whose content lies at the global box.
  static WindHandle At(const Box &content) {
    const Rect r = RectOf(content);
    const WindHandle w = WCreate(0, nullptr, nullptr, &r, 0, 0, 0);
    EXPECT_NE(w, 0);
    return w;
  }
};

TEST_F(ScreensTest, MonitorsByIndex) {
  const struct {
    int32 index;
    int32 result;
    Box rect;
    int32 depth;
  } rows[] = {
      {0, 0, kFirst, 32},
      {1, 0, kSecond, 16},
      {2, 1, {-7, -7, -7, -7}, -7},  // no such monitor: outs untouched
      {-1, 1, {-7, -7, -7, -7}, -7},
  };
  for (const auto &row : rows) {
    Rect rect = RectOf({-7, -7, -7, -7});
    int32 depth = -7;
    EXPECT_EQ(WGetMonitorRect(row.index, &rect, &depth), row.result) << row.index;
    EXPECT_EQ(BoxOf(rect), row.rect) << row.index;
    EXPECT_EQ(depth, row.depth) << row.index;
  }
  EXPECT_EQ(WGetMonitorRect(1, nullptr, nullptr), 0);
}

// The monitor holding the point, or the nearest: (2000, 1000) is 500 below
// the second monitor and 976 right of the first.
TEST_F(ScreensTest, ScreenAndWorkAreaOfTheNearestMonitor) {
  const struct {
    Point at;
    Box screen, work;
  } rows[] = {
      {Point{740, 10}, kFirst, kFirstWork},     {Point{0, 1500}, kSecond, kSecondWork},
      {Point{-50, 1030}, kSecond, kSecondWork}, {Point{1000, 2000}, kSecond, kSecondWork},
      {Point{900, -30}, kFirst, kFirstWork},
  };
  for (const auto &row : rows) {
    Rect screen{}, work{};
    WGetScreenRect(row.at, &screen);
    WGetWorkArea(row.at, &work);
    EXPECT_EQ(BoxOf(screen), row.screen) << row.at.h << "," << row.at.v;
    EXPECT_EQ(BoxOf(work), row.work) << row.at.h << "," << row.at.v;
  }
}

// Margins of the first work area: dv = 72.8 -> 73, dh = 102.4 -> 102; of
// the second: 60 and 76. A flag is 0 when the window starts past the near
// margin and ends past the far one.
TEST_F(ScreensTest, PlacementChecksAgainstTheWorkAreaOfTheWindowsMonitor) {
  const struct {
    const char *what;
    Box content;
    int32 vertical, horizontal;
  } rows[] = {
      {"fully inside", {200, 100, 400, 300}, 1, 1},
      {"into the bottom-right margins", {950, 700, 1000, 720}, 0, 0},
      {"just past the margins", {103, 74, 923, 656}, 0, 0},
      {"on the margins", {102, 73, 922, 655}, 1, 1},
      {"top-left corner", {10, 10, 50, 50}, 1, 1},
      {"second monitor, bottom-right", {1700, 400, 1800, 480}, 0, 0},
      {"second monitor, top-right", {1700, 0, 1800, 100}, 1, 0},
  };
  for (const auto &row : rows) {
    const WindHandle w = At(row.content);
    int32 vertical = -1, horizontal = -1;
    EXPECT_EQ(WCheckPlacement(&vertical, &horizontal, w), row.horizontal) << row.what;
    EXPECT_EQ(vertical, row.vertical) << row.what;
    EXPECT_EQ(horizontal, row.horizontal) << row.what;
    WDestroy(w);
  }
}

// Content 300 x 200 at (200, 100), the point (h 50, v 20): v moves by 200
// - 20, h by 300 - 50, unless kept.
TEST_F(ScreensTest, PositionsAdjustedByTheContentLessThePoint) {
  const WindHandle w = At({200, 100, 500, 300});
  const int32 point = PackedPoint(Point{20, 50});
  const struct {
    int32 keepH, keepV;
    Point expected;
  } rows[] = {
      {0, 0, Point{280, 450}},
      {1, 0, Point{280, 200}},
      {0, 1, Point{100, 450}},
      {1, 1, Point{100, 200}},
  };
  for (const auto &row : rows) {
    int32 out = 0;
    WAdjustPosition(&out, row.keepH, row.keepV, w, point);
    EXPECT_EQ(out, PackedPoint(row.expected)) << row.keepH << row.keepV;
  }
  EXPECT_EQ(WPositionDiffers(w, PackedPoint(Point{100, 200})), 0);
  EXPECT_EQ(WPositionDiffers(w, PackedPoint(Point{100, 201})), 1);
  EXPECT_EQ(WPositionDiffers(w, PackedPoint(Point{101, 200})), 1);
}

}  // namespace screens_test
