// The spin arrows in the classic look compared with pictures drawn by
// hand. In a 16 x 8 rect f = min((16 / 2 + 1) / 2, 8 / 2) = 4: the
// triangle's box is 7 wide and 4 high, centred at (2, 4). Up, its points
// {h, v} are (4, 5), (7, 2), (10, 5); down (7, 5), (4, 2), (10, 2). A flat
// triangle is its edges as lines and the pixels they enclose.
#include <gtest/gtest.h>

#include "tests/draw/system_look_fixture.h"

namespace system_look_spin_arrow_test {
using namespace system_look_fixture;

class SystemLookSpinArrowTest : public SystemLookTest {};

TEST_P(SystemLookSpinArrowTest, UpRaisedAndDownPressed) {
  ClearArea(16, 8);
  const Rect rect = At(0, 0, 8, 16);
  DrawSystemSpinArrow(&rect, 0, 1, 1);
  EXPECT_TRUE(Matches("up", 16, 8, R"(
      LLLLLLLLLLLLLLLD
      L44444444444445D
      L4FFFFF6FFFFFF5D
      L4FFFF666FFFFF5D
      L4FFF66666FFFF5D
      L4FF6666666FFF5D
      L55555555555555D
      DDDDDDDDDDDDDDDD
  )"));
  ClearArea(16, 8);
  DrawSystemSpinArrow(&rect, 1, 0, 1);
  EXPECT_TRUE(Matches("down pressed", 16, 8, R"(
      5555555555555554
      5DDDDDDDDDDDDDL4
      5DFF6666666FFFL4
      5DFFF66666FFFFL4
      5DFFFF666FFFFFL4
      5DFFFFF6FFFFFFL4
      5LLLLLLLLLLLLLL4
      4444444444444444
  )"));
}

INSTANTIATE_TEST_SUITE_P(Looks, SystemLookSpinArrowTest, ::testing::Bool(), LookName);

}  // namespace system_look_spin_arrow_test
