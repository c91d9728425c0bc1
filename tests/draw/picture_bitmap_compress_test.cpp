// Compressing and expanding the bitmaps of pictures in place: the golden
// picture before and after, round trips at every depth with the other
// records left as they were, bitmaps kept when their PNG is not smaller,
// and damaged pictures.
#include "draw/pictures/picture_bitmap_compress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/draw/picture_bitmap_golden.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "zr/memory.h"

namespace picture_bitmap_compress_test {
using namespace picture_bitmap_golden;

class PictureBitmapCompressTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureManagerCore(); }
  void TearDown() override {
    for (UHandle h : handles_) AZDisposeHandle(h);
  }
  UHandle HandleOf(const Bytes &bytes) {
    UHandle h = AZNewHandle(bytes.size());
    EXPECT_NE(h, nullptr);
    std::memcpy(*h, bytes.data(), bytes.size());
    handles_.push_back(h);
    return h;
  }
  static Bytes BytesOf(UHandle h) { return Bytes(*h, *h + AZGetHandleSize(h)); }
  // Runs the walk: its result; *out the picture afterwards.
  MgErr Walk(const Bytes &in, int32 compress, Bytes *out, int32 *length = nullptr) {
    UHandle h = HandleOf(in);
    const MgErr err = CompressDecompressBitMapsInZRPict(h, 0, compress, length);
    *out = BytesOf(h);
    return err;
  }
  std::vector<UHandle> handles_;
};

TEST_F(PictureBitmapCompressTest, TheGoldenCompressesToItsHandWrittenForm) {
  Bytes out;
  int32 length = 0;
  ASSERT_EQ(Walk(GoldenPicture(), 1, &out, &length), kErrNone);
  const Bytes expected = GoldenCompressedPicture();
  EXPECT_EQ(out.size(), expected.size());
  EXPECT_EQ(out, expected);
  EXPECT_EQ(length, int32(expected.size()) - 4);
}

TEST_F(PictureBitmapCompressTest, TheCompressedGoldenExpandsToTheFirstForm) {
  Bytes out;
  int32 length = 0;
  ASSERT_EQ(Walk(GoldenCompressedPicture(), 0, &out, &length), kErrNone);
  EXPECT_EQ(out, GoldenPicture());
  EXPECT_EQ(length, int32(GoldenPicture().size()) - 4);
}

// The codec's stored-block PNG in a compressed record: it expands to its
// two pixels and two-entry table, and as the expanded record is smaller
// than the compressed one the records after it move down first.
TEST_F(PictureBitmapCompressTest, AStoredBlockPngExpandsAndTheRecordsAfterItMoveDown) {
  const Bytes png = StoredBlockPng();
  ASSERT_EQ(png.size(), 89u);
  Bytes compressed = BitmapHead(-89, 0, 0, 1, 2, 8, 0, 0xFFFFFF, 1);
  Append(&compressed, png);
  compressed.push_back(0);  // 26 + 89 rounded up to even
  Bytes expanded = BitmapHead(2, 0, 0, 1, 2, 8, 0, 0xFFFFFF, 1);
  TableEntry(&expanded, 0, 0xFF0000);
  TableEntry(&expanded, 1, 0x0000FF);
  Append(&expanded, {0x00, 0x01});
  Bytes out;
  std::string log = CaptureDebugOutput([&] {
    EXPECT_EQ(Walk(Picture({kPaintRect, Record(29, compressed), kPaintRect}), 0, &out), kErrNone);
  });
  EXPECT_EQ(out, Picture({kPaintRect, Record(29, expanded), kPaintRect}));
  EXPECT_NE(log.find("decompressed image is smaller than compressed one?"), std::string::npos) << log;
}

