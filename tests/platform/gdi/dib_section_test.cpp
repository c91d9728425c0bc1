// Sections: the caller's memory and the bitmap's pixels see each other's
// writes, at 32 bits (with the 108-byte header and its masks) and at 1 bit,
// in both row orders.
#include "tests/platform/gdi/dib_bytes.h"
#include "tests/platform/gdi/gdi_test_kit.h"

namespace dib_section_test {
using namespace platform;
using dib_bytes::Bytes;
using gdi_test_kit::Canvas;
using DibSectionTest = gdi_test_kit::GdiTest;

// A memory context holding the section the header describes.
struct Section {
  explicit Section(const Bytes &header) {
    dc = CreateCompatibleDC(0);
    bitmap =
        CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO *>(header.data()), header.size(), DIB_RGB_COLORS, &bits);
    previous = SelectObject(dc, bitmap);
  }
  ~Section() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previous;
  void *bits = nullptr;
};

// The header of a colour buffer: 108 bytes, bit fields with red 0xFF0000,
// green 0xFF00, blue 0xFF and alpha 0xFF000000, the three colour masks
// repeated after it.
Bytes ColourBufferHeader(int width, int height) {
  dib_bytes::Fields f{width, height, 1, 32, BI_BITFIELDS, 0, 0, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}};
  Bytes header = dib_bytes::InfoHeader(f, true);
  for (uint32_t m : {0xFF0000u, 0xFF00u, 0xFFu}) dib_bytes::Put32(header, m);
  return header;
}

TEST_F(DibSectionTest, ThirtyTwoBitMemoryAndPixelsAreOne) {
  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top down" : "bottom up");
    Section section(ColourBufferHeader(5, topDown ? -3 : 3));
    ASSERT_NE(section.bitmap, 0u);
    auto *memory = static_cast<uint32_t *>(section.bits);
    const int firstRowY = topDown ? 0 : 2;  // the row at the start of the memory
    memory[1] = 0x80112233;                 // B, G, R, A
    EXPECT_EQ(GetPixel(section.dc, 1, firstRowY), RGB(0x11, 0x22, 0x33));
    ASSERT_TRUE(SetPixelV(section.dc, 3, 2 - firstRowY, RGB(1, 2, 3)));
    EXPECT_EQ(memory[2 * 5 + 3] & 0xFFFFFF, 0x010203u) << "the row at the end of the memory";
    BITMAP info{};
    ASSERT_EQ(GetObject(section.bitmap, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmBits, section.bits);
    EXPECT_EQ(info.bmWidthBytes, 20);
    EXPECT_EQ(info.bmBitsPixel, 32);
    // What is written shows in blits from the section.
    Canvas canvas(5, 3, 0);
    memory[0] = 0x00FF8040;
    ASSERT_TRUE(BitBlt(canvas.dc(), 0, 0, 5, 3, section.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(canvas.At(0, firstRowY), 0xFF8040u);
  }
}

Bytes MonoHeader(int width, int height) {
  dib_bytes::Fields f;
  f.width = width;
  f.height = height;
  f.bitCount = 1;
  Bytes header = dib_bytes::InfoHeader(f);
  dib_bytes::PutTable(header, {0x000000, 0xFFFFFF});
  return header;
}

TEST_F(DibSectionTest, OneBitMemoryAndPixelsFollowEachOther) {
  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top down" : "bottom up");
    Section section(MonoHeader(10, topDown ? -3 : 3));
    ASSERT_NE(section.bitmap, 0u);
    auto *memory = static_cast<uint8_t *>(section.bits);  // rows of 4 bytes
    const int firstRowY = topDown ? 0 : 2;
    memory[0] = 0x40;      // pixel 1 of the first row in memory
    memory[4 + 1] = 0x40;  // pixel 9 of the middle row
    Canvas canvas(10, 3, 0x808080);
    ASSERT_TRUE(BitBlt(canvas.dc(), 0, 0, 10, 3, section.dc, 0, 0, SRCCOPY));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 10; ++x) {
        const bool set = (x == 1 && y == firstRowY) || (x == 9 && y == 1);
        EXPECT_EQ(canvas.At(x, y), set ? 0xFFFFFFu : 0u) << x << ", " << y;
      }
    // Drawing on the section shows in its memory.
    ASSERT_TRUE(PatBlt(section.dc, 2, 2 - firstRowY, 3, 1, WHITENESS));
    EXPECT_EQ(memory[2 * 4], 0x38) << "pixels 2 to 4 of the last row in memory";
    ASSERT_TRUE(PatBlt(section.dc, 1, firstRowY, 1, 1, BLACKNESS));
    EXPECT_EQ(memory[0], 0x00);
    BITMAP info{};
    ASSERT_EQ(GetObject(section.bitmap, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidthBytes, 4);
    EXPECT_EQ(info.bmBitsPixel, 1);
  }
}

TEST_F(DibSectionTest, AOneBitSectionServesAsAMaskAsTheCallerWroteIt) {
  dib_bytes::Fields f;
  f.width = 4;
  f.height = 1;
  f.bitCount = 1;
  Bytes header = dib_bytes::InfoHeader(f);
  dib_bytes::PutTable(header, {0x000000, 0xFFFFFF});
  void *bits = nullptr;
  const HBITMAP mask =
      CreateDIBSection(0, reinterpret_cast<const BITMAPINFO *>(header.data()), header.size(), DIB_RGB_COLORS, &bits);
  ASSERT_NE(mask, 0u);
  static_cast<uint8_t *>(bits)[0] = 0x90;  // 1 0 0 1
  Canvas source(4, 1, 0xFF0000), canvas(4, 1, 0x0000FF);
  ASSERT_TRUE(MaskBlt(canvas.dc(), 0, 0, 4, 1, source.dc(), 0, 0, mask, 0, 0, 0xAACC0020));
  EXPECT_EQ(canvas.Pixels(), (std::vector<uint32_t>{0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000}));
  DeleteObject(mask);
}

TEST_F(DibSectionTest, OtherFormatsAreNotMadeIntoSections) {
  dib_bytes::Fields f;
  f.bitCount = 24;
  const Bytes twentyFour = dib_bytes::InfoHeader(f);
  const Bytes otherMasks =
      dib_bytes::InfoHeader(dib_bytes::Fields{4, 2, 1, 32, BI_BITFIELDS, 0, 0, {0xFF, 0xFF00, 0xFF0000, 0}}, true);
  for (const Bytes *header : {&twentyFour, &otherMasks}) {
    void *bits = &bits;
    EXPECT_EQ(CreateDIBSection(0, reinterpret_cast<const BITMAPINFO *>(header->data()), header->size(), DIB_RGB_COLORS,
                               &bits),
              0u);
    EXPECT_EQ(bits, nullptr);
  }
}
}  // namespace dib_section_test
