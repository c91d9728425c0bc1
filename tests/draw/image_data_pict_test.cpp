// Image data and bitmap pictures: a 4 x 2 image at each depth, with and
// without mask and colours, becomes exactly the picture bytes written out
// below field by field, and those bytes read back as the image data; the
// bits of IGetZRPictBits; and hostile tables of image data and of
// pictures whose first record does not hold what it claims.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/draw/image_fixture.h"

namespace {
using image_fixture::ImageTest;
using Bytes = std::vector<uInt8>;

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes &p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The pixels of the 4 x 2 image at each depth, its mask and its colours.
const Bytes kPixels1{0xA0, 0x00, 0x50, 0x00};  // rows of 2 bytes: 1010, 0101
const Bytes kPixels4{0x12, 0x34, 0x56, 0x78};
const Bytes kPixels8{1, 2, 3, 4, 5, 6, 7, 8};
const Bytes kPixels24{0x10, 0x11, 0x12, 0x20, 0x21, 0x22, 0x30, 0x31, 0x32, 0x40, 0x41, 0x42,
                      0x50, 0x51, 0x52, 0x60, 0x61, 0x62, 0x70, 0x71, 0x72, 0x80, 0x81, 0x82};
const Bytes kPixels32{0, 0x11, 0x12, 0x13, 0, 0x21, 0x22, 0x23, 0, 0x31, 0x32, 0x33, 0, 0x41, 0x42, 0x43,
                      0, 0x51, 0x52, 0x53, 0, 0x61, 0x62, 0x63, 0, 0x71, 0x72, 0x73, 0, 0x81, 0x82, 0x83};
const Bytes kMask{0xF0, 0x00, 0x60, 0x00};
const std::vector<uInt32> kColours{0xFF8000, 0x123456};

// The picture's length word (machine order) and the record's header.
Bytes Head(uInt32 length, uInt8 opcode, uInt8 dataSize) {
  return {uInt8(length), 0, 0, 0, 0, opcode, 0, 0, 0, dataSize};
}
// Bitmap data up to the colour count field: P, bounds (0, 0, 2, 4), depth,
// 0, white.
Bytes Fields(uInt8 pixelBytes, uInt8 depth) {
  return {0, 0, 0, pixelBytes, 0, 0, 0, 0, 0, 2, 0, 4, 0, depth, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF};
}
// Count field 1 (two colours), flags 0x8000, the two entries times 257.
const Bytes kTable{0x00, 0x01, 0x80, 0x00, 0,    0,    0xFF, 0xFF, 0x80, 0x80,
                   0x00, 0x00, 0,    0,    0x12, 0x12, 0x34, 0x34, 0x56, 0x56};
const Bytes kNoTable{0x00, 0x00};

struct Golden {
  const char *what;
  int32 depth;
  const Bytes *pixels;
  bool mask, colours;
  Bytes picture;
};
// Data size: 24 + P, + 2 + 8 x 2 with the table, + 4 with the mask; the
// length word is the data size + 6.
const Golden kGoldens[] = {
    {"1 bit", 1, &kPixels1, false, false, Cat({Head(34, 29, 28), Fields(4, 1), kNoTable, kPixels1})},
    {"1 bit, mask and colours", 1, &kPixels1, true, true,
     Cat({Head(56, 40, 50), Fields(4, 1), kTable, kPixels1, kMask})},
    {"4 bits", 4, &kPixels4, false, false, Cat({Head(34, 29, 28), Fields(4, 4), kNoTable, kPixels4})},
    {"4 bits, mask and colours", 4, &kPixels4, true, true,
     Cat({Head(56, 40, 50), Fields(4, 4), kTable, kPixels4, kMask})},
    {"8 bits", 8, &kPixels8, false, false, Cat({Head(38, 29, 32), Fields(8, 8), kNoTable, kPixels8})},
    {"8 bits, mask", 8, &kPixels8, true, false, Cat({Head(42, 40, 36), Fields(8, 8), kNoTable, kPixels8, kMask})},
    {"8 bits, colours", 8, &kPixels8, false, true, Cat({Head(56, 29, 50), Fields(8, 8), kTable, kPixels8})},
    {"8 bits, mask and colours", 8, &kPixels8, true, true,
     Cat({Head(60, 40, 54), Fields(8, 8), kTable, kPixels8, kMask})},
    {"24 bits", 24, &kPixels24, false, false, Cat({Head(54, 29, 48), Fields(24, 24), kNoTable, kPixels24})},
    {"24 bits, mask and colours", 24, &kPixels24, true, true,
     Cat({Head(76, 40, 70), Fields(24, 24), kTable, kPixels24, kMask})},
    {"32 bits", 32, &kPixels32, false, false, Cat({Head(62, 29, 56), Fields(32, 32), kNoTable, kPixels32})},
    {"32 bits, mask and colours", 32, &kPixels32, true, true,
     Cat({Head(84, 40, 78), Fields(32, 32), kTable, kPixels32, kMask})},
};

// A DS handle of {count, items}.
UHandle Counted(int32 count, const void *items, int32 bytes) {
  UHandle h = DSNewHandle(size_t(bytes) + 4);
  std::memcpy(*h, &count, 4);
  if (bytes) std::memcpy(*h + 4, items, size_t(bytes));
  return h;
}
Bytes Items(UHandle h) { return h ? Bytes(*h + 4, *h + DSGetHandleSize(h)) : Bytes(); }
int32 Count(UHandle h) {
  int32 n = -1;
  if (h) std::memcpy(&n, *h, 4);
  return n;
}

// Image data placed at (left 10, top 20) of the golden's depth and parts.
ImageData DataOf(const Golden &g) {
  ImageData d{};
  d.depth = g.depth;
  d.pixels = Counted(int32(g.pixels->size()), g.pixels->data(), int32(g.pixels->size()));
  d.mask = g.mask ? Counted(int32(kMask.size()), kMask.data(), int32(kMask.size())) : nullptr;
  d.colors = g.colours ? Counted(2, kColours.data(), 8) : nullptr;
  d.left = 10, d.top = 20, d.right = 14, d.bottom = 22;
  return d;
}
void Dispose(const ImageData &d) {
  for (UHandle h : {d.pixels, d.mask, d.colors})
    if (h) (void)DSDisposeHandle(h);
}

// A picture image around an AZ copy of the bytes.
ImageID PictureOf(const Bytes &bytes, const Rect &bounds = Rect{0, 0, 2, 4}, int32 depth = 8) {
  UHandle h = nullptr;
  EXPECT_EQ(AZNewHandleFromPtr(bytes.data(), &h, int32(bytes.size())), kErrNone);
  ImageID image = 0;
  EXPECT_EQ(ICreatePict(0, &bounds, depth, h, kImageAZPict, &image), kErrNone);
  return image;
}

Bytes PictureBytes(ImageID image) {
  const UHandle h = IHandleWord(IValidEntry(image), 0);
  return Bytes(*h, *h + AZGetHandleSize(h));
}

TEST_F(ImageTest, ImageDataBecomesTheBitmapPictureWrittenOut) {
  for (const Golden &g : kGoldens) {
    SCOPED_TRACE(g.what);
    const ImageData data = DataOf(g);
    ImageID image = 0;
    ASSERT_EQ(IImageDataToPict(&data, &image), kErrNone);
    EXPECT_EQ(PictureBytes(image), g.picture);
    const PictInfo info = *IPictInfoOf(IValidEntry(image));
    EXPECT_TRUE(image_fixture::Same(info.bounds, Rect{0, 0, 2, 4})) << "moved to the origin";
    EXPECT_EQ(info.depth, g.depth);
    EXPECT_EQ(info.toolCount, 0);
    EXPECT_EQ(IValidEntry(image)->flags, kImageOwned);
    EXPECT_EQ(IRelease(image), kErrNone);
    Dispose(data);
  }
}

TEST_F(ImageTest, TheBitmapPictureReadsBackAsImageData) {
  for (const Golden &g : kGoldens) {
    SCOPED_TRACE(g.what);
    const ImageID image = PictureOf(g.picture, Rect{0, 0, 2, 4}, g.depth);
    ImageData data{};
    ASSERT_EQ(IPictToImageData(image, &data), kErrNone);
    EXPECT_EQ(data.kind, 0);
    EXPECT_EQ(data.depth, g.depth);
    EXPECT_EQ((std::vector<int16>{data.left, data.top, data.right, data.bottom}), (std::vector<int16>{0, 0, 4, 2}));
    EXPECT_EQ(Count(data.pixels), int32(g.pixels->size()));
    EXPECT_EQ(Items(data.pixels), *g.pixels);
    EXPECT_EQ(Items(data.mask), g.mask ? kMask : Bytes());
    EXPECT_EQ(Count(data.colors), g.colours ? 2 : -1);
    const Bytes colours = g.colours ? Bytes{0x00, 0x80, 0xFF, 0x00, 0x56, 0x34, 0x12, 0x00} : Bytes();
    EXPECT_EQ(Items(data.colors), colours) << "0x00RRGGBB words";
    Dispose(data);
    EXPECT_EQ(IRelease(image), kErrNone);
  }
}

// A single colour is written with a count field of 0: the reader finds the
// table by the data size.
TEST_F(ImageTest, OneColourSurvivesTheRoundTrip) {
  Golden g = kGoldens[4];
  ImageData data = DataOf(g);
  (void)DSDisposeHandle(data.colors);
  const uInt32 one = 0x00A0B0C0;
  data.colors = Counted(1, &one, 4);
  ImageID image = 0;
  ASSERT_EQ(IImageDataToPict(&data, &image), kErrNone);
  const Bytes picture = PictureBytes(image);
  EXPECT_EQ(Bytes(picture.begin() + 32, picture.begin() + 44),
            (Bytes{0x00, 0x00, 0x80, 0x00, 0, 0, 0xA0, 0xA0, 0xB0, 0xB0, 0xC0, 0xC0}));
  ImageData back{};
  ASSERT_EQ(IPictToImageData(image, &back), kErrNone);
  EXPECT_EQ(Count(back.colors), 1);
  EXPECT_EQ(Items(back.colors), (Bytes{0xC0, 0xB0, 0xA0, 0x00}));
  EXPECT_EQ(Items(back.pixels), kPixels8);
  Dispose(back);
  Dispose(data);
  EXPECT_EQ(IRelease(image), kErrNone);
}

TEST_F(ImageTest, HostileImageData) {
  const Golden &g = kGoldens[5];  // 8 bits with a mask: 8 pixel bytes, 4 mask bytes
  struct Case {
    const char *what;
    void (*spoil)(ImageData *);
  };
  const Case kCases[] = {
      {"no pixels", [](ImageData *d) { d->pixels = nullptr; }},
      {"pixels short of the rows", [](ImageData *d) { std::memcpy(*d->pixels, "\x07\0\0\0", 4); }},
      {"a pixel count past the handle", [](ImageData *d) { std::memcpy(*d->pixels, "\x09\0\0\0", 4); }},
      {"a negative pixel count", [](ImageData *d) { std::memcpy(*d->pixels, "\xFF\xFF\xFF\xFF", 4); }},
      {"a mask short of the rows", [](ImageData *d) { std::memcpy(*d->mask, "\x03\0\0\0", 4); }},
      {"a mask count past the handle", [](ImageData *d) { std::memcpy(*d->mask, "\x05\0\0\0", 4); }},
      {"257 colours",
       [](ImageData *d) {
         (void)DSSetHandleSize(d->colors, 4 + 257 * 4);
         std::memcpy(*d->colors, "\x01\x01\0\0", 4);
       }},
      {"a colour count past the handle",
       [](ImageData *d) {
         (void)DSSetHandleSize(d->colors, 4 + 8);
         std::memcpy(*d->colors, "\x03\0\0\0", 4);
       }},
      {"depth 0", [](ImageData *d) { d->depth = 0; }},
      {"depth 33", [](ImageData *d) { d->depth = 33; }},
      {"right left of left", [](ImageData *d) { d->right = 9; }},
      {"bottom above top", [](ImageData *d) { d->bottom = 19; }},
      {"wider than the pixels", [](ImageData *d) { d->right = 15; }},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.what);
    ImageData data = DataOf(g);
    data.colors = Counted(2, kColours.data(), 8);
    const ImageData handles = data;
    c.spoil(&data);
    ImageID image = 7;
    EXPECT_EQ(IImageDataToPict(&data, &image), kErrArg);
    EXPECT_EQ(image, 0);
    Dispose(handles);
  }
  ImageData data = DataOf(g);
  EXPECT_EQ(IImageDataToPict(&data, nullptr), kErrArg);
  ImageID image = 7;
  EXPECT_EQ(IImageDataToPict(nullptr, &image), kErrArg);
  EXPECT_EQ(image, 0);
  // A mask of count 0 is no mask.
  std::memset(*data.mask, 0, 4);
  ASSERT_EQ(IImageDataToPict(&data, &image), kErrNone);
  EXPECT_EQ(PictureBytes(image), kGoldens[4].picture);
  EXPECT_EQ(IRelease(image), kErrNone);
  Dispose(data);
}

