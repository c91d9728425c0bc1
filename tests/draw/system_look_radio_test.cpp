// The classic radio button compared with pictures drawn by hand.
//
// An oval covers the pixels whose centres lie inside the ellipse of its
// rect; its frame is the covered pixels with a side neighbour outside. An
// arc keeps the frame pixels whose centres lie, seen from the rect's
// centre, between the rays through the centres of its two end pixels, the
// points at its angles on the ellipse truncated. For the 10 x 10 oval at
// (0, 0) the ends at 45 and 225 degrees are the pixels (row 1, column 8)
// and (8, 1), for the 8 x 8 one at (1, 1) the pixels (2, 7) and (7, 2):
// both rays lie on the diagonal where row + column = 9, whose pixels
// belong to both halves and take the upper-left colour, drawn last.
#include <gtest/gtest.h>

#include <string>

#include "tests/draw/system_look_fixture.h"

namespace system_look_radio_test {
using namespace system_look_fixture;

class SystemLookRadioTest : public SystemLookTest {};

// 'i' the oval's face, 'x' the dot: (10 - 4) / 3 = 2 is below 4, so the
// dot is the 2 x 2 oval inset by 4.
const char *const kRadio = R"(
    ...5555...
    .55333355.
    .53iiii34.
    53iiiiiiF4
    53iixxiiF4
    53iixxiiF4
    53iiiiiiF4
    .53iiiiF4.
    .54FFFF44.
    ...4444...
)";

std::string RadioPicture(char face, bool checked) {
  std::string picture(kRadio);
  for (char &ch : picture) {
    if (ch == 'i')
      ch = face;
    else if (ch == 'x')
      ch = checked ? 'T' : face;
  }
  return picture;
}

TEST_P(SystemLookRadioTest, TenPixelStates) {
  const struct {
    int32 state;
    char face;
    bool checked;
  } kCases[] = {{0, 'W', false}, {1, 'W', true}, {2, 'F', false}, {3, 'F', true}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.state);
    ClearArea(10, 10);
    const Rect rect = At(0, 0, 10, 10);
    DrawSystemRadio(&rect, c.state);
    EXPECT_TRUE(Matches("radio", 10, 10, RadioPicture(c.face, c.checked).c_str()));
  }
}

// In 19 x 19 the dot is inset by (19 - 4) / 3 = 5: the 9 x 9 oval centred
// at (9.5, 9.5) reaches column 5 on row 9 (4 from the centre) but not
// column 4 (5 from it), which an inset of 4 would reach.
TEST_P(SystemLookRadioTest, LargerDotInset) {
  ClearArea(19, 19);
  const Rect rect = At(0, 0, 19, 19);
  DrawSystemRadio(&rect, 1);
  const std::vector<uint32_t> row = draw_fixture::ReadPixels(0, 9, 19, 1);
  EXPECT_EQ(row[5], SystemColorTable()[12]);
  EXPECT_EQ(row[13], SystemColorTable()[12]);
  EXPECT_EQ(row[4], SystemColorTable()[10]);
  EXPECT_EQ(row[14], SystemColorTable()[10]);
}

TEST_P(SystemLookRadioTest, EmptyRectDrawsNothing) {
  ClearArea(4, 4);
  const Rect empty = At(1, 1, 1, 3);
  const std::string output = CaptureDebugOutput([&] { DrawSystemRadio(&empty, 1); });
  EXPECT_NE(output.find("DrawSystem radio empty rect"), std::string::npos) << output;
  EXPECT_TRUE(Matches("nothing", 4, 4, R"(
      ....
      ....
      ....
      ....
  )"));
}

INSTANTIATE_TEST_SUITE_P(Looks, SystemLookRadioTest, ::testing::Bool(), LookName);

}  // namespace system_look_radio_test
