// The four slider pointers, pressed and not, compared with pictures drawn
// by hand from the pointer geometry: up and down in a 10 x 15 rect (e = 5,
// m = 5), left and right in a 15 x 10 one (e = 5, m = 5). The face is a
// polygon painted as in the shading tests (its edges as lines and the
// pixels they enclose); then the lit inside (L), lit
// outside (4), shaded inside (5) and shaded outside (D) edges, in that
// order, each over the last. Lines step along their major axis rounding
// the minor one to the nearest pixel, a half away from the start.
//
// Pressed, the face is filled with the 50 % pattern (colour 4 where the
// device column + row is odd, colour 21 elsewhere), whose pen paints no
// outline: the face keeps only the pixels inside it.
#include <gtest/gtest.h>

#include <string>

#include "tests/draw/system_look_fixture.h"

namespace system_look_slider_pointer_test {
using namespace system_look_fixture;

class SystemLookSliderPointerTest : public SystemLookTest {};

// The picture with each face pixel F taken by the pattern.
std::string Patterned(const char *picture) {
  std::string out;
  int row = 0, column = 0;
  bool started = false;
  for (const char *c = picture; *c; ++c) {
    if (*c == '\n') {
      if (started) ++row;
      column = 0;
      out += *c;
      continue;
    }
    if (*c == ' ') {
      out += *c;
      continue;
    }
    started = true;
    out += *c == 'F' && (row + column) % 2 == 1 ? '4' : *c;
    ++column;
  }
  return out;
}

const char *const kUp = R"(
    .....D....
    ....45D...
    ...4LF5D..
    .44LFFF5D.
    4LFFFFFF5D
    4LFFFFFF5D
    4LFFFFFF5D
    4LFFFFFF5D
    4LFFFFFF5D
    4LFFFFFF5D
    4LFFFFFF5D
    4LFFFFFF5D
    4LFFFFFF5D
    455555555D
    DDDDDDDDDD
)";

const char *const kDown = R"(
    444444444D
    4LLLLLLL5D
    4LFFFFFF5D
    4LFFFFFF5D
    4LFFFFFF5D
    4LFFFFFF5D
    4LFFFFFF5D
    4LFFFFFF5D
    4LFFFFFF5D
    4LFFFFFF5D
    4LFFFFFF5D
    .4LLFFF5D.
    ..44LF5D..
    ....45D...
    .....D....
)";

const char *const kLeft = R"(
    ....4444444444D
    ...4LLLLLLLLL5D
    ...4FFFFFFFFF5D
    ..4LFFFFFFFFF5D
    .4LFFFFFFFFFF5D
    D5FFFFFFFFFFF5D
    .D5FFFFFFFFFF5D
    ..D5FFFFFFFFF5D
    ...D5555555555D
    ....DDDDDDDDDDD
)";

const char *const kRight = R"(
    44444444444....
    4LLLLLLLLLL4...
    4LFFFFFFFFF4...
    4LFFFFFFFFFL4..
    4LFFFFFFFFFFL4.
    4LFFFFFFFFFFF5D
    4LFFFFFFFFFF5D.
    4LFFFFFFFFF5D..
    45555555555D...
    DDDDDDDDDDD....
)";

// Pressed, the right pointer loses the one face pixel only its outline
// painted: (row 2, column 10), on the face's top edge past the fill.
const char *const kRightPressed = R"(
    44444444444....
    4LLLLLLLLLL4...
    4LFFFFFFFF.4...
    4LFFFFFFFFFL4..
    4LFFFFFFFFFFL4.
    4LFFFFFFFFFFF5D
    4LFFFFFFFFFF5D.
    4LFFFFFFFFF5D..
    45555555555D...
    DDDDDDDDDDD....
)";

TEST_P(SystemLookSliderPointerTest, FourPointersPressedAndNot) {
  const struct {
    const char *name;
    int32 firstSide, vertical, width, height;
    const char *picture, *pressedPicture;
  } kCases[] = {{"up", 1, 1, 10, 15, kUp, kUp},
                {"down", 0, 1, 10, 15, kDown, kDown},
                {"left", 1, 0, 15, 10, kLeft, kLeft},
                {"right", 0, 0, 15, 10, kRight, kRightPressed}};
  for (const auto &c : kCases) {
    for (int32 pressed : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (pressed ? " pressed" : ""));
      ClearArea(c.width, c.height);
      const Rect rect = At(0, 0, c.height, c.width);
      DrawSystemSliderPointer(&rect, pressed, c.firstSide, c.vertical);
      const std::string picture = pressed ? Patterned(c.pressedPicture) : std::string(c.picture);
      EXPECT_TRUE(Matches(c.name, c.width, c.height, picture.c_str()));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, SystemLookSliderPointerTest, ::testing::Bool(), LookName);

}  // namespace system_look_slider_pointer_test