size_t FirstDifference(const Bytes &a, const Bytes &b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

// Pixels of a bitmap of the size and depth: bands of a few values, which
// PNG stores in far fewer bytes.
// Indices stay below limit (0: any byte).
Bytes BandedPixels(int32 width, int32 height, int32 depth, int32 limit) {
  const int32 rowBytes = depth > 8 ? width * (depth == 32 ? 4 : 3) : ((width * depth + 15) / 8) & ~1;
  Bytes pixels(size_t(rowBytes * height));
  for (int32 y = 0; y < height; ++y)
    for (int32 x = 0; x < rowBytes; ++x) {
      // Padding bytes of rows are 0, as the decoder writes them.
      const bool padding = depth <= 8 && x >= (width * depth + 7) / 8;
      uInt8 v = uInt8((y / 4) * 37 + (x / 8) * 11);
      if (depth == 8 && limit) v = uInt8(v % limit);
      // The unused low bits of a row's last byte are 0, as the decoder
      // writes them.
      if (depth < 8 && (width * depth) % 8 && x == (width * depth + 7) / 8 - 1)
        v = uInt8(v & (0xFF << (8 - (width * depth) % 8)));
      if (depth == 32 && x % 4 == 0) v = 0xFF;  // alpha
      pixels[size_t(y * rowBytes + x)] = padding ? 0 : v;
    }
  return pixels;
}

// A bitmap record of banded pixels with a table of `entries` colours
// (0: none).
Bytes BitmapRecord(int32 opcode, int16 top, int16 left, int32 width, int32 height, int32 depth, int32 entries) {
  const Bytes pixels = BandedPixels(width, height, depth, entries);
  Bytes data = BitmapHead(int32(pixels.size()), top, left, int16(top + height), int16(left + width), int16(depth),
                          0x000080, 0xFFFF00, int16(entries ? entries - 1 : 0));
  for (int32 i = 0; i < entries; ++i) TableEntry(&data, i, uint32_t(i * 0x030507) & 0xFFFFFF);
  Append(&data, pixels);
  return Record(opcode, data);
}

// Pictures of bitmaps at each depth among other records: compressing
// stores every bitmap as PNG and leaves every other record's bytes;
// expanding gives back the picture byte for byte.
TEST_F(PictureBitmapCompressTest, RoundTripsAtEveryDepth) {
  struct Case {
    const char *what;
    int32 width, height, depth, entries;
  };
  const Case cases[] = {
      {"1 bit, no table (background and foreground)", 48, 40, 1, 0},
      {"1 bit with a table", 48, 40, 1, 2},
      {"4 bits, 16 colours", 33, 30, 4, 16},
      {"8 bits, 256 colours", 31, 30, 8, 256},
      {"8 bits, 40 colours", 30, 30, 8, 40},
      {"24 bits", 30, 20, 24, 0},
      {"32 bits", 30, 20, 32, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes bitmap = BitmapRecord(29, 5, 7, c.width, c.height, c.depth, c.entries);
    const Bytes tail = Record(8, {0x00, 0x02, 0x00, 0x03});
    const Bytes picture = Picture({kPaintRect, bitmap, tail, bitmap, kPaintRect});
    Bytes compressed;
    ASSERT_EQ(Walk(picture, 1, &compressed), kErrNone);
    ASSERT_LT(compressed.size(), picture.size());
    // The records one by one: the others unchanged, both bitmaps PNG.
    size_t at = 4;
    const Bytes *expectedOthers[] = {&kPaintRect, nullptr, &tail, nullptr, &kPaintRect};
    for (const Bytes *other : expectedOthers) {
      ASSERT_LE(at + 6, compressed.size());
      const size_t size = size_t(compressed[at + 2]) << 24 | size_t(compressed[at + 3]) << 16 |
                          size_t(compressed[at + 4]) << 8 | compressed[at + 5];
      ASSERT_LE(at + 6 + size, compressed.size());
      const Bytes record(compressed.begin() + long(at), compressed.begin() + long(at + 6 + size));
      if (other) {
        EXPECT_EQ(record, *other);
      } else {
        EXPECT_EQ(record[1], 29);
        EXPECT_EQ(record[6] & 0x80, 0x80) << "P is negative";
        EXPECT_EQ(size % 2, 0u);
        EXPECT_EQ(Bytes(record.begin() + 6 + 4, record.begin() + 6 + 24),
                  Bytes(bitmap.begin() + 6 + 4, bitmap.begin() + 6 + 24))
            << "rect, depth, colours and count field kept";
      }
      at += 6 + size;
    }
    EXPECT_EQ(at, compressed.size());
    Bytes expanded;
    ASSERT_EQ(Walk(compressed, 0, &expanded), kErrNone);
    EXPECT_EQ(expanded, picture) << "first difference at byte " << FirstDifference(expanded, picture);
    // Compressing a compressed picture and expanding an expanded one
    // change nothing.
    Bytes again;
    ASSERT_EQ(Walk(compressed, 1, &again), kErrNone);
    EXPECT_EQ(again, compressed);
    ASSERT_EQ(Walk(picture, 0, &again), kErrNone);
    EXPECT_EQ(again, picture);
  }
}

// Records 40 and 47 are not rewritten: only CopyBits records are.
TEST_F(PictureBitmapCompressTest, OnlyCopyBitsRecordsAreCompressed) {
  Bytes masked = BitmapRecord(40, 0, 0, 32, 32, 8, 2);
  masked.insert(masked.end(), 32 * 4, 0xFF);
  const uint32_t size = uint32_t(masked.size() - 6);
  masked[2] = uInt8(size >> 24), masked[3] = uInt8(size >> 16), masked[4] = uInt8(size >> 8), masked[5] = uInt8(size);
  const Bytes picture = Picture({masked, BitmapRecord(47, 0, 0, 30, 20, 32, 0)});
  Bytes out;
  ASSERT_EQ(Walk(picture, 1, &out), kErrNone);
  EXPECT_EQ(out, picture);
}

TEST_F(PictureBitmapCompressTest, ABitmapWhosePngIsNotSmallerStaysWithAMessage) {
  // 3 x 2 at 24 bits: 18 bytes of pixels; any PNG is larger.
  Bytes data = BitmapHead(18, 0, 0, 2, 3, 24, 0, 0xFFFFFF, 0);
  for (int i = 0; i < 18; ++i) data.push_back(uInt8(i * 53));
  const Bytes picture = Picture({Record(29, data), kPaintRect});
  Bytes out;
  const std::string log = CaptureDebugOutput([&] { EXPECT_EQ(Walk(picture, 1, &out), kErrNone); });
  EXPECT_EQ(out, picture);
  EXPECT_NE(log.find("Compressed image is larger than original...keeping uncompressed original."), std::string::npos)
      << log;
}

// A one-bit bitmap without a table compresses with the palette
// {background, foreground} and expands without a table again.
TEST_F(PictureBitmapCompressTest, AOneBitBitmapCompressesWithItsTwoColours) {
  const Bytes bitmap = BitmapRecord(29, 0, 0, 64, 64, 1, 0);
  Bytes compressed;
  ASSERT_EQ(Walk(Picture({bitmap}), 1, &compressed), kErrNone);
  // The PNG starts at data offset 24 (no flags word): signature, IHDR
  // (8 + 25 bytes), then PLTE of two entries: background FFFF00,
  // foreground 000080.
  const size_t png = 4 + 6 + 24;
  ASSERT_GT(compressed.size(), png + 8 + 25 + 8 + 6);
  EXPECT_EQ(Bytes(compressed.begin() + long(png), compressed.begin() + long(png) + 4), (Bytes{0x89, 'P', 'N', 'G'}));
  const size_t plte = png + 8 + 25;
  EXPECT_EQ(Bytes(compressed.begin() + long(plte), compressed.begin() + long(plte) + 14),
            (Bytes{0, 0, 0, 6, 'P', 'L', 'T', 'E', 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80}));
  Bytes expanded;
  ASSERT_EQ(Walk(compressed, 0, &expanded), kErrNone);
  EXPECT_EQ(expanded, Picture({bitmap}));
}

// Damaged pictures: the walk's result and what it leaves.
TEST_F(PictureBitmapCompressTest, DamagedPictures) {
  const Bytes good = BitmapRecord(29, 0, 0, 32, 32, 8, 2);
  Bytes goodCompressed;
  ASSERT_EQ(Walk(Picture({good}), 1, &goodCompressed), kErrNone);
  const Bytes compressedRecord(goodCompressed.begin() + 4, goodCompressed.end());
  // A compressed record whose PNG is damaged (a byte of its IDAT changed).
  Bytes corrupt = compressedRecord;
  corrupt[corrupt.size() - 20] ^= 0x55;
  // Lying sizes: a rect larger than the pixels; P past the record.
  Bytes lyingRect = good;
  lyingRect[6 + 8] = 0x10;  // bottom 4096
  Bytes lyingP = good;
  lyingP[6] = 0x01;  // P + 16M
  Bytes lyingPng = compressedRecord;
  lyingPng[6] = 0xFF, lyingPng[7] = 0x00;  // -P past the record
  Bytes claiming = Record(10, {1, 2});
  claiming[5] = 100;
  struct Case {
    const char *what;
    Bytes picture;
    int32 compress;
    MgErr result;
    bool unchanged;
  };
  const Case cases[] = {
      {"a record reaching past the picture", Picture({kPaintRect, claiming}), 1, kErrArg, true},
      {"rect larger than the pixels: kept", Picture({lyingRect, kPaintRect}), 1, kErrNone, true},
      {"P past the record: kept", Picture({lyingP, kPaintRect}), 1, kErrNone, true},
      {"PNG size past the record: kept", Picture({lyingPng, kPaintRect}), 0, kErrNone, true},
      {"a damaged PNG ends the expansion with the decoder's error, the record whole", Picture({corrupt, kPaintRect}), 0,
       kErrBadData, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Bytes out;
    EXPECT_EQ(Walk(c.picture, c.compress, &out), c.result);
    if (c.unchanged) {
      EXPECT_EQ(out, c.picture);
    }
  }
  // A length word past the records' data: the record that does not fit
  // gives 1 and the picture before it is rewritten.
  Bytes overrun = Picture({good, kPaintRect});
  overrun.resize(overrun.size() - 4);
  Bytes out;
  int32 length = 0;
  const std::string log = CaptureDebugOutput([&] { EXPECT_EQ(Walk(overrun, 1, &out, &length), kErrArg); });
  EXPECT_NE(log.find("opcode's datasize larger than the picture's data"), std::string::npos) << log;
  EXPECT_EQ(Bytes(out.begin() + 4, out.begin() + 4 + long(compressedRecord.size())), compressedRecord);
  EXPECT_EQ(length, int32(out.size()) - 4);
  EXPECT_EQ(CompressDecompressBitMapsInZRPict(nullptr, 0, 1, nullptr), kErrArg);
}

// The length word may lie after other data in the handle.
TEST_F(PictureBitmapCompressTest, TheLengthWordMayLieAtAnOffset) {
  Bytes in = {0xAA, 0xBB, 0xCC};
  Append(&in, GoldenPicture());
  UHandle h = HandleOf(in);
  int32 length = 0;
  ASSERT_EQ(CompressDecompressBitMapsInZRPict(h, 3, 1, &length), kErrNone);
  Bytes expected = {0xAA, 0xBB, 0xCC};
  Append(&expected, GoldenCompressedPicture());
  EXPECT_EQ(BytesOf(h), expected);
}
}  // namespace picture_bitmap_compress_test
