// Notebook tabs, their pane and their arrow buttons in the classic look,
// all in colour 11, compared with pictures drawn by hand. 'h' and 's' are
// the light and dark edges of colour 11, a half toward white and toward
// black: per channel (c + 255) / 2 and c / 2, truncated. 'x' is colour 11
// darkened by 35 %: per channel 65 c / 100, truncated.
#include <gtest/gtest.h>

#include <string>

#include "tests/draw/system_look_fixture.h"
#include "zr/control_shapes.h"

namespace system_look_tab_test {
using namespace system_look_fixture;

uint32_t PerChannel(uint32_t colour, uint32_t (*channel)(uint32_t)) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) out |= channel((colour >> shift) & 0xFF) << shift;
  return out;
}

class SystemLookTabTest : public SystemLookTest {
 protected:
  void SetUp() override {
    SystemLookTest::SetUp();
    const uint32_t tab = SystemColorTable()[11];
    legend_.push_back({'h', PerChannel(tab, [](uint32_t c) { return (c + 255) / 2; })});
    legend_.push_back({'s', PerChannel(tab, [](uint32_t c) { return c / 2; })});
    legend_.push_back({'x', PerChannel(tab, [](uint32_t c) { return c * 65 / 100; })});
    legend_.push_back({'#', 0x000000});
  }
};

// Tabs in the 8 x 6 rect at (1, 1), 'a' their body: light left and top,
// dark right, open toward the pane. Selected and normal tabs look alike; a
// disabled tab has the darkened body.
TEST_P(SystemLookTabTest, EachStateAndDirection) {
  const struct {
    const char *name;
    uInt32 direction;
    int height;
    const char *picture;
  } kDirections[] = {
      {"open at the bottom", 0, 8, R"(
          ..........
          ...hhhh...
          ..haaaas..
          .haaaaass.
          .haaaaass.
          .haaaaass.
          .haaaaass.
          ..........
      )"},
      {"open on the right", kShapeLeft, 8, R"(
          ..........
          ...hhhhh..
          .hhaaaaaa.
          .haaaaaaa.
          .haaaaaaa.
          .hassssss.
          .hsssssss.
          ..........
      )"},
      {"open on top", kShapeDown, 8, R"(
          ..aaaaaa..
          .haaaaass.
          .haaaaass.
          .haaaaass.
          .haaaaass.
          ..hsssss..
          ...ssss...
          ..........
      )"},
      {"open on the left", kShapeRight, 10, R"(
          ..........
          .hhhhhh...
          aaaaaaass.
          aaaaaaass.
          aaaaaaass.
          aaaaaaass.
          aaaaaaass.
          assssssss.
          .sssssss..
          ..........
      )"},
  };
  const struct {
    int32 state;
    char body;
  } kStates[] = {{0, 'B'}, {1, 'B'}, {2, 'x'}, {3, 'x'}};
  for (const auto &d : kDirections) {
    for (const auto &s : kStates) {
      SCOPED_TRACE(testing::Message() << d.name << ", state " << s.state);
      ClearArea(10, d.height);
      const Rect rect = At(1, 1, 7, 9);
      DrawSystemTab(&rect, s.state, d.direction);
      EXPECT_TRUE(Matches(d.name, 10, d.height, FillTemplate(d.picture, s.body, '?').c_str()));
    }
  }
}

// The pane is a rect with one bevel ring around a fill: the fill one pixel
// in, the light L up the left and along the top, the dark L down the right
// and along the bottom, the two corners they leave in colour 11 itself.
// Style 5 darkens the fill.
TEST_P(SystemLookTabTest, PaneAndItsDarkStyle) {
  const char *const kPane = R"(
      ........
      .hhhhhB.
      .haaaas.
      .haaaas.
      .haaaas.
      .Bsssss.
      ........
  )";
  const struct {
    int32 style;
    char fill;
  } kCases[] = {{0, 'B'}, {5, 'x'}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.style);
    ClearArea(8, 7);
    const Rect rect = At(1, 1, 6, 7);
    DrawSystemTabPane(&rect, 0, 1, 0, c.style);
    EXPECT_TRUE(Matches("pane", 8, 7, FillTemplate(kPane, c.fill, '?').c_str()));
  }
}

// A 10 x 10 button at (1, 1) pointing left: a black outline without
// corners, light inside it on the right and bottom, dark on the left and
// top (drawn last, so they take the corners), and a black arrow in the
// rect from (1 + 3.6, 1 + 2.7) to (1 + 6.7, 1 + 7.1) truncated, {3, 4, 8,
// 7}: the points (6, 3), (6, 7), (4, 5). The flags 0x200 exchange the
// edges.
TEST_P(SystemLookTabTest, ArrowButtonTakesItsFlagsAndDirection) {
  const char *const kButton = R"(
      ............
      ..########..
      .#dddddddd#.
      .#dBBB#BBl#.
      .#dBB##BBl#.
      .#dB###BBl#.
      .#dBB##BBl#.
      .#dBBB#BBl#.
      .#dBBBBBBl#.
      .#dlllllll#.
      ..########..
      ............
  )";
  const struct {
    uInt32 flags;
    char light, dark;
  } kCases[] = {{0, 'h', 's'}, {0x200, 's', 'h'}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.flags);
    ClearArea(12, 12);
    const Rect rect = At(1, 1, 11, 11);
    DrawSystemTabArrow(&rect, kShapeLeft, c.flags);
    std::string picture(kButton);
    for (char &ch : picture) ch = ch == 'l' ? c.light : ch == 'd' ? c.dark : ch;
    EXPECT_TRUE(Matches("arrow button", 12, 12, picture.c_str()));
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, SystemLookTabTest, ::testing::Bool(), LookName);

}  // namespace system_look_tab_test
