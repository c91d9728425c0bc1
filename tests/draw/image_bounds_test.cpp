// Bounds and hit testing: the rect of each kind, procedural pictures
// answering through their procedure, icon families hit where their mask
// is set (scaled to the rect they are drawn in), and the tight bounds of a
// mask against bounds found pixel by pixel here.
#include <gtest/gtest.h>

#include <vector>

#include "draw/codecs/mng_image_object.h"
#include "tests/draw/image_fixture.h"

namespace {
using image_fixture::ImageTest;
using image_fixture::Same;

// Checks what IGetRect, IPtInImage and IGetMaskBounds answer for images made by constructors or
// put straight into table slots. Masks are built as 32 words, one per row, and turned into icon
// families by Family, so expected hits and bounds can be worked out from the bits. Procedural
// pictures go through TestProc, which records what it was sent in gSent; a test resets gSent
// before a call whose traffic it wants to see. Points travel packed in one int32, vertical part
// first, and rects read top, left, bottom, right.
int32 Packed(int16 v, int16 h) { return PackedPoint(Point{v, h}); }

// A family of one one-bit member with the mask given (none: no mask).
ImageID Family(const std::vector<uInt32> *mask) {
  // The icon itself is all ones, so a miss in the tests comes from the mask and not from a clear
  // icon pixel.
  const ImageID one = FillIconSlot(kIconImage, std::vector<uInt8>(128, 0xFF));
  const ImageID m = mask ? FillIconSlot(kIconMaskImage, OneBitIcon(*mask)) : 0;
  return FillFamilySlot(one, 0, 0, m);
}

// What the procedure was last sent.
struct Sent {
  // 0 is neither message the tests expect, so after a reset it shows that nothing was sent.
  int32 message = 0;
  int32 data[3] = {};
  Rect rect{};
  int32 point = 0;
} gSent;

// Answers message 4 with the rect (1, 2, 30, 40) and message 2 with a hit
// when the point's h is even.
int32 TestProc(int32 message, int32 *data, ProcImageParams *block) {
  gSent.message = message;
  std::copy(data, data + 3, gSent.data);
  gSent.point = block->point;
  auto *rect = reinterpret_cast<Rect *>(block->rect);
  if (rect) gSent.rect = *rect;
  if (message == kProcImageBounds) *rect = Rect{1, 2, 30, 40};
  // The hit goes back through the block, not through the return value, which is 0 either way: h 8
  // answers 1, h 9 answers 0.
  if (message == kProcImageHit) block->answer = PointOfPacked(block->point).h % 2 == 0;
  return 0;
}

TEST_F(ImageTest, TheRectOfEachKind) {
  // No case has this rect as its bounds, so finding it unchanged afterwards proves that IGetRect
  // wrote nothing for that kind.
  const Rect sentinel{-9, -9, -9, -9};
  UHandle info = AZNewHClr(sizeof(PictInfo));
  reinterpret_cast<PictInfo *>(*info)->bounds = Rect{0, 0, 17, 23};
  UHandle emfInfo = AZNewHClr(sizeof(PictInfo));
  reinterpret_cast<PictInfo *>(*emfInfo)->bounds = Rect{0, 0, 4, 6};
  ImageID pixmap = 0;
  const Rect pixmapRect{-10, 5, 20, 45};
  ASSERT_EQ(ICreatePixmap(0, &pixmapRect, 32, &pixmap, 0), kErrNone);
  const struct {
    const char *what;
    ImageID image;
    Rect rect;
  } kCases[] = {
      {"icon", FillIconSlot(kIconImage, std::vector<uInt8>(128)), {0, 0, 32, 32}},
      {"four-bit icon", FillIconSlot(kIcl4Image, std::vector<uInt8>(512)), {0, 0, 32, 32}},
      {"family", Family(nullptr), {0, 0, 32, 32}},
      {"pixmap", pixmap, pixmapRect},
      {"picture", FillImageSlot(kPictureImage, kImageBorrowed, 0, reinterpret_cast<uintptr_t>(info)), {0, 0, 17, 23}},
      {"metafile", FillImageSlot(kEMFImage, kImageOwned, 0, reinterpret_cast<uintptr_t>(emfInfo)), {0, 0, 4, 6}},
      {"PICT without a record", FillImageSlot(kPICTImage, 0, 0), sentinel},
      {"cursor", FillImageSlot(kCursorImage, 0, 0), sentinel},
      {"DIB kind", FillImageSlot(kDIBImage, 0, 0), sentinel},
      {"kind 15", FillImageSlot(15, 0, 0), sentinel},
      {"MNG without a stream",
       FillImageSlot(kMNGImage, kImageOwned, reinterpret_cast<uintptr_t>(new MNGImageObj)),
       {0, 0, 0, 0}},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    Rect rect = sentinel;
    // The result is 1 even for the kinds that leave the rect alone, so a caller cannot tell from
    // it whether a rect was written. Only the null rect gives 0 here.
    EXPECT_EQ(IGetRect(c.image, &rect), 1);
    EXPECT_TRUE(Same(rect, c.rect)) << rect.top << " " << rect.left << " " << rect.bottom << " " << rect.right;
    EXPECT_EQ(IGetRect(c.image, nullptr), 0);
  }
  for (const auto &c : kCases) EXPECT_EQ(IRelease(c.image), kErrNone) << c.what;
}

TEST_F(ImageTest, AProceduralPictureAnswersThroughItsProcedure) {
  ImageID image = 0;
  ASSERT_EQ(ICreateProcImage(TestProc, 0x51, &image), kErrNone);
  // The second data word is set by hand because the constructor takes just one value. The
  // procedure should see words 1 to 3 of the entry as its data: 0x51, 0x52 and 0.
  IValidEntry(image)->words[2] = 0x52;
  Rect rect{};
  gSent = Sent{};
  // Unlike the kinds above, a procedural picture gives 0 here although its rect is filled in.
  EXPECT_EQ(IGetRect(image, &rect), 0);
  EXPECT_EQ(gSent.message, kProcImageBounds);
  EXPECT_EQ((std::vector<int32>(gSent.data, gSent.data + 3)), (std::vector<int32>{0x51, 0x52, 0}));
  EXPECT_TRUE(Same(rect, Rect{1, 2, 30, 40}));

  const Rect drawn{5, 6, 50, 60};
  gSent = Sent{};
  EXPECT_EQ(IPtInImage(Packed(7, 8), image, &drawn), 1);
  EXPECT_EQ(gSent.message, kProcImageHit);
  EXPECT_TRUE(Same(gSent.rect, drawn));
  EXPECT_EQ(gSent.point, Packed(7, 8));
  EXPECT_EQ(IPtInImage(Packed(7, 9), image, &drawn), 0);
  gSent = Sent{};
  EXPECT_EQ(IPtInImage(Packed(7, 8), image, nullptr), 0) << "no rect: no hit, nothing sent";
  EXPECT_EQ(gSent.message, 0);

  ProcImageParams block{};
  // Image 0 and an image of another kind are both refused before any procedure could be called.
  EXPECT_EQ(IProcImageSend(0, 1, &block), kErrNotSupported);
  const ImageID window = FillImageSlot(kWindowImage, 0, 0);
  EXPECT_EQ(IProcImageSend(window, 1, &block), kErrNotSupported);
  EXPECT_EQ(IRelease(window), kErrNone);
  EXPECT_EQ(IRelease(image), kErrNone);
}

TEST_F(ImageTest, AFamilyIsHitWhereItsMaskIsSet) {
  std::vector<uInt32> mask(32, 0);
  // Column h is bit 31 - h of its row's word, so column 0 is the top bit.
  mask[5] = 1u << (31 - 5);      // (5, 5)
  mask[0] = 1u << 31;            // (0, 0)
  mask[31] = 1u;                 // (31, 31)
  // The shift gives 0x00000F00, bits 11 down to 8, which are columns 20 to 23.
  mask[12] = 0xF0000000u >> 20;  // h 20..23 of row 12
  const ImageID family = Family(&mask);
  // at64 halves coordinates, 11 * 32 / 64 giving 5. moved has the icon's own size, so it only
  // shifts: (105, 205) becomes (5, 5). flat has height 0, which would be a division by zero if it
  // were scaled.
  const Rect at64{0, 0, 64, 64}, moved{100, 200, 132, 232}, flat{40, 40, 40, 72};
  // Mask bit (0, 0) is set on purpose: -1 * 32 / 64 truncates to 0 in integer division, so points
  // left of or above the rect must be turned away before scaling or they would count as hits.
  const struct {
    int32 v, h;
    const Rect *drawn;
    int32 hit;
  } kCases[] = {
      {10, 10, &at64, 1},  // scaled to (5, 5)
      {11, 11, &at64, 1},  // also (5, 5)
      {12, 10, &at64, 0},  // (6, 5)
      {5, 5, nullptr, 1},    {5, 6, nullptr, 0},    {0, 0, nullptr, 1},   {31, 31, nullptr, 1}, {12, 20, nullptr, 1},
      {12, 23, nullptr, 1},  {12, 24, nullptr, 0},  {32, 31, nullptr, 0}, {31, 32, nullptr, 0}, {-1, 0, nullptr, 0},
      {105, 205, &moved, 1}, {105, 206, &moved, 0}, {0, -1, &at64, 0},  // left of the rect: not column 0
      {-1, 0, &at64, 0},                                                // above it: not row 0
      {45, 45, &flat, 1},  // a side of 0 is not scaled: (5, 5) from the top-left
  };
  for (const auto &c : kCases)
    EXPECT_EQ(IPtInImage(Packed(int16(c.v), int16(c.h)), family, c.drawn), c.hit) << c.v << ", " << c.h;
  EXPECT_EQ(IRelease(family), kErrNone);

  // A clear mask is hit nowhere; without a mask the rect is what is hit.
  const std::vector<uInt32> clear(32, 0);
  const ImageID hollow = Family(&clear), plain = Family(nullptr);
  for (int16 v = 0; v < 32; v += 3)
    for (int16 h = 0; h < 32; h += 5) EXPECT_EQ(IPtInImage(Packed(v, h), hollow, nullptr), 0);
  EXPECT_EQ(IPtInImage(Packed(31, 31), plain, nullptr), 1);
  EXPECT_EQ(IPtInImage(Packed(32, 31), plain, nullptr), 0);
  EXPECT_EQ(IPtInImage(Packed(45, 45), plain, &moved), 0);
  // The last point inside: bottom 132 and right 232 are themselves outside the rect.
  EXPECT_EQ(IPtInImage(Packed(131, 231), plain, &moved), 1);
  EXPECT_EQ(IRelease(hollow), kErrNone);
  EXPECT_EQ(IRelease(plain), kErrNone);

  // Other kinds: their bounds or the drawn rect.
  ImageID pixmap = 0;
  const Rect bounds{10, 10, 20, 20};
  ASSERT_EQ(ICreatePixmap(0, &bounds, 8, &pixmap, 0), kErrNone);
  EXPECT_EQ(IPtInImage(Packed(10, 19), pixmap, nullptr), 1);
  EXPECT_EQ(IPtInImage(Packed(20, 19), pixmap, nullptr), 0);
  EXPECT_EQ(IPtInImage(Packed(25, 25), pixmap, &moved), 0);
  // Outside the pixmap's own bounds but inside the drawn rect, which replaces the bounds when one
  // is given.
  EXPECT_EQ(IPtInImage(Packed(110, 210), pixmap, &moved), 1);
  EXPECT_EQ(IRelease(pixmap), kErrNone);
}

// The tight bounds found pixel by pixel.
Rect TightBounds(const std::vector<uInt32> &mask) {
  // The start values are the far ends, so the first set bit replaces all four. A mask with no bit
  // set would come out inverted as (32, 32, 0, 0), which is why the clear mask is tested apart.
  int32 top = 32, left = 32, bottom = 0, right = 0;
  for (int32 v = 0; v < 32; ++v)
    for (int32 h = 0; h < 32; ++h)
      if (mask[size_t(v)] >> (31 - h) & 1) {
        // Bottom and right are one past the last set bit. The dot below, row 17 and bit 8, is
        // column 23 and gives (17, 23, 18, 24).
        top = std::min(top, v), bottom = std::max(bottom, v + 1);
        left = std::min(left, h), right = std::max(right, h + 1);
      }
  return Rect{int16(top), int16(left), int16(bottom), int16(right)};
}

TEST_F(ImageTest, MaskBoundsAreTight) {
  std::vector<uInt32> frame(32, 0x80000001u);
  frame[0] = frame[31] = 0xFFFFFFFFu;
  std::vector<uInt32> dot(32, 0), spread(32, 0), random(32, 0);
  dot[17] = 1u << 8;
  // The outermost bits lie in different rows: row 3 has column 11, row 6 column 4 and row 9 column
  // 21. Looking only at the first and last set rows would miss the left edge; the bounds are (3,
  // 4, 10, 22).
  spread[3] = 0x00100000u, spread[9] = 0x00000400u, spread[6] = 0x08000000u;
  uInt32 seed = 12345;
  // The seed is fixed, so the rows are the same on every run. The final mask clears columns 0 to 3
  // and 28 to 31, which keeps the bounds off the icon's edges.
  for (size_t v = 8; v < 27; ++v) random[v] = (seed = seed * 1103515245u + 12345u) & 0x0FFFFFF0u;
  for (const auto *mask : {&frame, &dot, &spread, &random}) {
    const ImageID family = Family(mask);
    Rect bounds{};
    ASSERT_EQ(IGetMaskBounds(family, nullptr, &bounds), kErrNone);
    const Rect tight = TightBounds(*mask);
    EXPECT_TRUE(Same(bounds, tight)) << bounds.top << " " << bounds.left << " " << bounds.bottom << " " << bounds.right;
    // Scaled to a rect of 64 x 96 at (10, 20).
    const Rect drawn{10, 20, 74, 116};
    // Vertical scale is 64 / 32 = 2 and horizontal 96 / 32 = 3, so a swap of the axes shows. The
    // dot's (17, 23, 18, 24) becomes (44, 89, 46, 92).
    ASSERT_EQ(IGetMaskBounds(family, &drawn, &bounds), kErrNone);
    EXPECT_TRUE(Same(bounds, Rect{int16(tight.top * 2 + 10), int16(tight.left * 3 + 20), int16(tight.bottom * 2 + 10),
                                  int16(tight.right * 3 + 20)}));
    // A caller may pass no rect to fill; that is not an error.
    EXPECT_EQ(IGetMaskBounds(family, &drawn, nullptr), kErrNone);
    EXPECT_EQ(IRelease(family), kErrNone);
  }
  // A clear mask has empty bounds; no mask is the whole icon.
  const std::vector<uInt32> clear(32, 0);
  const ImageID hollow = Family(&clear), plain = Family(nullptr);
  Rect bounds{};
  ASSERT_EQ(IGetMaskBounds(hollow, nullptr, &bounds), kErrNone);
  // Only emptiness is asked for, not which empty rect comes back.
  EXPECT_TRUE(DEmptyRect(&bounds));
  ASSERT_EQ(IGetMaskBounds(plain, nullptr, &bounds), kErrNone);
  EXPECT_TRUE(Same(bounds, Rect{0, 0, 32, 32}));
  const Rect half{0, 0, 16, 16};
  ASSERT_EQ(IGetMaskBounds(plain, &half, &bounds), kErrNone);
  EXPECT_TRUE(Same(bounds, half));
  const ImageID icon = FillIconSlot(kIconImage, std::vector<uInt8>(128));
  EXPECT_EQ(IGetMaskBounds(icon, nullptr, &bounds), kErrGeneric) << "only families";
  for (ImageID image : {hollow, plain, icon}) EXPECT_EQ(IRelease(image), kErrNone);
}

}  // namespace
