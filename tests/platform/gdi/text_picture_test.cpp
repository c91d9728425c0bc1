// The text-picture kit: exact comparison, what a mismatch says and writes,
// and the pictures it refuses to read.
#include "tests/support/text_picture.h"

#include <png.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace text_picture_test {
namespace {
using text_picture::Legend;
using text_picture::MatchesPicture;

// Colours are written 0x00RRGGBB. kTeal is deliberately missing from kLegend: it serves as the
// colour no symbol stands for, both in the row padding and in the test of unknown colours.
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kTeal = 0x00A0B0;
const Legend kLegend{{'.', kWhite}, {'#', kBlack}, {'r', kRed}};

// 4 x 3 pixels in rows of 6: the two pixels past each row's end and the
// top byte of every pixel must be ignored.
struct Pixels {
  static constexpr int kWidth = 4, kHeight = 3, kStride = 6;
  // The stride counts pixels, not bytes, so pixel (2, 1) is at index 1 * 6 + 2 = 8.
  uint32_t data[kStride * kHeight];
  // The filling makes a wrong read visible: code that stepped by the width instead of the stride
  // would take index 4, a teal padding pixel, for the start of row 1 and the match would fail. The
  // 0xAB top byte does the same for code that compares whole 32-bit values.
  Pixels() {
    const uint32_t rows[kHeight][kWidth] = {
        {kWhite, kBlack, kBlack, kWhite}, {kRed, kWhite, kWhite, kRed}, {kWhite, kBlack, kBlack, kWhite}};
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) data[y * kStride + x] = rows[y][x] | 0xAB000000;
      data[y * kStride + 4] = data[y * kStride + 5] = kTeal;
    }
  }
  // Coordinates are not checked: x = 4 or 5 lands in the padding. A colour assigned through the
  // reference also drops the 0xAB top byte, which changes nothing for a comparison of the lower 24
  // bits.
  uint32_t &At(int x, int y) { return data[y * kStride + x]; }
};

::testing::AssertionResult Compare(const char *name, const Pixels &p, const char *picture,
                                   const Legend &legend = kLegend) {
  return MatchesPicture(name, p.data, Pixels::kWidth, Pixels::kHeight, Pixels::kStride, legend, picture);
}

