// Fields, frames, scroll-bar and slider pieces and the progress bar in the
// classic look, compared with pictures drawn by hand. Shadow boxes draw
// their bottom-right polyline over the top-left one; polylines are drawn
// in order, each over the last. The half pattern paints its first colour
// where the device column + row is odd.
#include <gtest/gtest.h>

#include <string>

#include "tests/draw/system_look_fixture.h"

namespace system_look_fields_test {
using namespace system_look_fixture;

class SystemLookFieldsTest : public SystemLookTest {};

// An 7 x 7 rect at column 1 with two rings of frame; 'i' stands for the
// three-by-three inside.
const char *const kFramed = R"(
    .aaaaaab
    .accccdb
    .aciiidb
    .aciiidb
    .aciiidb
    .adddddb
    .bbbbbbb
)";

std::string Framed(char a, char b, char c, char d, const char *inside) {
  std::string picture = FillTemplate(kFramed, a, b, c, d);
  for (char &ch : picture) {
    if (ch == 'i') ch = *inside++;
  }
  return picture;
}

TEST_P(SystemLookFieldsTest, FramedPieces) {
  const struct {
    const char *name;
    void (*draw)(const Rect *);
    std::string picture;
  } kCases[] = {
      {"sunken field", DrawSystemSunkenField, Framed('5', '4', 'D', 'L', "WWWWWWWWW")},
      {"edit field", [](const Rect *r) { DrawSystemEditField(r, LookColor(22)); },
       Framed('5', '4', 'D', 'L', "GGGGGGGGG")},
      {"group box", DrawSystemGroupBox, Framed('5', '4', '4', '5', ".........")},
      {"scroll thumb", [](const Rect *r) { DrawSystemScrollThumb(r, 0, 1); }, Framed('L', 'D', '4', '5', "FFFFFFFFF")},
      {"slider thumb", [](const Rect *r) { DrawSystemSliderThumb(r, 0, 0); }, Framed('4', 'D', 'L', '5', "GGGGGGGGG")},
      // Rows 2 to 4, columns 3 to 5: colour 22 where column + row is odd.
      {"slider thumb pressed", [](const Rect *r) { DrawSystemSliderThumb(r, 1, 0); },
       Framed('4', 'D', 'L', '5', "G4G4G4G4G")},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    ClearArea(8, 7);
    const Rect rect = At(0, 1, 7, 8);
    c.draw(&rect);
    EXPECT_TRUE(Matches(c.name, 8, 7, c.picture.c_str()));
  }
}

TEST_P(SystemLookFieldsTest, ScrollTrackAndSliderTicks) {
  ClearArea(6, 4);
  const Rect track = At(0, 0, 4, 6);
  DrawSystemScrollTrack(&track, 0, 0, 0);
  EXPECT_TRUE(Matches("scroll track", 6, 4, R"(
      F4F4F4
      4F4F4F
      F4F4F4
      FFFFFF
  )"));
  ClearArea(5, 4);
  const Rect ticks = At(1, 1, 3, 4);
  DrawSystemSliderTicks(&ticks, 0);
  EXPECT_TRUE(Matches("slider ticks", 5, 4, R"(
      .....
      .666.
      .666.
      .....
  )"));
}

TEST_P(SystemLookFieldsTest, SliderTrackGrooves) {
  ClearArea(8, 5);
  const Rect horizontal = At(0, 0, 5, 8);
  DrawSystemSliderTrack(&horizontal, 0);
  EXPECT_TRUE(Matches("horizontal groove", 8, 5, R"(
      55555554
      5DDDDDL4
      5.....L4
      5LLLLLL4
      44444444
  )"));
  ClearArea(5, 8);
  const Rect vertical = At(0, 0, 8, 5);
  DrawSystemSliderTrack(&vertical, 1);
  EXPECT_TRUE(Matches("vertical groove", 5, 8, R"(
      55554
      5D.L4
      5D.L4
      5D.L4
      5D.L4
      5D.L4
      5LLL4
      44444
  )"));
}

TEST_P(SystemLookFieldsTest, ProgressFrames) {
  ClearArea(8, 5);
  const Rect horizontal = At(0, 0, 5, 8);
  DrawSystemProgressFrame(&horizontal, 0);
  EXPECT_TRUE(Matches("horizontal frame", 8, 5, R"(
      55555554
      5GGGGGG4
      5GGGGGG4
      5GGGGGG4
      44444444
  )"));
  ClearArea(5, 8);
  const Rect vertical = At(0, 0, 8, 5);
  DrawSystemProgressFrame(&vertical, 1);
  EXPECT_TRUE(Matches("vertical frame", 5, 8, R"(
      55554
      5GGG4
      5GGG4
      5GGG4
      5GGG4
      5GGG4
      5GGG4
      44444
  )"));
}

// 6 high: chunks 6 / 2 + 1 = 4 wide every 6 / 2 + 3 = 6 pixels from column
// 1, on rows 1 to 4; the third is cut at column 15. Upright, 6 wide: from
// row 15 up, 4 high every 6, the third cut at row 1.
TEST_P(SystemLookFieldsTest, ProgressChunks) {
  ClearArea(16, 6);
  const Rect horizontal = At(0, 0, 6, 16);
  DrawSystemProgressFill(&horizontal, 0);
  EXPECT_TRUE(Matches("horizontal chunks", 16, 6, R"(
      GGGGGGGGGGGGGGGG
      G8888GG8888GG88G
      G8888GG8888GG88G
      G8888GG8888GG88G
      G8888GG8888GG88G
      GGGGGGGGGGGGGGGG
  )"));
  ClearArea(6, 16);
  const Rect vertical = At(0, 0, 16, 6);
  DrawSystemProgressFill(&vertical, 1);
  EXPECT_TRUE(Matches("vertical chunks", 6, 16, R"(
      GGGGGG
      G8888G
      G8888G
      GGGGGG
      GGGGGG
      G8888G
      G8888G
      G8888G
      G8888G
      GGGGGG
      GGGGGG
      G8888G
      G8888G
      G8888G
      G8888G
      GGGGGG
  )"));
}

INSTANTIATE_TEST_SUITE_P(Looks, SystemLookFieldsTest, ::testing::Bool(), LookName);

}  // namespace system_look_fields_test
