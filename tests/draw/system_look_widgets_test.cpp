// Classic-look widgets and key-focus indicators compared with pictures
// drawn by hand, and the colour selectors worked from their rules.
#include <gtest/gtest.h>

#include "tests/draw/system_look_fixture.h"

namespace system_look_widgets_test {
using namespace system_look_fixture;

class SystemLookWidgetsTest : public SystemLookTest {};

// The face fills the rect inside its two-pixel frame; the raised and
// pressed frames cover both rings, the flat ones only the outer one.
TEST_P(SystemLookWidgetsTest, PushButtonStates) {
  const char *const kFramed = R"(
      .aaaaaab
      .accccdb
      .acFFFdb
      .acFFFdb
      .acFFFdb
      .adddddb
      .bbbbbbb
  )";
  const char *const kFlat = R"(
      .5555555
      .5.....5
      .5.FFF.5
      .5.FFF.5
      .5.FFF.5
      .5.....5
      .5555555
  )";
  const struct {
    int32 state;
    std::string picture;
  } kCases[] = {{0, FillTemplate(kFramed, '4', 'D', 'L', '5')},
                {1, FillTemplate(kFramed, 'D', '4', '5', 'L')},
                {2, kFlat},
                {3, kFlat}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.state);
    ClearArea(8, 7);
    const Rect rect = At(0, 1, 7, 8);
    DrawSystemButton(&rect, c.state);
    EXPECT_TRUE(Matches("push button", 8, 7, c.picture.c_str()));
    EXPECT_EQ(DSystemButtonWasClassic(), 1);
  }
}

// A 13 x 13 box: the sunken frame's two rings, and inside them the 9 x 9
// rect (2, 2, 11, 11) whose tick has e = 3 and t = 1 around the centre
// (6.5, 6.5): the points {v, h} (5, 3), (7, 5), (3, 9), (5, 9), (9, 5),
// (7, 3): its edges as lines, and the pixels they enclose (the fill rule
// of the shading tests).
std::string CheckBoxPicture(char inside, bool checked) {
  const char *const kRows[] = {"         ", "       x ", "      xx ", " x   xxx ", " xx xxx  ",
                               " xxxxx   ", "  xxx    ", "   x     ", "         "};
  std::string picture = "5555555555554\n5DDDDDDDDDDL4\n";
  for (const char *row : kRows) {
    std::string middle(row);
    for (char &ch : middle) ch = ch == 'x' && checked ? 'T' : inside;
    picture += "5D" + middle + "L4\n";
  }
  return picture + "5LLLLLLLLLLL4\n4444444444444\n";
}

TEST_P(SystemLookWidgetsTest, CheckBoxStates) {
  const struct {
    int32 state;
    char inside;
    bool checked;
  } kCases[] = {{0, 'W', false}, {1, 'W', true}, {2, 'F', false}, {3, 'F', true}};
  for (const auto &c : kCases) {
    for (auto draw : {DrawSystemCheckBox, DrawSystemCheckBoxClassic}) {
      SCOPED_TRACE(c.state);
      ClearArea(13, 13);
      const Rect rect = At(0, 0, 13, 13);
      draw(&rect, c.state);
      EXPECT_TRUE(Matches("check box", 13, 13, CheckBoxPicture(c.inside, c.checked).c_str()));
    }
  }
}

TEST_P(SystemLookWidgetsTest, FocusAdjusters) {
  const struct {
    int32 style;
    Rect out;
    int32 draws;
  } kCases[] = {{kFocusFrame, {10, 20, 30, 40}, 1},
                {kFocusInset, {14, 24, 26, 36}, 1},
                {kFocusNone, {10, 20, 30, 40}, 0},
                {kFocusOutset, {9, 19, 31, 41}, 1}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.style);
    Rect rect{10, 20, 30, 40};
    int32 draws = -1;
    FocusStyleAdjustRect(c.style, &rect, &draws);
    EXPECT_EQ(rect.top, c.out.top);
    EXPECT_EQ(rect.left, c.out.left);
    EXPECT_EQ(rect.bottom, c.out.bottom);
    EXPECT_EQ(rect.right, c.out.right);
    EXPECT_EQ(draws, c.draws);
  }
}

// The focus rectangle inverts every other outline pixel from its top-left
// corner: white turns black, and a second drawing restores it.
TEST_P(SystemLookWidgetsTest, FocusDrawers) {
  const char *const kBlank = R"(
      ........
      ........
      ........
      ........
      ........
      ........
      ........
  )";
  const struct {
    const char *name;
    int32 style;
    Rect rect;
    const char *picture;
    bool inverts;
  } kCases[] = {
      {"frame", kFocusFrame, At(1, 1, 6, 7), R"(
          ........
          .kkkkkk.
          .k....k.
          .k....k.
          .k....k.
          .kkkkkk.
          ........
      )",
       false},
      // A 7 x 8 rect inset by 4 is empty: nothing is drawn.
      {"inset", kFocusInset, At(0, 0, 7, 8), kBlank, true},
      {"outset", kFocusOutset, At(2, 2, 5, 6), R"(
          ........
          .k.k.k..
          ......k.
          .k......
          ......k.
          .k.k.k..
          ........
      )",
       true},
      {"none", kFocusNone, At(1, 1, 6, 7), kBlank, false},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    ClearArea(8, 7);
    FocusStyleDraw(c.style, &c.rect);
    EXPECT_TRUE(Matches(c.name, 8, 7, c.picture));
    if (c.inverts) {
      FocusStyleDraw(c.style, &c.rect);
      EXPECT_TRUE(Matches("drawn twice", 8, 7, kBlank));
    }
  }
  // (0, 0, 10, 12) inset by 4: rows 4 and 5, columns 4 to 7.
  ClearArea(12, 10);
  const Rect inset = At(0, 0, 10, 12);
  FocusStyleDraw(kFocusInset, &inset);
  EXPECT_TRUE(Matches("inset", 12, 8, R"(
      ............
      ............
      ............
      ............
      ....k.k.....
      .....k.k....
      ............
      ............
  )"));
}

TEST_P(SystemLookWidgetsTest, ColourSelectors) {
  EXPECT_EQ(SysTabTextColor(5), 0x01000033u);
  for (int32 state : {0, 1, 4, 6}) EXPECT_EQ(SysTabTextColor(state), 0x01000034u);
  const struct {
    int32 state;
    DColor colour;
  } kStates[] = {{0, 0x01000019}, {1, 0x0100001A}, {2, 0x0100001B}, {3, 0x0100001C}, {4, 0x01000019}, {-1, 0x01000019}};
  for (const auto &c : kStates) EXPECT_EQ(SysStateColor(0x01000019, c.state), c.colour) << c.state;
  DColor text = 0;
  SysTextStateColor(&text, 2);
  EXPECT_EQ(text, 0x01000029u);
  SysTextStateColor(&text, 7);
  EXPECT_EQ(text, 0x01000027u);
  EXPECT_EQ(SysHighlightTextColor(), 0x01000009u);
}

INSTANTIATE_TEST_SUITE_P(Looks, SystemLookWidgetsTest, ::testing::Bool(), LookName);

}  // namespace system_look_widgets_test