// Pictures whose first record is no sound bitmap record: refused with 1,
// the caller's record left as it was.
TEST_F(ImageTest, HostilePicturesForImageData) {
  const Bytes &good = kGoldens[7].picture;  // 8 bits, mask and colours: data size 54
  auto with = [&good](size_t at, Bytes bytes) {
    Bytes b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
    return b;
  };
  const struct {
    const char *what;
    Bytes picture;
  } kCases[] = {
      {"an empty picture", Bytes{0, 0, 0, 0}},
      {"a first record that is no bitmap", with(4, {0, 9})},
      {"PNG-coded pixels (a negative count)", with(10, {0xFF, 0xFF, 0xFF, 0xF8})},
      {"pixels past the record", with(10, {0, 0, 0, 40})},
      {"depth 0", with(22, {0, 0})},
      {"depth 40", with(22, {0, 40})},
      {"an inverted rect", with(14, {0, 3, 0, 0, 0, 2})},
      {"a mask past the record (a taller rect)", with(18, {0, 9})},
      {"a table past the record", with(32, {0, 200})},
      {"a data size past the length", with(6, {0, 0, 0, 90})},
      {"a data size below the fields", with(0, {26, 0, 0, 0, 0, 40, 0, 0, 0, 20})},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    const ImageID image = PictureOf(c.picture);
    ImageData data{};
    data.depth = 77;
    EXPECT_EQ(IPictToImageData(image, &data), kErrArg);
    EXPECT_EQ(data.depth, 77);
    EXPECT_EQ(data.pixels, nullptr);
    EXPECT_EQ(IRelease(image), kErrNone);
  }
  // Image 0 and images that are no picture: nothing, and 0.
  ImageData data{};
  data.depth = 77;
  EXPECT_EQ(IPictToImageData(0, &data), kErrNone);
  const ImageID window = FillImageSlot(kWindowImage, 0, 0);
  EXPECT_EQ(IPictToImageData(window, &data), kErrNone);
  EXPECT_EQ(data.depth, 77);
  EXPECT_EQ(IPictToImageData(window, nullptr), kErrArg);
  EXPECT_EQ(IRelease(window), kErrNone);
}

