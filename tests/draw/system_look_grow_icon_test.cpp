// The grow box of a resizable window in the classic look, erased and not,
// compared with pictures drawn by hand: in the 16 x 16 rect at (0, 0) each
// grip line runs from (row 16, column 16 - k) to (row 16 - k, column 16),
// one pixel below and right of the rect, k = 5, 6, 9, 10, 13 and 14 in
// colour 5, then 7, 11 and 15 in colour 4 (the scroll bars of both looks
// are 16 wide, above 12 and 13). Erasing first fills the rect in colour 11
// and frames it in colour 3.
#include <gtest/gtest.h>

#include "tests/draw/system_look_fixture.h"
#include "zr/window_ops.h"

namespace system_look_grow_icon_test {
using namespace system_look_fixture;

class SystemLookGrowIconTest : public SystemLookTest {};

TEST_P(SystemLookGrowIconTest, ErasedAndNot) {
  ClearArea(17, 17);
  const Rect rect = At(0, 0, 16, 16);
  WDrawGrowIcon(&rect, 1);
  EXPECT_TRUE(Matches("erased", 17, 17, R"(
      3333333333333333.
      3BBBBBBBBBBBBBB34
      3BBBBBBBBBBBBBB45
      3BBBBBBBBBBBBB455
      3BBBBBBBBBBBB455.
      3BBBBBBBBBBB45534
      3BBBBBBBBBB455B45
      3BBBBBBBBB455B455
      3BBBBBBBB455B455.
      3BBBBBBB455B45534
      3BBBBBB455B455B45
      3BBBBB455B455B455
      3BBBB455B455B455.
      3BBB455B455B4553.
      3BB455B455B455B3.
      3345534553455333.
      .455.455.455.....
  )"));
  ClearArea(17, 17);
  WDrawGrowIcon(&rect, 0);
  EXPECT_TRUE(Matches("not erased", 17, 17, R"(
      .................
      ................4
      ...............45
      ..............455
      .............455.
      ............455.4
      ...........455.45
      ..........455.455
      .........455.455.
      ........455.455.4
      .......455.455.45
      ......455.455.455
      .....455.455.455.
      ....455.455.455..
      ...455.455.455...
      ..455.455.455....
      .455.455.455.....
  )"));
}

INSTANTIATE_TEST_SUITE_P(Looks, SystemLookGrowIconTest, ::testing::Bool(), LookName);

}  // namespace system_look_grow_icon_test
