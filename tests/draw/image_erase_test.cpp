// Erasing the image that is the open port: a pixmap is painted white over
// its whole bounds whatever the clip was; a metafile gets only its right
// column and bottom row inverted, so that what it records reaches the
// bottom-right corner of its bounds.
#include <gtest/gtest.h>

#include <vector>

#include "tests/draw/image_port_fixture.h"
#include "zr/window_port.h"

namespace image_erase_test {
using image_port_fixture::ImagePortTest;
using image_port_fixture::Paint;

using ImageEraseTest = ImagePortTest;

// The pixel values of 32-bit host rows (unused, red, green, blue bytes).
std::vector<uInt32> Rgb(const std::vector<uInt8> &rows) {
  std::vector<uInt32> out;
  for (size_t i = 0; i + 3 < rows.size(); i += 4)
    out.push_back(uInt32(rows[i + 1]) << 16 | rows[i + 2] << 8 | rows[i + 3]);
  return out;
}

TEST_F(ImageEraseTest, APixmapIsPaintedWhiteOverItsBounds) {
  const Rect bounds{10, 20, 14, 28};
  const ImageID image = Pixmap(bounds);
  IOpen(image, &save_);
  Paint(bounds, 0xFF0000);
  const Rect corner{10, 20, 11, 21};
  WSetClipRect(&corner, nullptr);
  IEraseImage(image);
  Rect clip{};
  WGetClipRect(&clip);
  EXPECT_TRUE(image_fixture::Same(clip, bounds));
  (void)IClose(image, &save_);
  EXPECT_EQ(Rgb(HostRows(image, 32, bounds)), std::vector<uInt32>(32, 0xFFFFFF));
  EXPECT_EQ(IRelease(image), kErrNone);
}

TEST_F(ImageEraseTest, AMetafileRecordsOnlyItsBottomRightEdges) {
  const ImageID image = Metafile();
  Rect bounds{};
  ASSERT_EQ(IGetRect(image, &bounds), 1);
  ASSERT_TRUE(image_fixture::Same(bounds, Rect{0, 0, 10, 10})) << "the rect given, taken as inclusive";
  IOpen(image, &save_);
  IEraseImage(image);
  (void)IClose(image, &save_);
  const ImageEntry entry = *IValidEntry(image);
  platform::ENHMETAHEADER header{};
  ASSERT_NE(platform::GetEnhMetaFileHeader(platform::HENHMETAFILE(entry.words[0]), sizeof header, &header), 0u);
  // The column x = 9, y 0 to 8, and the row y = 9, x 1 to 9 (inclusive
  // bounds): nothing is painted at x = 0.
  EXPECT_EQ(header.rclBounds.left, 1);
  EXPECT_EQ(header.rclBounds.top, 0);
  EXPECT_EQ(header.rclBounds.right, 9);
  EXPECT_EQ(header.rclBounds.bottom, 9);
  EXPECT_EQ(IRelease(image), kErrNone);
}

}  // namespace image_erase_test