// {rows + 1, P x 8 / (rows + 1) / depth, the pixels} of the first record
// of opcode 29.
TEST_F(ImageTest, ZRPictBitsOfTheFirstPlainBitmap) {
  Bytes pixels(100);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uInt8(i * 3);
  ImageData ten{};
  ten.depth = 8;
  ten.pixels = Counted(100, pixels.data(), 100);
  ten.right = 10, ten.bottom = 10;
  ImageID image = 0;
  ASSERT_EQ(IImageDataToPict(&ten, &image), kErrNone);
  UHandle bits = DSNewHandle(0);
  ASSERT_EQ(IGetZRPictBits(image, bits), kErrNone);
  ASSERT_EQ(DSGetHandleSize(bits), 108);
  int32 words[2];
  std::memcpy(words, *bits, 8);
  EXPECT_EQ(words[0], 11);
  EXPECT_EQ(words[1], 100 * 8 / 11 / 8);
  EXPECT_EQ(Bytes(*bits + 8, *bits + 108), pixels);
  EXPECT_EQ(IRelease(image), kErrNone);
  Dispose(ten);

  // A bitmap with a table: the pixels after it.
  const ImageID coloured = PictureOf(kGoldens[6].picture);
  ASSERT_EQ(IGetZRPictBits(coloured, bits), kErrNone);
  EXPECT_EQ(Bytes(*bits + 8, *bits + DSGetHandleSize(bits)), kPixels8);
  EXPECT_EQ(IRelease(coloured), kErrNone);

  // Refusals leave the handle as it was.
  const Bytes plain = kGoldens[4].picture;  // data size 32
  auto with = [&plain](size_t at, Bytes bytes) {
    Bytes b = plain;
    std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
    return b;
  };
  const struct {
    const char *what;
    Bytes picture;
  } kCases[] = {
      {"only a masked bitmap", kGoldens[5].picture},
      {"depth 0", with(22, {0, 0})},
      {"pixels past the record", with(10, {0, 0, 0, 9})},
      {"an empty picture", Bytes{0, 0, 0, 0}},
  };
  ASSERT_EQ(DSSetHandleSize(bits, 3), kErrNone);
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    const ImageID image = PictureOf(c.picture);
    EXPECT_EQ(IGetZRPictBits(image, bits), kErrArg);
    EXPECT_EQ(DSGetHandleSize(bits), 3);
    EXPECT_EQ(IGetZRPictBits(image, nullptr), kErrArg);
    EXPECT_EQ(IRelease(image), kErrNone);
  }
  const ImageID window = FillImageSlot(kWindowImage, 0, 0);
  EXPECT_EQ(IGetZRPictBits(window, bits), kErrNone) << "not a picture";
  EXPECT_EQ(DSGetHandleSize(bits), 3);
  EXPECT_EQ(IRelease(window), kErrNone);
  (void)DSDisposeHandle(bits);
}

}  // namespace
