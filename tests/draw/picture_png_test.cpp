// Decoding the PNG data of pictures and image resources: the decoded
// pixels and ColorSpec table of hand-written PNGs, the decoder's errors,
// and PNG image entries turned into pixmaps (and freed when they cannot
// be).
#include "draw/pictures/picture_png.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/draw/image_fixture.h"
#include "tests/draw/picture_bitmap_golden.h"
#include "zr/except.h"
#include "zr/memory.h"

namespace picture_png_test {
using png_fixture::Bytes;
using png_fixture::Chunk;
using png_fixture::Ihdr;
using png_fixture::Png;

class PicturePngTest : public image_fixture::ImageTest {
 protected:
  // A PNG image entry owning (or not) a handle of the bytes.
  ImageID PngEntry(const Bytes &png, bool owned, UHandle *data) {
    *data = AZNewHandle(png.size());
    EXPECT_NE(*data, nullptr);
    std::memcpy(**data, png.data(), png.size());
    return ImageID(INewEntry(kPNGImage, owned ? kImageOwned : 0, uintptr_t(*data)));
  }
};

// 2 x 2 8-bit grey with rows 00 FF and 80 40 (a stored deflate block).
const Bytes kGreyPng = Png({
    Ihdr(2, 2, 8, 0),
    Chunk("IDAT",
          {0x78, 0x01, 0x01, 0x06, 0x00, 0xF9, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x80, 0x40, 0x05, 0x42, 0x01, 0xC0}),
    Chunk("IEND", {}),
});

TEST_F(PicturePngTest, AnIndexedPngDecodesToItsPixelsAndColorSpecs) {
  const Bytes png = picture_bitmap_golden::StoredBlockPng();
  DecompressedPNG decoded(png.data(), int32(png.size()));
  EXPECT_EQ(decoded.width, 2);
  EXPECT_EQ(decoded.height, 1);
  EXPECT_EQ(decoded.depth, 8);
  EXPECT_EQ(decoded.rowBytes, 2);
  EXPECT_EQ(decoded.pixelSize, 2);
  EXPECT_EQ(Bytes(decoded.pixels, decoded.pixels + 2), (Bytes{0, 1}));
  ASSERT_EQ(decoded.colourCount, 2);
  // {entry number, red x 257, green x 257, blue x 257}
  EXPECT_EQ(decoded.colourTable[0].value, 0);
  EXPECT_EQ(decoded.colourTable[0].red, 0xFFFF);
  EXPECT_EQ(decoded.colourTable[0].green, 0);
  EXPECT_EQ(decoded.colourTable[0].blue, 0);
  EXPECT_EQ(decoded.colourTable[1].value, 1);
  EXPECT_EQ(decoded.colourTable[1].red, 0);
  EXPECT_EQ(decoded.colourTable[1].blue, 0xFFFF);
}

TEST_F(PicturePngTest, AGreyPngDecodesWithItsRamp) {
  DecompressedPNG decoded(kGreyPng.data(), int32(kGreyPng.size()));
  EXPECT_EQ(decoded.depth, 8);
  EXPECT_EQ(decoded.pixelSize, 4);
  EXPECT_EQ(Bytes(decoded.pixels, decoded.pixels + 4), (Bytes{0x00, 0xFF, 0x80, 0x40}));
  ASSERT_EQ(decoded.colourCount, 256);
  EXPECT_EQ(decoded.colourTable[0x80].red, 0x80 * 257);
  EXPECT_EQ(decoded.colourTable[0x80].value, 0x80);
}

// The decoder's errors, raised as engine exceptions with their code.
TEST_F(PicturePngTest, DecoderErrors) {
  Bytes badCrc = kGreyPng;
  badCrc[8 + 25 + 8 + 3] ^= 0x01;  // a byte of the IDAT data
  // IDAT whose zlib stream ends early: one byte of a stored block missing.
  const Bytes shortData = Png({
      Ihdr(2, 2, 8, 0),
      Chunk("IDAT", {0x78, 0x01, 0x01, 0x06, 0x00, 0xF9, 0xFF, 0x00, 0x00, 0xFF}),
      Chunk("IEND", {}),
  });
  // A header of 32768 x 32768 pixels: past the reader's limit.
  const Bytes huge = Png({Ihdr(32768, 32768, 8, 2), Chunk("IEND", {})});
  struct Case {
    const char *what;
    Bytes png;
    MgErr error;
  };
  const Case cases[] = {
      {"no PNG at all", Bytes{1, 2, 3, 4}, kErrBadData},
      {"empty", Bytes{}, kErrBadData},
      {"a damaged chunk", badCrc, kErrBadData},
      {"a header past the size limit", huge, kErrBadData},
      {"image data that ends early", shortData, 1},
      {"cut off after the header", Bytes(kGreyPng.begin(), kGreyPng.begin() + 40), kErrBadData},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MgErr err = kErrNone;
    try {
      DecompressedPNG decoded(c.png.data(), int32(c.png.size()));
    } catch (const ZRExcept &e) {
      err = e.Error();
    }
    EXPECT_EQ(err, c.error);
  }
}

TEST_F(PicturePngTest, APngEntryBecomesAnOwnedPixmap) {
  MakePort(Rect{100, 100, 120, 120});
  UHandle data = nullptr;
  ImageID image = PngEntry(picture_bitmap_golden::StoredBlockPng(), true, &data);
  ASSERT_NE(image, 0u);
  const ImageID before = image;
  ASSERT_EQ(IMakePixmapFromPNG(&image, data), kErrNone);
  EXPECT_EQ(image, before);
  EXPECT_EQ(IGetType(image), kPixmapImage);
  const ImageEntry *entry = IEntryOf(image);
  EXPECT_TRUE(entry->flags & kImageOwned);
  EXPECT_EQ(entry->words[1], 0u);
  const PixmapRecord *pixmap = IPixmapOf(entry);
  EXPECT_EQ(pixmap->depth, 8);
  EXPECT_EQ(pixmap->colorCount, 2);
  EXPECT_TRUE(pixmap->bounds.top == 0 && pixmap->bounds.left == 0 && pixmap->bounds.bottom == 1 &&
              pixmap->bounds.right == 2);
  ASSERT_NE(pixmap->colorTable, nullptr);
  EXPECT_EQ(pixmap->colorTable[0].red, 0xFFFF);
  EXPECT_EQ(pixmap->colorTable[1].blue, 0xFFFF);
  // The data handle: 14-byte header (row bytes at 4, height at 10, width
  // at 12), then the pixels.
  ASSERT_EQ(AZGetHandleSize(pixmap->data), 14 + 2);
  int16 rowBytes = 0, height = 0, width = 0;
  std::memcpy(&rowBytes, *pixmap->data + 4, 2);
  std::memcpy(&height, *pixmap->data + 10, 2);
  std::memcpy(&width, *pixmap->data + 12, 2);
  EXPECT_EQ(rowBytes, 2);
  EXPECT_EQ(height, 1);
  EXPECT_EQ(width, 2);
  EXPECT_EQ((*pixmap->data)[14], 0);
  EXPECT_EQ((*pixmap->data)[15], 1);
  // The pixmap drawn at the port's top-left: red, blue.
  const Rect at{int16(gPort.originV), int16(gPort.originH), int16(gPort.originV + 1), int16(gPort.originH + 2)};
  EXPECT_EQ(IDraw(image, nullptr, &at, 0, 0xFFFFFF, 0, 0xFFFFFF), 0);
  EXPECT_EQ(draw_fixture::ReadPixels(0, 0, 2, 1), (std::vector<uint32_t>{0xFF0000, 0x0000FF}));
  EXPECT_EQ(IRelease(image), kErrNone);
}

TEST_F(PicturePngTest, AFailedPngEntryIsFreed) {
  for (bool owned : {true, false}) {
    SCOPED_TRACE(owned ? "owned" : "the resource file's");
    UHandle data = nullptr;
    ImageID image = PngEntry(Bytes{0x89, 'P', 'N', 'G', 0, 0, 0, 0, 1, 2}, owned, &data);
    const ImageID before = image;
    EXPECT_EQ(IMakePixmapFromPNG(&image, data), kErrBadData);
    EXPECT_EQ(image, 0u);
    EXPECT_EQ(IEntryOf(before), nullptr) << "the entry is freed";
    // The handle counts of the fixture show an owned PNG was disposed of.
    if (!owned) AZDisposeHandle(data);
  }
}
}  // namespace picture_png_test
