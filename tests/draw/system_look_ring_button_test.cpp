// The ring button in the classic look compared with pictures drawn by
// hand. For the rect (0, 0, 8, 12) the outline runs along row 0, column 12,
// row 7 and column 0 with its corners cut; the face is (1, 1, 6, 11),
// which leaves column 11 and row 6 inside the outline unpainted; its edges
// are a shadow box on the face. Colours 29 to 32 are the button face ('F')
// and 33 and 34 the button highlight ('4') and shadow ('5') in both looks.
// The arrow's box is (2, 3, 5, 8): the down triangle (5, 4), (3, 2),
// (7, 2) {h, v}, its fill and outline in black, the fill leaving (5, 3)
// beside its right edge unpainted.
#include <gtest/gtest.h>

#include <string>

#include "tests/draw/system_look_fixture.h"

namespace system_look_ring_button_test {
using namespace system_look_fixture;

class SystemLookRingButtonTest : public SystemLookTest {};

TEST_P(SystemLookRingButtonTest, StatesAndArrow) {
  const char *const kRing = R"(
      .kkkkkkkkkkk.
      kaaaaaaaaab.k
      kaFFFFFFFFb.k
      kaFFFFFFFFb.k
      kaFFFFFFFFb.k
      kbbbbbbbbbb.k
      k...........k
      .kkkkkkkkkkk.
  )";
  const char *const kRingWithArrow = R"(
      .kkkkkkkkkkk.
      kaaaaaaaaab.k
      kaFkkkkkFFb.k
      kaFFkkkFFFb.k
      kaFFFkFFFFb.k
      kbbbbbbbbbb.k
      k...........k
      .kkkkkkkkkkk.
  )";
  const struct {
    int32 state, withArrow;
    std::string picture;
  } kCases[] = {{0, 0, FillTemplate(kRing, '4', '5')},         {1, 0, FillTemplate(kRing, '5', '4')},
                {2, 0, FillTemplate(kRing, '5', '4')},         {3, 0, FillTemplate(kRing, '4', '5')},
                {4, 0, FillTemplate(kRing, '4', '5')},         {0, 1, FillTemplate(kRingWithArrow, '4', '5')},
                {1, 1, FillTemplate(kRingWithArrow, '5', '4')}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(testing::Message() << c.state << (c.withArrow ? " with arrow" : ""));
    ClearArea(13, 8);
    const Rect rect = At(0, 0, 8, 12);
    DrawSystemRingButton(&rect, c.state, c.withArrow);
    EXPECT_TRUE(Matches("ring button", 13, 8, c.picture.c_str()));
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, SystemLookRingButtonTest, ::testing::Bool(), LookName);

}  // namespace system_look_ring_button_test
