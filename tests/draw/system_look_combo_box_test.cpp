// The combo box with its field in the classic look, compared with a
// picture drawn by hand. The 40 x 20 rect is a sunken field in the window
// colour; its drop button is the rect inset by 2 from column 38 - 16 (the
// scroll bars of both looks are 16 wide; no picture plays, so the scale
// is 1): (2, 22, 18, 38), raised, filled with the button face. The down
// arrow glyph in it has s = 16, f = 4, q = 2, g = 1 around the centre
// (10, 30): its base runs along row 8 from column 27 to 33 and its apex is
// (11, 30); painted as in the shading tests, the fill leaves (9, 31) and
// (10, 30) beside its right edge unpainted.
#include <gtest/gtest.h>

#include "tests/draw/system_look_fixture.h"

namespace system_look_combo_box_test {
using namespace system_look_fixture;

class SystemLookComboBoxTest : public SystemLookTest {};

TEST_P(SystemLookComboBoxTest, WithField) {
  ClearArea(40, 20);
  const Rect rect = At(0, 0, 20, 40);
  DrawSystemComboBox(&rect, 1);
  EXPECT_TRUE(Matches("combo box", 40, 20, R"(
      5555555555555555555555555555555555555554
      5DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDL4
      5DWWWWWWWWWWWWWWWWWWWWLLLLLLLLLLLLLLLDL4
      5DWWWWWWWWWWWWWWWWWWWWL44444444444445DL4
      5DWWWWWWWWWWWWWWWWWWWWL4FFFFFFFFFFFF5DL4
      5DWWWWWWWWWWWWWWWWWWWWL4FFFFFFFFFFFF5DL4
      5DWWWWWWWWWWWWWWWWWWWWL4FFFFFFFFFFFF5DL4
      5DWWWWWWWWWWWWWWWWWWWWL4FFFFFFFFFFFF5DL4
      5DWWWWWWWWWWWWWWWWWWWWL4FFF6666666FF5DL4
      5DWWWWWWWWWWWWWWWWWWWWL4FFFF66666FFF5DL4
      5DWWWWWWWWWWWWWWWWWWWWL4FFFFF666FFFF5DL4
      5DWWWWWWWWWWWWWWWWWWWWL4FFFFFF6FFFFF5DL4
      5DWWWWWWWWWWWWWWWWWWWWL4FFFFFFFFFFFF5DL4
      5DWWWWWWWWWWWWWWWWWWWWL4FFFFFFFFFFFF5DL4
      5DWWWWWWWWWWWWWWWWWWWWL4FFFFFFFFFFFF5DL4
      5DWWWWWWWWWWWWWWWWWWWWL4FFFFFFFFFFFF5DL4
      5DWWWWWWWWWWWWWWWWWWWWL55555555555555DL4
      5DWWWWWWWWWWWWWWWWWWWWDDDDDDDDDDDDDDDDL4
      5LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL4
      4444444444444444444444444444444444444444
  )"));
}

INSTANTIATE_TEST_SUITE_P(Looks, SystemLookComboBoxTest, ::testing::Bool(), LookName);

}  // namespace system_look_combo_box_test
