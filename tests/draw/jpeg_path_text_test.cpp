// The JPEG conversions taking path text: a NULL text and one that is no
// path answer 0; a usable text reaches the file.
#include <string>
#include <vector>

#include "tests/draw/jpeg_fixture.h"

namespace jpeg_path_text_cases {
using namespace jpeg_fixture;

using JPEGPathTextTest = JPEGTest;

TEST_F(JPEGPathTextTest, NullAndUnusableTextsAnswerZero) {
  const Bytes pixels(4 * 4 * 3, 100);
  Bytes out(4 * 4 * 3);
  std::vector<DColor> colours(256);
  // ".:" is a drive name no path can hold; "relative/name" lies below no
  // folder of the volume table.
  for (const char *text : {static_cast<const char *>(nullptr), ".:", "relative/name.jpg", ""}) {
    SCOPED_TRACE(text ? text : "NULL");
    int32 width = -1, height = -1;
    EXPECT_EQ(ZRImageToJPEG(text, 75, 4, 4, 24, pixels.data(), nullptr), 0);
    EXPECT_EQ(JPEGToZRImagePreflight(text, &width, &height), 0);
    EXPECT_EQ(JPEGToZRImage(text, &width, &height, out.data(), colours.data(), 0, 0), 0);
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);
  }
}

TEST_F(JPEGPathTextTest, AUsableTextWritesAndReadsTheFile) {
  Bytes pixels;
  for (int i = 0; i < 5 * 3; ++i) pixels.insert(pixels.end(), {uint8_t(i * 16), 40, uint8_t(250 - i * 16)});
  const std::string file = File("text.jpg");
  ASSERT_EQ(ZRImageToJPEG(file.c_str(), 80, 5, 3, 24, pixels.data(), nullptr), 1);
  int32 width = -1, height = -1;
  EXPECT_EQ(JPEGToZRImagePreflight(file.c_str(), &width, &height), 1);
  EXPECT_EQ(width, 5);
  EXPECT_EQ(height, 3);
  Bytes read(5 * 3 * 3, kUntouched);
  std::vector<DColor> colours(256);
  ASSERT_EQ(JPEGToZRImage(file.c_str(), &width, &height, read.data(), colours.data(), 0, 0), 1);
  const Decoded oracle = OracleDecode(ReadBytes(file), false);
  ASSERT_TRUE(oracle.ok);
  EXPECT_EQ(read, oracle.rows);
}

}  // namespace jpeg_path_text_cases
