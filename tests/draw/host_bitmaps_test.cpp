// Host bitmaps: the device-independent form of engine rows at each depth
// (checked byte by byte against rows written by hand), host bitmaps made
// once per icon and pixmap and refused for data too short for them, the
// bound on icon host bitmaps (81 start a purge that frees 20,
// round-robin), their release when the display changes, copies for another
// device context, and reading the host bits of a pixmap made from data.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw/images/dib_blocks.h"
#include "draw/images/image_drawing.h"
#include "draw/images/image_manager_steps.h"
#include "tests/draw/image_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/memory.h"

namespace {
using image_fixture::ImageTest;
using Bytes = std::vector<uInt8>;

int HostLiveBitmaps() { return platform::GdiLiveObjects(platform::OBJ_BITMAP); }

// The result of PreparePCData as bytes: header, table and rows.
struct PCData {
  int32 result = -1;
  platform::BITMAPINFOHEADER header{};
  std::vector<platform::RGBQUAD> table;
  Bytes rows;
};
PCData PreparedPC(const Bytes &bits, const ColorSpec *table, int32 width, int32 height, int32 depth, int32 count,
                  size_t rowsSize) {
  PCData out;
  void *dibBits = reinterpret_cast<void *>(1);
  platform::BITMAPINFO *dibHeader = reinterpret_cast<platform::BITMAPINFO *>(1);
  out.result = PreparePCData(bits.data(), table, width, height, depth, count, &dibBits, &dibHeader);
  if (out.result != 0) {
    EXPECT_EQ(dibBits, nullptr);
    EXPECT_EQ(dibHeader, nullptr);
    return out;
  }
  out.header = dibHeader->bmiHeader;
  const auto *colours = reinterpret_cast<const platform::RGBQUAD *>(reinterpret_cast<const uInt8 *>(dibHeader) + 40);
  out.table.assign(colours, colours + out.header.biClrUsed);
  const auto *r = static_cast<const uInt8 *>(dibBits);
  out.rows.assign(r, r + rowsSize);
  EXPECT_EQ(AZDisposePtr(static_cast<UPtr>(dibBits)), kErrNone);
  EXPECT_EQ(AZDisposePtr(reinterpret_cast<UPtr>(dibHeader)), kErrNone);
  return out;
}
void ExpectPCHeader(const platform::BITMAPINFOHEADER &h, int32 width, int32 height, int32 depth, uInt32 colours) {
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, width);
  EXPECT_EQ(h.biHeight, height);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, depth);
  EXPECT_EQ(h.biCompression, platform::BI_RGB);
  EXPECT_EQ(h.biClrUsed, colours);
}
bool SameHostQuad(const platform::RGBQUAD &q, uInt8 b, uInt8 g, uInt8 r) {
  return q.rgbBlue == b && q.rgbGreen == g && q.rgbRed == r && q.rgbReserved == 0;
}

TEST_F(ImageTest, PreparePCDataAtOneBitFlipsAndInvertsTheRows) {
  // 20 x 2: source rows of 4 bytes, device rows of 4; 40 x 2: 6 and 8.
  const Bytes rows20{0x80, 0x01, 0xF0, 0x00, 0x12, 0x34, 0x50, 0x00};
  PCData d = PreparedPC(rows20, nullptr, 20, 2, 1, 0, 8);
  ASSERT_EQ(d.result, 0);
  ExpectPCHeader(d.header, 20, 2, 1, 2);
  ASSERT_EQ(d.table.size(), 2u);
  EXPECT_TRUE(SameHostQuad(d.table[0], 0, 0, 0));
  EXPECT_TRUE(SameHostQuad(d.table[1], 0xFF, 0xFF, 0xFF));
  EXPECT_EQ(d.rows, (Bytes{0xED, 0xCB, 0xAF, 0xFF, 0x7F, 0xFE, 0x0F, 0xFF}));
  const Bytes rows40{1, 2, 3, 4, 5, 6, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6};
  d = PreparedPC(rows40, nullptr, 40, 2, 1, 0, 16);
  ASSERT_EQ(d.result, 0);
  EXPECT_EQ(d.rows, (Bytes{0x5E, 0x5D, 0x5C, 0x5B, 0x5A, 0x59, 0, 0, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9, 0, 0}));
}

