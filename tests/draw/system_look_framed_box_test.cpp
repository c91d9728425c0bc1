// Framed boxes in the classic look: the scroll arrow and the combo box's
// drop button, raised and pressed, compared with pictures drawn by hand.
// Raised, the 14 x 14 box is the raised button frame round the fill, in
// shadow mode 1 (and in mode 2 when its colours are 4 and 5); pressed, a frame in the light colour. The glyphs are
// those of the shading tests (s = 14, centre (7, 7)), one pixel right and
// down when pressed. Colour 31 is 'S' and colour 13 'C'.
#include <gtest/gtest.h>

#include "tests/draw/system_look_fixture.h"

namespace system_look_framed_box_test {
using namespace system_look_fixture;

class SystemLookFramedBoxTest : public SystemLookTest {
 protected:
  void TearDown() override {
    DSetScrollShadowMode(1);
    SystemLookTest::TearDown();
  }
};

TEST_P(SystemLookFramedBoxTest, ScrollArrowRaisedAndPressed) {
  ClearArea(14, 14);
  const Rect rect = At(0, 0, 14, 14);
  DrawSystemScrollArrow(&rect, 0, 2);
  EXPECT_TRUE(Matches("up raised", 14, 14, R"(
      LLLLLLLLLLLLLD
      L444444444445D
      L4FFFFFFFFFF5D
      L4FFFFFFFFFF5D
      L4FFFFFFFFFF5D
      L4FFFFF6FFFF5D
      L4FFFF666FFF5D
      L4FFF66666FF5D
      L4FFFFFFFFFF5D
      L4FFFFFFFFFF5D
      L4FFFFFFFFFF5D
      L4FFFFFFFFFF5D
      L555555555555D
      DDDDDDDDDDDDDD
  )"));
  ClearArea(14, 14);
  DrawSystemScrollArrow(&rect, 1, 2);
  EXPECT_TRUE(Matches("up pressed", 14, 14, R"(
      55555555555555
      5FFFFFFFFFFFF5
      5FFFFFFFFFFFF5
      5FFFFFFFFFFFF5
      5FFFFFFFFFFFF5
      5FFFFFFFFFFFF5
      5FFFFFFF6FFFF5
      5FFFFFF666FFF5
      5FFFFF66666FF5
      5FFFFFFFFFFFF5
      5FFFFFFFFFFFF5
      5FFFFFFFFFFFF5
      5FFFFFFFFFFFF5
      55555555555555
  )"));
}

// In shadow mode 2 a raised box is shadow box mode 1 with the box's own
// light and dark colours one pixel in: for the scroll arrow colours 5 and 4.
TEST_P(SystemLookFramedBoxTest, ScrollArrowRaisedInShadowMode2) {
  DSetScrollShadowMode(2);
  ClearArea(14, 14);
  const Rect rect = At(0, 0, 14, 14);
  DrawSystemScrollArrow(&rect, 0, 2);
  EXPECT_TRUE(Matches("up raised, mode 2", 14, 14, R"(
      LLLLLLLLLLLLLD
      L555555555554D
      L5FFFFFFFFFF4D
      L5FFFFFFFFFF4D
      L5FFFFFFFFFF4D
      L5FFFFF6FFFF4D
      L5FFFF666FFF4D
      L5FFF66666FF4D
      L5FFFFFFFFFF4D
      L5FFFFFFFFFF4D
      L5FFFFFFFFFF4D
      L5FFFFFFFFFF4D
      L444444444444D
      DDDDDDDDDDDDDD
  )"));
}

TEST_P(SystemLookFramedBoxTest, DropButtonInBothShadowModes) {
  const char *const kRaised = R"(
      LLLLLLLLLLLLLD
      L444444444445D
      L4SSSSSSSSSS5D
      L4SSSSSSSSSS5D
      L4SSSSSSSSSS5D
      L4SSSSSSSSSS5D
      L4SSSCCCCCSS5D
      L4SSSSC6CSSS5D
      L4SSSSSCSSSS5D
      L4SSSSSSSSSS5D
      L4SSSSSSSSSS5D
      L4SSSSSSSSSS5D
      L555555555555D
      DDDDDDDDDDDDDD
  )";
  const char *const kPressed = R"(
      55555555555555
      5SSSSSSSSSSSS5
      5SSSSSSSSSSSS5
      5SSSSSSSSSSSS5
      5SSSSSSSSSSSS5
      5SSSSSSSSSSSS5
      5SSSSSSSSSSSS5
      5SSSSSCCCCCSS5
      5SSSSSSC6CSSS5
      5SSSSSSSCSSSS5
      5SSSSSSSSSSSS5
      5SSSSSSSSSSSS5
      5SSSSSSSSSSSS5
      55555555555555
  )";
  for (int32 mode : {1, 2}) {
    SCOPED_TRACE(mode);
    DSetScrollShadowMode(mode);
    const Rect rect = At(0, 0, 14, 14);
    ClearArea(14, 14);
    DrawSystemDropButton(&rect, 0);
    EXPECT_TRUE(Matches("drop raised", 14, 14, kRaised));
    for (int32 state : {1, 2, 3}) {
      ClearArea(14, 14);
      DrawSystemDropButton(&rect, state);
      EXPECT_TRUE(Matches("drop pressed", 14, 14, kPressed));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, SystemLookFramedBoxTest, ::testing::Bool(), LookName);

}  // namespace system_look_framed_box_test
