// Text pictures: the one golden form of drawn output. A picture is written
// by hand from the drawing rules, one character a pixel, with a legend
// that says which pixel value each character stands for; the test compares
// the pixels it drew with it exactly.
//
//   const text_picture::Legend legend{{'.', 0xFFFFFF}, {'#', 0x000000}};
//   EXPECT_TRUE(text_picture::MatchesPicture("cross", pixels, 3, 3, 3, legend, R"(
//       .#.
//       ###
//       .#.
//   )"));
//
// On a mismatch the message shows the actual picture beside the expected
// one and lists the first differing pixels, and three files are written to
// the build tree's folder of picture failures (see FailureFileStem):
// <stem>.actual.txt (the actual picture, '?' for colours not in the
// legend), <stem>.actual.png, and <stem>.diff.png (the expected picture in
// grey with the differing pixels in red). A match removes the files an
// earlier failure of the same picture left. Nothing here ever writes a
// golden: a picture is always drawn by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace text_picture {
// A symbol of a picture and the pixel it stands for, 0x00RRGGBB. Symbols
// are printable characters other than '?' (which marks colours not in the
// legend in actual pictures); two symbols may stand for one colour, and
// the first of them is used when an actual picture is shown.
struct Ink {
  char symbol;
  uint32_t pixel;
};
using Legend = std::vector<Ink>;

// Compares `height` rows of `width` pixels, rows `stride` pixels apart
// (32 bits a pixel, the low 24 bits compared), with the picture. The
// picture's rows are separated by '\n'; blank lines before and after it,
// the indentation its rows share and spaces at the ends of rows are
// ignored, so a raw string literal can be indented with the test's code.
// A malformed picture (a row of another length, another count of rows, a
// symbol not in the legend) fails with a message that says what is wrong.
// `name` names the picture in messages and file names.
::testing::AssertionResult MatchesPicture(const char *name, const uint32_t *pixels, int width, int height, int stride,
                                          const Legend &legend, const char *picture);

// The path, without its endings, of the files that a failed comparison
// named `name` writes in the running test: the folder of picture failures
// and "<suite>.<test>.<name>" with every character other than letters,
// digits, '-', '_' and '.' made '_'.
std::string FailureFileStem(const char *name);
}  // namespace text_picture