TEST_F(ImageTest, PreparePCDataAtFourAndEightBitsCopiesRowsIntoLongerOnes) {
  // 9 x 2 at 4 bits: source rows of 6 bytes, device rows of 8; a table of
  // three entries, one byte (the high one) of each channel.
  const ColorSpec table[3] = {{0, 0xFFFF, 0x0000, 0x1234}, {1, 0x00FF, 0x8000, 0xFF00}, {2, 0x0101, 0x0202, 0x0303}};
  const Bytes rows4{0x01, 0x23, 0x45, 0x67, 0x80, 0x00, 0x11, 0x22, 0x33, 0x44, 0x50, 0x00};
  PCData d = PreparedPC(rows4, table, 9, 2, 4, 3, 16);
  ASSERT_EQ(d.result, 0);
  ExpectPCHeader(d.header, 9, 2, 4, 3);
  ASSERT_EQ(d.table.size(), 3u);
  EXPECT_TRUE(SameHostQuad(d.table[0], 0x12, 0x00, 0xFF));
  EXPECT_TRUE(SameHostQuad(d.table[1], 0xFF, 0x80, 0x00));
  EXPECT_TRUE(SameHostQuad(d.table[2], 0x03, 0x02, 0x01));
  EXPECT_EQ(d.rows, (Bytes{0x11, 0x22, 0x33, 0x44, 0x50, 0x00, 0, 0, 0x01, 0x23, 0x45, 0x67, 0x80, 0x00, 0, 0}));
  // Without a table: the engine's 16 colours.
  d = PreparedPC(rows4, nullptr, 9, 2, 4, 0, 16);
  ASSERT_EQ(d.result, 0);
  ExpectPCHeader(d.header, 9, 2, 4, 16);
  for (int32 i = 0; i < 16; ++i) {
    const DColor c = MIndexToDColor(i, 4);
    EXPECT_TRUE(SameHostQuad(d.table[size_t(i)], uInt8(c), uInt8(c >> 8), uInt8(c >> 16))) << i;
  }
  // 6 x 3 at 8 bits: source rows of 6 bytes, device rows of 8; the
  // engine's 256 colours.
  const Bytes rows8{1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16, 21, 22, 23, 24, 25, 26};
  d = PreparedPC(rows8, nullptr, 6, 3, 8, 0, 24);
  ASSERT_EQ(d.result, 0);
  ExpectPCHeader(d.header, 6, 3, 8, 256);
  for (int32 i = 0; i < 256; ++i) {
    const DColor c = MIndexToDColor(i, 8);
    EXPECT_TRUE(SameHostQuad(d.table[size_t(i)], uInt8(c), uInt8(c >> 8), uInt8(c >> 16))) << i;
  }
  EXPECT_EQ(d.rows, (Bytes{21, 22, 23, 24, 25, 26, 0, 0, 11, 12, 13, 14, 15, 16, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0}));
}

