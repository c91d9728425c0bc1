// Tests of image drawing: a window port over a known background, bitmaps
// made straight from text pictures through the platform (a one-bit
// picture's '#' pixels are the image's set pixels, 0 bits), and the port's
// pixels read back for comparison with pictures drawn by hand.
#pragma once

#include <string>
#include <vector>

#include "tests/draw/image_fixture.h"
#include "tests/support/emf_writer.h"
#include "tests/support/engine_setup.h"
#include "tests/support/text_picture.h"
#include "zr/pens.h"

namespace image_drawing_fixture {

constexpr uint32_t kGreen = 0x00FF00, kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0x000000;
inline const text_picture::Legend kLegend{{'g', kGreen}, {'R', kRed},   {'B', kBlue},
                                          {'.', kWhite}, {'k', kBlack}, {'#', kBlack}};

// The rows of a text picture without indentation and blank lines.
inline std::vector<std::string> PictureRows(const char *picture) {
  std::vector<std::string> rows;
  std::string line;
  for (const char *p = picture;; ++p) {
    if (*p == '\n' || *p == 0) {
      if (!line.empty()) rows.push_back(line);
      line.clear();
      if (*p == 0) break;
    } else if (*p != ' ') {
      line += *p;
    }
  }
  return rows;
}

// A one-bit bitmap of the picture: '#' set pixels (0 bits), '.' clear.
inline platform::HBITMAP OneBitBitmap(const char *picture) {
  const std::vector<std::string> rows = PictureRows(picture);
  const int width = int(rows[0].size()), height = int(rows.size()), rowBytes = (width + 15) / 16 * 2;
  std::vector<uint8_t> bits(size_t(rowBytes * height), 0xFF);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (rows[size_t(y)][size_t(x)] == '#') bits[size_t(y * rowBytes + x / 8)] &= uint8_t(~(0x80 >> (x % 8)));
  return platform::CreateBitmap(width, height, 1, 1, bits.data());
}

// A 32-bit bitmap of the picture in the legend's colours.
inline platform::HBITMAP ColourBitmap(const char *picture) {
  const std::vector<std::string> rows = PictureRows(picture);
  const int width = int(rows[0].size()), height = int(rows.size());
  std::vector<uint8_t> bits;
  for (const std::string &row : rows) {
    for (char c : row) {
      uint32_t rgb = 0;
      for (const text_picture::Ink &ink : kLegend)
        if (ink.symbol == c) rgb = ink.pixel;
      bits.insert(bits.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0});
    }
  }
  return platform::CreateBitmap(width, height, 1, 32, bits.data());
}

// The pixels of a bitmap, as a memory context reads them.
inline std::vector<uint32_t> BitmapPixels(platform::HBITMAP bitmap, int width, int height) {
  const platform::HDC dc = platform::CreateCompatibleDC(0);
  const platform::HGDIOBJ old = platform::SelectObject(dc, bitmap);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const platform::COLORREF c = platform::GetPixel(dc, x, y);
      pixels.push_back((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
    }
  }
  (void)platform::SelectObject(dc, old);
  (void)platform::DeleteDC(dc);
  return pixels;
}

class ImageDrawTest : public image_fixture::ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    UseScreenPalette(32);
    ASSERT_EQ(DInitDrawMgr(), kErrNone);
    window_ = MakePort(Rect{100, 100, 200, 300});
  }
  void TearDown() override {
    WSetPort(0);
    DDisposeDrawMgr();
    ImageTest::TearDown();
  }

  // The port's device pixels from (0, 0) compared with the picture.
  static ::testing::AssertionResult Shows(const char *name, const char *picture) {
    const std::vector<std::string> rows = PictureRows(picture);
    const int width = int(rows[0].size()), height = int(rows.size());
    const std::vector<uint32_t> pixels = draw_fixture::ReadPixels(0, 0, width, height);
    return text_picture::MatchesPicture(name, pixels.data(), width, height, width, kLegend, picture);
  }

  // A metafile image of the records, made for the port's window.
  ImageID MetafileImage(const emf_writer::Bytes &bytes) {
    const uintptr_t metafile = platform::SetEnhMetaFileBits(uInt32(bytes.size()), bytes.data());
    EXPECT_NE(metafile, 0u);
    ImageID image = 0;
    EXPECT_EQ(ICreatePCMetaFile(window_, 0, metafile, &image, nullptr), kErrNone);
    return image;
  }
  // A w x h metafile with the box painted in the colour (0x00BBGGRR).
  ImageID PaintedMetafile(int w, int h, emf_writer::Rect box, uint32_t colour) {
    emf_writer::EmfWriter writer = emf_writer::EmfWriter::ForPixels(w, h);
    writer.CreatePen(1, platform::PS_SOLID, 1, colour);
    writer.CreateBrush(2, platform::BS_SOLID, colour);
    writer.SelectObject(1);
    writer.SelectObject(2);
    writer.Box(emf_writer::kRectangle, box);
    return MetafileImage(writer.Finish());
  }

  WindHandle window_ = 0;
};

// Image drawing with the memory manager's core started: metafiles are
// rendered into pixmaps.
class ManagedImageDrawTest : public ImageDrawTest {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    ImageDrawTest::SetUp();
  }
};

}  // namespace image_drawing_fixture