// A decoded picture with three bytes per pixel and no row padding: in a picture 4 wide, pixel (2,
// 1) starts at byte (1 * 4 + 2) * 3 = 18. At() leaves the top byte zero, so its result compares
// directly with the colour constants.
struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const {
    const uint8_t *p = &rgb[size_t(y * width + x) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

// Uses libpng's simplified reading. The version must be set before the file is opened, and the
// format before the buffer is sized, since PNG_IMAGE_SIZE depends on it: 4 x 3 pixels in RGB take
// 36 bytes. If the final read fails, the sizes in out are already set, so callers must go by the
// result.
bool ReadPng(const std::string &path, Png *out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out->width = int(image.width);
  out->height = int(image.height);
  out->rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks libpng for tightly packed rows, the layout Png::At() counts on.
  const bool read = png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return read;
}

// A file that can't be opened gives an empty string, so a missing file shows up as a text mismatch
// in the caller.
std::string ReadText(const std::string &path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One leftover file is enough for true; a false result therefore shows that all three are absent.
bool AnyFailureFile(const std::string &stem) {
  for (const char *ending : {".actual.txt", ".actual.png", ".diff.png"})
    if (std::filesystem::exists(stem + ending)) return true;
  return false;
}

TEST(TextPictureTest, MatchIgnoresIndentationBlankLinesAndTrailingSpaces) {
  const Pixels p;
  EXPECT_TRUE(Compare("match", p, R"(

          .##.
          r..r   
          .##.

  )"));
  EXPECT_TRUE(Compare("unindented", p, ".##.\nr..r\n.##."));
  // Two symbols may stand for one colour.
  EXPECT_TRUE(
      Compare("synonyms", p, "o##o\nr..r\n.##.", Legend{{'.', kWhite}, {'o', kWhite}, {'#', kBlack}, {'r', kRed}}));
}

TEST(TextPictureTest, OnePixelOffFailsNamesItAndWritesTheFiles) {
  Pixels p;
  // Row 1 should read "r..r"; its third pixel turns black, hence the "r.#r" expected below.
  p.At(2, 1) = kBlack;
  const std::string stem = text_picture::FailureFileStem("one off");
  const ::testing::AssertionResult result = Compare("one off", p, R"(
      .##.
      r..r
      .##.
  )");
  ASSERT_FALSE(result);
  const std::string message = result.message();
  // The total is 4 x 3 = 12, so the six padding pixels are not counted.
  EXPECT_NE(message.find("1 of 12 pixels differ"), std::string::npos) << message;
  EXPECT_NE(message.find("(2, 1): expected '.' 0xFFFFFF, actual '#' 0x000000"), std::string::npos) << message;
  EXPECT_NE(message.find("r.#r"), std::string::npos) << "the actual picture is shown:\n" << message;
  EXPECT_NE(message.find(stem), std::string::npos) << "the files are named:\n" << message;

  // The stem carries the suite and the test name, with the space in the picture's name turned into
  // an underscore.
  EXPECT_EQ(stem.substr(stem.rfind('/') + 1), "TextPictureTest.OnePixelOffFailsNamesItAndWritesTheFiles.one_off");
  EXPECT_EQ(ReadText(stem + ".actual.txt"), ".##.\nr.#r\n.##.\n");
  Png actual, diff;
  ASSERT_TRUE(ReadPng(stem + ".actual.png", &actual));
  ASSERT_EQ(actual.width, 4);
  ASSERT_EQ(actual.height, 3);
  EXPECT_EQ(actual.At(2, 1), kBlack);
  EXPECT_EQ(actual.At(0, 1), kRed);
  EXPECT_EQ(actual.At(0, 0), kWhite);
  ASSERT_TRUE(ReadPng(stem + ".diff.png", &diff));
  ASSERT_EQ(diff.width, 4);
  ASSERT_EQ(diff.height, 3);
  EXPECT_EQ(diff.At(2, 1), kRed) << "the differing pixel is red";
  for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}}) {  // white, black and red that match
    const uint32_t grey = diff.At(x, y);
    // Grey means equal red, green and blue bytes, so both of the others are compared with blue.
    EXPECT_TRUE((grey >> 16) == (grey & 0xFF) && (grey >> 8 & 0xFF) == (grey & 0xFF)) << x << "," << y;
  }
  EXPECT_LT(diff.At(1, 0) & 0xFF, diff.At(0, 0) & 0xFF) << "black stays darker than white in grey";

  // The picture matching again clears what its failure left.
  p.At(2, 1) = kWhite;
  // The name must be the one that failed, in the same test, because the stem of the files is built
  // from both.
  EXPECT_TRUE(Compare("one off", p, ".##.\nr..r\n.##."));
  EXPECT_FALSE(AnyFailureFile(stem));
}

TEST(TextPictureTest, ColoursNotInTheLegendShowAsQuestionMarks) {
  Pixels p;
  p.At(0, 0) = kTeal;
  const std::string stem = text_picture::FailureFileStem("stranger");
  const ::testing::AssertionResult result = Compare("stranger", p, ".##.\nr..r\n.##.");
  ASSERT_FALSE(result);
  const std::string message = result.message();
  EXPECT_NE(message.find("?##."), std::string::npos) << message;
  // Exactly one pixel is reported although the padding holds six more of the same teal.
  EXPECT_NE(message.find("'?' 0x00A0B0 is not in the legend (1 pixel)"), std::string::npos) << message;
  // Colours outside the legend are listed after the picture, set off by an empty line.
  EXPECT_EQ(ReadText(stem + ".actual.txt"), "?##.\nr..r\n.##.\n\n? 0x00A0B0 (1 pixel)\n");
  p.At(0, 0) = kWhite;
  EXPECT_TRUE(Compare("stranger", p, ".##.\nr..r\n.##."));
  EXPECT_FALSE(AnyFailureFile(stem));
}

TEST(TextPictureTest, MalformedPicturesAndLegendsFailAndWriteNothing) {
  struct Case {
    const char *what;
    const char *picture;
    Legend legend;
    // Only a part of the expected message; it is searched for within the whole.
    const char *said;
  };
  // Rows and columns count from 0. Blank lines are dropped only around a picture: one between rows
  // counts as a row of 0 symbols. The legend cases use a picture of the right shape, so the
  // complaint looked for is about the legend. '?' can't be a symbol, as it marks colours outside
  // the legend.
  const Case cases[] = {
      {"a short row", ".##.\nr..\n.##.", kLegend, "row 1 of the picture has 3 symbols, the pixels are 4 wide"},
      {"a long row", ".##..\nr..r\n.##.", kLegend, "row 0 of the picture has 5 symbols"},
      {"a row too few", ".##.\nr..r", kLegend, "the picture has 2 rows, the pixels 3"},
      {"a row too many", ".##.\nr..r\n.##.\n....", kLegend, "the picture has 4 rows"},
      {"a blank row inside", ".##.\n\n.##.", kLegend, "row 1 of the picture has 0 symbols"},
      {"an unknown symbol", ".##.\nr.xr\n.##.", kLegend, "symbol 'x' at (2, 1) is not in the legend"},
      {"an empty picture", "", kLegend, "the picture has 0 rows"},
      {"'?' in the legend", ".##.\nr..r\n.##.", Legend{{'.', kWhite}, {'#', kBlack}, {'?', kRed}},
       "legend symbol '?' is not a printable character"},
      {"a space in the legend", ".##.\nr..r\n.##.", Legend{{' ', kWhite}}, "legend symbol byte 0x20 is not"},
      {"a symbol given twice", ".##.\nr..r\n.##.", Legend{{'.', kWhite}, {'#', kBlack}, {'.', kRed}},
       "legend symbol '.' is given twice"},
      {"a COLORREF-style top byte", ".##.\nr..r\n.##.", Legend{{'.', 0xFF00FFFF}}, "has bits above 0x00RRGGBB"},
  };
  const Pixels p;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const ::testing::AssertionResult result = Compare(c.what, p, c.picture, c.legend);
    ASSERT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find(c.said), std::string::npos) << result.message();
    EXPECT_FALSE(AnyFailureFile(text_picture::FailureFileStem(c.what)));
  }
  // A stride of 3 is less than the width of 4, so the rows would overlap. This call and the next
  // check only that the comparison fails, not its message.
  EXPECT_FALSE(MatchesPicture("narrow stride", p.data, 4, 3, 3, kLegend, ".##.\nr..r\n.##."));
  EXPECT_FALSE(MatchesPicture("no pixels", nullptr, 4, 3, 4, kLegend, ".##.\nr..r\n.##."));
}
}  // namespace
}  // namespace text_picture_test