TEST_F(ImageTest, PreparePCDataAtTwentyFourBitsSwapsRedAndBlue) {
  // 2 x 2: source rows of 6 bytes R, G, B; device rows of 8 bytes B, G, R.
  const Bytes rows{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const PCData d = PreparedPC(rows, nullptr, 2, 2, 24, 0, 16);
  ASSERT_EQ(d.result, 0);
  ExpectPCHeader(d.header, 2, 2, 24, 0);
  EXPECT_EQ(d.rows, (Bytes{9, 8, 7, 12, 11, 10, 0, 0, 3, 2, 1, 6, 5, 4, 0, 0}));
}

TEST_F(ImageTest, PreparePCDataAtThirtyTwoBitsReversesEachWordTopDown) {
  const Bytes rows{0, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12};
  PCData d;
  const std::string out = CaptureDebugOutput([&] { d = PreparedPC(rows, nullptr, 2, 2, 32, 0, 16); });
  ASSERT_EQ(d.result, 0);
  ExpectPCHeader(d.header, 2, -2, 32, 0);
  EXPECT_EQ(d.rows, (Bytes{3, 2, 1, 0, 6, 5, 4, 0, 9, 8, 7, 0, 12, 11, 10, 0}));
  EXPECT_NE(out.find("PreparePCData: created data for depth of 32"), std::string::npos) << out;
}

TEST_F(ImageTest, PreparePCDataRefusesOtherDepths) {
  const Bytes rows(64, 0x55);
  for (int32 depth : {16, 2, 15, 0}) {
    SCOPED_TRACE(depth);
    PCData d;
    const std::string out = CaptureDebugOutput([&] { d = PreparedPC(rows, nullptr, 4, 4, depth, 0, 0); });
    EXPECT_EQ(d.result, 1);
    EXPECT_NE(out.find("PreparePCData: Invalid depth of " + std::to_string(depth) + ". No pcData created."),
              std::string::npos)
        << out;
  }
}

// Headers of 40 and 12 bytes: the table's entries and the rows' bytes.
TEST_F(ImageTest, DeviceIndependentBlocksAreMeasuredByTheirHeaders) {
  std::vector<uInt8> block(40 + 256 * 4, 0);
  auto *info = reinterpret_cast<platform::BITMAPINFO *>(block.data());
  info->bmiHeader = platform::BITMAPINFOHEADER{40, 10, -3, 1, 8, platform::BI_RGB, 0, 0, 0, 0, 0};
  EXPECT_EQ(IDIBColourCount(info), 256);
  EXPECT_EQ(IDIBInfoSize(info), 40u + 1024u);
  EXPECT_EQ(IDIBBitsSize(info), 12u * 3u);
  info->bmiHeader.biClrUsed = 5;
  EXPECT_EQ(IDIBColourCount(info), 5);
  info->bmiHeader.biBitCount = 24;
  info->bmiHeader.biClrUsed = 0;
  EXPECT_EQ(IDIBColourCount(info), 0);
  EXPECT_EQ(IDIBBitsSize(info), 32u * 3u);
  const platform::BITMAPCOREHEADER core{12, 9, 2, 1, 4};
  std::memcpy(block.data(), &core, sizeof core);
  EXPECT_EQ(IDIBColourCount(info), 16);
  EXPECT_EQ(IDIBInfoSize(info), 12u + 16u * 3u);
  EXPECT_EQ(IDIBBitsSize(info), 8u * 2u);
}

// A block the platform refuses is tried once more from a fresh copy; the
// second refusal is told.
TEST_F(ImageTest, ADeviceBitmapThatCannotBeMadeIsTriedOnceMore) {
  platform::BITMAPINFO info{};
  info.bmiHeader = platform::BITMAPINFOHEADER{40, 4, 4, 1, 7, platform::BI_RGB, 0, 0, 0, 0, 0};
  const std::vector<uInt8> rows(64, 0);
  const int before = HostLiveBitmaps();
  platform::HBITMAP made = 1;
  const std::string out = CaptureDebugOutput([&] { made = IDIBToDevice(0, &info, rows.data()); });
  EXPECT_EQ(made, 0u);
  EXPECT_NE(out.find("still failed to CreateDIBitmap"), std::string::npos) << out;
  EXPECT_EQ(HostLiveBitmaps(), before);
  // A good block makes a bitmap of the screen's kind.
  info.bmiHeader.biBitCount = 32;
  made = IDIBToDevice(0, &info, rows.data());
  ASSERT_NE(made, 0u);
  platform::BITMAP bitmap{};
  ASSERT_EQ(platform::GetObject(made, sizeof bitmap, &bitmap), int(sizeof bitmap));
  EXPECT_EQ(bitmap.bmBitsPixel, 32);
  EXPECT_TRUE(platform::DeleteObject(made));
}

// ---- ILockHost -------------------------------------------------------------

// The colour (0x00RRGGBB) of a bitmap's pixel.
uInt32 HostPixelOf(platform::HBITMAP bitmap, int x, int y) {
  const platform::HDC dc = platform::CreateCompatibleDC(0);
  const platform::HGDIOBJ old = platform::SelectObject(dc, bitmap);
  const platform::COLORREF c = platform::GetPixel(dc, x, y);
  (void)platform::SelectObject(dc, old);
  (void)platform::DeleteDC(dc);
  return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// Bytes of an icon kind's bits, filled with the byte.
Bytes HostIconBits(int32 kind, uInt8 fill, size_t less = 0) {
  const size_t n = kind == kIcl4Image ? 512 : kind == kIcl8Image ? 1024 : 128;
  return Bytes(n - less, fill);
}

TEST_F(ImageTest, ILockHostMakesAnIconsBitmapOnceAndCountsIt) {
  const struct {
    int32 kind, depth;
  } kCases[] = {{kIconImage, 1}, {kIcl4Image, 4}, {kIcl8Image, 8}, {kIconMaskImage, 1}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.kind);
    // Left half of each row set: 1-bit 0xFFFF0000, others pixel value 1.
    Bytes bits = HostIconBits(c.kind, 0);
    const size_t rowBytes = bits.size() / 32;
    for (size_t y = 0; y < 32; ++y)
      for (size_t i = 0; i < rowBytes / 2; ++i) bits[y * rowBytes + i] = c.depth == 1 ? 0xFF : c.depth == 4 ? 0x11 : 1;
    const ImageID icon = FillIconSlot(c.kind, bits);
    const int before = HostLiveBitmaps(), count = IIconHostBitmapCount();
    int32 depth = 0;
    const platform::HBITMAP host = ILockHost(icon, nullptr, &depth);
    ASSERT_NE(host, 0u);
    EXPECT_EQ(depth, c.depth);
    EXPECT_EQ(IValidEntry(icon)->words[1], host);
    EXPECT_EQ(HostLiveBitmaps(), before + 1);
    EXPECT_EQ(IIconHostBitmapCount(), count + 1);
    platform::BITMAP info{};
    ASSERT_EQ(platform::GetObject(host, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 32);
    EXPECT_EQ(info.bmHeight, 32);
    const uInt32 set = c.depth == 1 ? 0x000000 : MIndexToDColor(1, c.depth);
    const uInt32 clear = c.depth == 1 ? 0xFFFFFF : MIndexToDColor(0, c.depth);
    EXPECT_EQ(HostPixelOf(host, 3, 5), set);
    EXPECT_EQ(HostPixelOf(host, 20, 31), clear);
    // The second call answers the same bitmap; nothing is made or counted.
    Rect source{1, 2, 3, 4};
    EXPECT_EQ(ILockHost(icon, &source, &depth), host);
    EXPECT_TRUE(image_fixture::Same(source, Rect{1, 2, 3, 4})) << "icons keep the source rect";
    EXPECT_EQ(HostLiveBitmaps(), before + 1);
    EXPECT_EQ(IIconHostBitmapCount(), count + 1);
    // The bits are left as they were.
    EXPECT_EQ(0, std::memcmp(*IHandleWord(IValidEntry(icon), 0), bits.data(), bits.size()));
    EXPECT_EQ(IRelease(icon), kErrNone);
    EXPECT_EQ(IIconHostBitmapCount(), count);
    EXPECT_EQ(HostLiveBitmaps(), before);
  }
}

// Mend: bits shorter than the kind needs are not read.
TEST_F(ImageTest, ILockHostRefusesIconBitsShorterThanTheKindNeeds) {
  for (int32 kind : {kIconImage, kIcl4Image, kIcl8Image, kIconMaskImage}) {
    SCOPED_TRACE(kind);
    for (size_t less : {size_t(1), size_t(64)}) {
      const ImageID icon = FillIconSlot(kind, HostIconBits(kind, 0x5A, less));
      const int before = HostLiveBitmaps(), count = IIconHostBitmapCount();
      platform::HBITMAP host = 1;
      int32 depth = 0;
      const std::string out = CaptureDebugOutput([&] { host = ILockHost(icon, nullptr, &depth); });
      EXPECT_EQ(host, 0u);
      EXPECT_NE(out.find("no image *data?"), std::string::npos) << out;
      EXPECT_EQ(HostLiveBitmaps(), before);
      EXPECT_EQ(IIconHostBitmapCount(), count);
      EXPECT_EQ(IRelease(icon), kErrNone);
    }
  }
}

TEST_F(ImageTest, ILockHostWarnsOfAnIconWithoutBits) {
  // No handle; an empty purgeable one (the resource reload always fails).
  const ImageID none = FillImageSlot(kIconImage, kImageOwned, 0);
  const ImageID empty = FillImageSlot(kIconImage, kImageOwned | kImagePurgeable, uintptr_t(AZNewHClr(0)));
  for (ImageID icon : {none, empty}) {
    platform::HBITMAP host = 1;
    const std::string out = CaptureDebugOutput([&] { host = ILockHost(icon, nullptr, nullptr); });
    EXPECT_EQ(host, 0u);
    EXPECT_NE(out.find("no image *data?"), std::string::npos) << out;
    EXPECT_EQ(IRelease(icon), kErrNone);
  }
}

// A pixmap entry around data (bits 14 bytes in) and a colour table.
ImageID HostPixmapFromData(const Rect &bounds, int32 depth, const Bytes &rows, size_t dataBytes = 0,
                           const std::vector<ColorSpec> &table = {}, int32 flags = 0) {
  Bytes data(dataBytes ? dataBytes : 14 + rows.size(), 0);
  if (data.size() > 14) std::memcpy(data.data() + 14, rows.data(), std::min(rows.size(), data.size() - 14));
  UHandle handle = nullptr;
  EXPECT_EQ(AZNewHandleFromPtr(data.data(), &handle, int32(data.size())), kErrNone);
  const UHandle record = AZNewHClr(sizeof(PixmapRecord));
  auto *pixmap = reinterpret_cast<PixmapRecord *>(*record);
  pixmap->data = handle;
  pixmap->bounds = bounds;
  pixmap->depth = depth;
  if (!table.empty()) {
    pixmap->colorTable = reinterpret_cast<ColorSpec *>(AZNewPtr(table.size() * sizeof(ColorSpec)));
    std::memcpy(pixmap->colorTable, table.data(), table.size() * sizeof(ColorSpec));
    pixmap->colorCount = int16(table.size());
  }
  return FillImageSlot(kPixmapImage, kImageOwned | flags, reinterpret_cast<uintptr_t>(record));
}

TEST_F(ImageTest, ILockHostMakesAPixmapsBitmapFromItsDataUncounted) {
  // 3 x 2 at 24 bits at (10, 20): rows of 9 bytes.
  const Rect bounds{10, 20, 12, 23};
  const Bytes rows{0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const ImageID image = HostPixmapFromData(bounds, 24, rows);
  const int before = HostLiveBitmaps(), count = IIconHostBitmapCount();
  Rect source{11, 21, 12, 23};
  int32 depth = 0;
  const platform::HBITMAP host = ILockHost(image, &source, &depth);
  ASSERT_NE(host, 0u);
  EXPECT_EQ(depth, 24);
  EXPECT_TRUE(image_fixture::Same(source, Rect{1, 1, 2, 3})) << "moved into the pixmap's own coordinates";
  EXPECT_EQ(IValidEntry(image)->words[1], host);
  EXPECT_EQ(HostLiveBitmaps(), before + 1);
  EXPECT_EQ(IIconHostBitmapCount(), count) << "pixmaps are not counted";
  EXPECT_EQ(HostPixelOf(host, 0, 0), 0xFF0000u);
  EXPECT_EQ(HostPixelOf(host, 1, 0), 0x00FF00u);
  EXPECT_EQ(HostPixelOf(host, 2, 0), 0x0000FFu);
  EXPECT_EQ(HostPixelOf(host, 2, 1), 0x070809u);
  // Kept: the source is moved again, the bitmap answered again.
  source = Rect{10, 20, 11, 21};
  EXPECT_EQ(ILockHost(image, &source, &depth), host);
  EXPECT_TRUE(image_fixture::Same(source, Rect{0, 0, 1, 1}));
  EXPECT_EQ(HostLiveBitmaps(), before + 1);
  EXPECT_EQ(IRelease(image), kErrNone);
}

TEST_F(ImageTest, ILockHostUsesThePixmapsColourTable) {
  const std::vector<ColorSpec> table{{0, 0xFFFF, 0, 0}, {1, 0, 0, 0xFFFF}};
  const ImageID image = HostPixmapFromData(Rect{0, 0, 1, 3}, 8, Bytes{0, 1, 0, 0}, 0, table);
  const platform::HBITMAP host = ILockHost(image, nullptr, nullptr);
  ASSERT_NE(host, 0u);
  EXPECT_EQ(HostPixelOf(host, 0, 0), 0xFF0000u);
  EXPECT_EQ(HostPixelOf(host, 1, 0), 0x0000FFu);
  EXPECT_EQ(HostPixelOf(host, 2, 0), 0xFF0000u);
  EXPECT_EQ(IRelease(image), kErrNone);
}

// Mend: data shorter than 14 bytes and the rows is not read.
TEST_F(ImageTest, ILockHostRefusesPixmapDataShorterThanItsRows) {
  const Rect bounds{0, 0, 4, 5};  // 8 bits: rows of 6 bytes, 14 + 24 needed
  for (size_t bytes : {size_t(37), size_t(14), size_t(10)}) {
    SCOPED_TRACE(bytes);
    const ImageID image = HostPixmapFromData(bounds, 8, Bytes(24, 3), bytes);
    const int before = HostLiveBitmaps();
    platform::HBITMAP host = 1;
    const std::string out = CaptureDebugOutput([&] { host = ILockHost(image, nullptr, nullptr); });
    EXPECT_EQ(host, 0u);
    EXPECT_NE(out.find("no image *data?"), std::string::npos) << out;
    EXPECT_EQ(HostLiveBitmaps(), before);
    EXPECT_EQ(IRelease(image), kErrNone);
  }
  // Exactly enough is taken.
  const ImageID image = HostPixmapFromData(bounds, 8, Bytes(24, 3), 38);
  EXPECT_NE(ILockHost(image, nullptr, nullptr), 0u);
  EXPECT_EQ(IRelease(image), kErrNone);
}

TEST_F(ImageTest, ILockHostWarnsOfPixmapsWithoutDataOrArea) {
  // No data.
  ImageID image = HostPixmapFromData(Rect{0, 0, 2, 2}, 8, Bytes(8, 0));
  {
    PixmapRecord *record = IPixmapOf(IValidEntry(image));
    AZDisposeHandle(record->data);
    record->data = nullptr;
  }
  std::string out = CaptureDebugOutput([&] { EXPECT_EQ(ILockHost(image, nullptr, nullptr), 0u); });
  EXPECT_NE(out.find("no image *data?"), std::string::npos) << out;
  EXPECT_EQ(IRelease(image), kErrNone);
  // Empty purgeable data.
  image = HostPixmapFromData(Rect{0, 0, 2, 2}, 8, Bytes(8, 0), 0, {}, kImagePurgeable);
  EXPECT_EQ(AZSetHSzClr(IPixmapOf(IValidEntry(image))->data, 0), kErrNone);
  out = CaptureDebugOutput([&] { EXPECT_EQ(ILockHost(image, nullptr, nullptr), 0u); });
  EXPECT_NE(out.find("no image *data?"), std::string::npos) << out;
  EXPECT_EQ(IRelease(image), kErrNone);
  // No area.
  image = HostPixmapFromData(Rect{5, 5, 5, 9}, 8, Bytes(8, 0));
  out = CaptureDebugOutput([&] { EXPECT_EQ(ILockHost(image, nullptr, nullptr), 0u); });
  EXPECT_NE(out.find("ILockHost: width &/or height <= 0. Can't create hostData."), std::string::npos) << out;
  EXPECT_EQ(IRelease(image), kErrNone);
  // A 16-bit pixmap's data cannot become a host bitmap.
  image = HostPixmapFromData(Rect{0, 0, 2, 2}, 16, Bytes(8, 0));
  out = CaptureDebugOutput([&] { EXPECT_EQ(ILockHost(image, nullptr, nullptr), 0u); });
  EXPECT_NE(out.find("PreparePCData: Invalid depth of 16"), std::string::npos) << out;
  EXPECT_NE(out.find("CreateHostData: CreatePCData failed. No hostData created."), std::string::npos) << out;
  EXPECT_EQ(IRelease(image), kErrNone);
}

TEST_F(ImageTest, ILockHostAnswersNothingForOtherKinds) {
  const uintptr_t metafile = image_fixture::MakeMetafile(0, 0, 9, 9);
  ImageID emf = 0;
  ASSERT_EQ(ICreatePCMetaFile(0, 32, metafile, &emf, nullptr), kErrNone);
  int32 depth = 77;
  EXPECT_EQ(ILockHost(emf, nullptr, &depth), 0u);
  EXPECT_EQ(IRelease(emf), kErrNone);
}

// The host bits of 4- and 8-bit pixmaps made from data read back at the
// record's depth, although their bitmaps are the device's.
TEST_F(ImageTest, HostBitsOfAPixmapMadeFromDataReadAtItsRecordsDepth) {
  const struct {
    int32 depth, screen;
    Bytes rows;  // 5 x 2
  } kCases[] = {
      {8, 32, Bytes{1, 20, 33, 200, 7, 0, 9, 100, 150, 42, 3, 0}},
      {4, 4, Bytes{0x12, 0x3F, 0xE0, 0x00, 0xAB, 0xCD, 0x50, 0x00}},
      {24, 32, Bytes{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                     16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.depth);
    UseScreenPalette(c.screen);
    const Rect bounds{3, 4, 5, 9};
    const ImageID image = HostPixmapFromData(bounds, c.depth, c.rows);
    ASSERT_NE(ILockHost(image, nullptr, nullptr), 0u);
    int32 rowBytes = 0;
    Bytes read = HostRows(image, c.depth, Rect{0, 0, 0, 0}, &rowBytes);
    EXPECT_EQ(rowBytes, c.depth == 24 ? 15 : c.depth == 8 ? 6 : 4);
    // Padding pixels are not compared.
    Bytes expected = c.rows;
    if (c.depth == 4) {
      for (size_t y = 0; y < 2; ++y)
        read[y * 4 + 2] &= 0xF0, expected[y * 4 + 2] &= 0xF0, read[y * 4 + 3] = 0, expected[y * 4 + 3] = 0;
    } else if (c.depth == 8) {
      read[5] = read[11] = expected[5] = expected[11] = 0;
    }
    EXPECT_EQ(read, expected);
    EXPECT_EQ(IRelease(image), kErrNone);
  }
  UseScreenPalette(32);
}

// ---- The bound on icon host bitmaps ----------------------------------------

TEST_F(ImageTest, APurgeThatFreesFewerThanTwentyStartsAgainAtTheFirstEntry) {
  // 81 counted bitmaps of which only 5 are in the table: all 5 go.
  std::vector<ImageID> icons;
  for (int32 i = 0; i < 5; ++i) {
    icons.push_back(FillIconSlot(kIconImage, HostIconBits(kIconImage, 0)));
    ASSERT_NE(ILockHost(icons.back(), nullptr, nullptr), 0u);
  }
  for (int32 i = 0; i < 76; ++i) INoteIconHostBitmap();
  ASSERT_EQ(IIconHostBitmapCount(), 81);
  IPurgeHostData();
  EXPECT_EQ(IIconHostBitmapCount(), 76);
  for (ImageID icon : icons) EXPECT_EQ(IValidEntry(icon)->words[1], 0u);
  for (ImageID icon : icons) EXPECT_EQ(IRelease(icon), kErrNone);
  // The 76 counted here are forgotten when the next test's image table
  // starts (the next test begins at 0).
  EXPECT_EQ(IIconHostBitmapCount(), 76);
}

TEST_F(ImageTest, AHundredIconsLeaveAtMostEightyHostBitmaps) {
  // Start-up of the image table reset the count the test before left.
  ASSERT_EQ(IIconHostBitmapCount(), 0);
  const int before = HostLiveBitmaps();
  std::vector<ImageID> icons;
  int32 most = 0;
  for (int32 i = 0; i < 101; ++i) {
    icons.push_back(FillIconSlot(kIconImage, HostIconBits(kIconImage, uInt8(i))));
    ASSERT_NE(icons.back(), 0);
  }
  // Drawing an icon makes its bitmap and then enforces the bound.
  auto draw = [](ImageID icon) {
    EXPECT_NE(ILockHost(icon, nullptr, nullptr), 0u);
    IPurgeHostData();
  };
  for (int32 i = 0; i < 100; ++i) {
    draw(icons[size_t(i)]);
    most = std::max(most, IIconHostBitmapCount());
    EXPECT_EQ(HostLiveBitmaps() - before, IIconHostBitmapCount());
  }
  EXPECT_LE(most, 80);
  EXPECT_EQ(IIconHostBitmapCount(), 80);
  // The 81st live bitmap started a purge of the first 20.
  for (int32 i = 0; i < 20; ++i) EXPECT_EQ(IValidEntry(icons[size_t(i)])->words[1], 0u) << i;
  EXPECT_NE(IValidEntry(icons[20])->words[1], 0u);
  // The next draw frees 20 more, from where the last purge stopped.
  draw(icons[100]);
  EXPECT_EQ(IIconHostBitmapCount(), 61);
  EXPECT_EQ(HostLiveBitmaps() - before, 61);
  for (int32 i = 20; i < 40; ++i) EXPECT_EQ(IValidEntry(icons[size_t(i)])->words[1], 0u) << i;
  EXPECT_NE(IValidEntry(icons[40])->words[1], 0u);
  EXPECT_NE(IValidEntry(icons[100])->words[1], 0u);
  // Below 81 nothing is freed.
  IPurgeHostData();
  EXPECT_EQ(IIconHostBitmapCount(), 61);
  for (ImageID icon : icons) EXPECT_EQ(IRelease(icon), kErrNone);
  EXPECT_EQ(IIconHostBitmapCount(), 0);
  EXPECT_EQ(HostLiveBitmaps(), before);
}

TEST_F(ImageTest, IReleaseAllHostDataDropsIconBitmapsAndThoseOfPurgeablePixmaps) {
  const ImageID icon1 = FillIconSlot(kIconImage, HostIconBits(kIconImage, 0x0F));
  const ImageID icon8 = FillIconSlot(kIcl8Image, HostIconBits(kIcl8Image, 3));
  const ImageID purgeable = HostPixmapFromData(Rect{0, 0, 2, 2}, 24, Bytes(12, 9), 0, {}, kImagePurgeable);
  const ImageID kept = HostPixmapFromData(Rect{0, 0, 2, 2}, 24, Bytes(12, 9));
  ImageID made = 0;  // purgeable, but its pixels live only in its bitmap
  const Rect rect{0, 0, 4, 4};
  ASSERT_EQ(ICreatePixmap(0, &rect, 32, &made, kImagePurgeable), kErrNone);
  for (ImageID image : {icon1, icon8, purgeable, kept}) ASSERT_NE(ILockHost(image, nullptr, nullptr), 0u);
  const int before = HostLiveBitmaps();
  ASSERT_EQ(IIconHostBitmapCount(), 2);
  IReleaseAllHostData();
  EXPECT_EQ(IIconHostBitmapCount(), 0);
  EXPECT_EQ(HostLiveBitmaps(), before - 3);
  EXPECT_EQ(IValidEntry(icon1)->words[1], 0u);
  EXPECT_EQ(IValidEntry(icon8)->words[1], 0u);
  EXPECT_EQ(IValidEntry(purgeable)->words[1], 0u);
  EXPECT_NE(IValidEntry(kept)->words[1], 0u);
  EXPECT_NE(IValidEntry(made)->words[1], 0u);
  // Made again on the next draw.
  const platform::HBITMAP again = ILockHost(purgeable, nullptr, nullptr);
  ASSERT_NE(again, 0u);
  EXPECT_EQ(HostPixelOf(again, 1, 1), 0x090909u);
  EXPECT_NE(ILockHost(icon8, nullptr, nullptr), 0u);
  EXPECT_EQ(IIconHostBitmapCount(), 1);
  for (ImageID image : {icon1, icon8, purgeable, kept, made}) EXPECT_EQ(IRelease(image), kErrNone);
}

// ---- Copies for another device context -----------------------------------

TEST_F(ImageTest, ICopyHostBitmapCopiesTheHostBitmapForAContext) {
  const ImageID image =
      HostPixmapFromData(Rect{0, 0, 2, 3}, 24, Bytes{255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  const platform::HDC dc = platform::CreateCompatibleDC(0);
  const platform::HBITMAP wide = platform::CreateBitmap(1, 1, 1, 32, nullptr);
  const platform::HGDIOBJ old = platform::SelectObject(dc, wide);
  ImageID named = image;
  platform::HBITMAP copy = 0;
  Rect rect{0, 1, 1, 2};
  int32 depth = 0;
  ASSERT_EQ(ICopyHostBitmap(&named, &copy, dc, &rect, &depth), 0);
  ASSERT_NE(copy, 0u);
  EXPECT_NE(copy, IValidEntry(image)->words[1]);
  EXPECT_EQ(depth, 24);
  platform::BITMAP info{};
  ASSERT_EQ(platform::GetObject(copy, sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmWidth, 3);
  EXPECT_EQ(info.bmHeight, 2);
  EXPECT_EQ(HostPixelOf(copy, 0, 0), 0xFF0000u);
  EXPECT_EQ(HostPixelOf(copy, 2, 1), 0x070809u);
  EXPECT_TRUE(platform::DeleteObject(copy));
  // An icon's one-bit bitmap.
  named = FillIconSlot(kIconImage, OneBitIcon({0x80000000u}));
  ASSERT_EQ(ICopyHostBitmap(&named, &copy, dc, nullptr, &depth), 0);
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(HostPixelOf(copy, 0, 0), 0x000000u);
  EXPECT_EQ(HostPixelOf(copy, 1, 0), 0xFFFFFFu);
  EXPECT_TRUE(platform::DeleteObject(copy));
  EXPECT_EQ(IRelease(named), kErrNone);
  // No host bitmap: 1.
  const ImageID none = FillImageSlot(kIconImage, kImageOwned, 0);
  const std::string out = CaptureDebugOutput([&] {
    named = none;
    EXPECT_EQ(ICopyHostBitmap(&named, &copy, dc, nullptr, &depth), 1);
  });
  (void)out;
  EXPECT_EQ(copy, 0u);
  EXPECT_EQ(IRelease(none), kErrNone);
  (void)platform::SelectObject(dc, old);
  EXPECT_TRUE(platform::DeleteObject(wide));
  EXPECT_TRUE(platform::DeleteDC(dc));
  EXPECT_EQ(IRelease(image), kErrNone);
}

}  // namespace
