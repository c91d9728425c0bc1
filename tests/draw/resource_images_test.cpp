// Images loaded from resource files: stored forms written byte by byte
// from their definitions, loaded and drawn to pictures drawn by hand; each
// kind from a file the builder wrote; the members and masks of icon
// families; pictures' two header layouts; refusals of stored data that is
// too short; writing icons back and removing them; icon data exchanged
// with callers.
#include <gtest/gtest.h>

#include "draw/images/resource_image_forms.h"
#include "tests/draw/resource_image_fixture.h"
#include "tests/support/image_slots.h"

namespace resource_images_test {
using namespace image_drawing_fixture;
using resource_image_fixture::ResourceImageTest;

// A 32 x 32 one-bit plane whose top rows are given (the rest 0), 4 bytes
// a row, most significant bit leftmost.
Bytes Plane(const std::vector<uInt8> &topLeftBytes) {
  Bytes b(128, 0);
  for (size_t i = 0; i < topLeftBytes.size(); ++i) b[i * 4] = topLeftBytes[i];
  return b;
}
Bytes Concat(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Rect kCorner{0, 0, 4, 4}, kAt1{1, 1, 5, 5};

// 'ICN#': the icon's first four rows 1001, 0110, 0100, 1001 (high
// nibbles 0x9, 0x6, 0x4, 0x9), then the mask's 1111, 1111, 1111, 1110.
// Set icon bits draw in fore (red), clear ones in back (blue), where the
// mask is set; elsewhere the green shows through.
TEST_F(ResourceImageTest, AnIconListDrawsItsIconThroughItsMask) {
  const Bytes icn = Concat(Plane({0x90, 0x60, 0x40, 0x90}), Plane({0xF0, 0xF0, 0xF0, 0xE0}));
  const ResRefnum file = OpenBytes(RsrcBuilder().Add("ICN#", 300, icn).Build());
  ImageID family = 0;
  ASSERT_EQ(IGet(file, kIconFamilyImage, 300, &family, 0), kErrNone);
  draw_fixture::FillDevice(0, 0, 6, 6, kGreen);
  EXPECT_EQ(IDraw(family, &kCorner, &kAt1, kRed, kBlue, kBlack, kWhite), 0);
  EXPECT_TRUE(Shows("ICN#", R"(
    gggggg
    gRBBRg
    gBRRBg
    gBRBBg
    gRBBgg
    gggggg
  )"));
  EXPECT_EQ(IRelease(family), kErrNone);
}

// 'icl4': the first row's bytes 0x04 0x20 0x40 hold the pixels 0, 4, 2,
// 0, 4, 0: indices into the 4-bit palette (black, blue, navy).
TEST_F(ResourceImageTest, AFourBitIconRowDrawsItsPaletteColours) {
  Bytes icl4(512, 0);
  icl4[0] = 0x04, icl4[1] = 0x20, icl4[2] = 0x40;
  const ResRefnum file = OpenBytes(RsrcBuilder().Add("icl4", 301, icl4).Build());
  ImageID icon = 0;
  ASSERT_EQ(IGet(file, kIcl4Image, 301, &icon, 1), kErrNone);
  EXPECT_EQ(IGetType(icon), kIcl4Image);
  draw_fixture::FillDevice(0, 0, 8, 3, kGreen);
  const Rect row{0, 0, 1, 6}, at{1, 1, 2, 7};
  EXPECT_EQ(IDraw(icon, &row, &at, kBlack, kWhite, kBlack, kWhite), 0);
  const text_picture::Legend legend{{'g', kGreen}, {'k', kBlack}, {'B', kBlue}, {'n', 0x000080}};
  const std::vector<uint32_t> pixels = draw_fixture::ReadPixels(0, 0, 8, 3);
  EXPECT_TRUE(text_picture::MatchesPicture("icl4", pixels.data(), 8, 3, 8, legend, R"(
    gggggggg
    gkBnkBkg
    gggggggg
  )"));
  EXPECT_EQ(IRelease(icon), kErrNone);
}

// 'bmap': bytes 10 and 12 the height 3 and width 5, rows from byte 14,
// each padded to 16 bits: 10101, 01010, 11111.
TEST_F(ResourceImageTest, ABitmapRecordDrawsItsRows) {
  const Bytes bmap = {0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 3, 0, 5, 0xA8, 0x00, 0x50, 0x00, 0xF8, 0x00};
  const ResRefnum file = OpenBytes(RsrcBuilder().Add("bmap", 302, bmap).Build());
  ImageID pixmap = 0;
  ASSERT_EQ(IGet(file, kPixmapImage, 302, &pixmap, 0), kErrNone);
  Rect bounds{};
  (void)IGetRect(pixmap, &bounds);
  EXPECT_EQ(bounds.bottom, 3);
  EXPECT_EQ(bounds.right, 5);
  EXPECT_EQ(IGetDepth(pixmap), 1);
  draw_fixture::FillDevice(0, 0, 7, 5, kGreen);
  const Rect at{1, 1, 4, 6};
  EXPECT_EQ(IDraw(pixmap, nullptr, &at, kRed, kBlue, kBlack, kWhite), 0);
  EXPECT_TRUE(Shows("bmap", R"(
    ggggggg
    gRBRBRg
    gBRBRBg
    gRRRRRg
    ggggggg
  )"));
  EXPECT_EQ(IRelease(pixmap), kErrNone);
}

// 'CURS': 16 rows of image bits, 16 of mask bits, the hot spot {v 1, h 2}.
// Row 0's image 1100 and mask 1010 give, pixel by pixel: image and mask
// black, image only inverted, mask only white, neither transparent.
TEST_F(ResourceImageTest, CursorDataBecomesACursorOfFourKindsOfPixel) {
  Bytes curs(68, 0);
  curs[0] = 0xC0;   // image row 0: 1100
  curs[32] = 0xA0;  // mask row 0: 1010
  curs[64 + 1] = 1;
  curs[66 + 1] = 2;
  const ResRefnum file = OpenBytes(RsrcBuilder().Add("CURS", 303, curs).Build());
  ImageID cursor = 0;
  ASSERT_EQ(IGet(file, kCursorImage, 303, &cursor, 0), kErrNone);
  platform::CursorImage image;
  ASSERT_TRUE(platform::GetCursorImage(IGetHCursor(cursor), &image));
  ASSERT_EQ(image.width, 32);
  EXPECT_EQ(image.hotSpot.x, 2);
  EXPECT_EQ(image.hotSpot.y, 1);
  struct Pixel {
    int x, y;
    uint32_t argb;
    uint8_t inverts;
  };
  const Pixel pixels[] = {
      {0, 0, 0xFF000000, 0},  // image and mask: black
      {1, 0, 0xFF000000, 1},  // image only: inverted (shown black)
      {2, 0, 0xFFFFFFFF, 0},  // mask only: white
      {3, 0, 0x00000000, 0},  // neither: transparent
      {20, 0, 0x00000000, 0}, {0, 20, 0x00000000, 0},  // outside the 16 x 16 data
  };
  for (const Pixel &p : pixels) {
    const size_t at = size_t(p.y) * 32 + size_t(p.x);
    EXPECT_EQ(image.pixels[at], p.argb) << p.x << ", " << p.y;
    EXPECT_EQ(image.inverts[at], p.inverts) << p.x << ", " << p.y;
  }
  EXPECT_EQ(IRelease(cursor), kErrNone);
}

// Every stored kind from a file the builder wrote: the kind the entry
// gets and how it owns its data.
TEST_F(ResourceImageTest, EveryKindLoadsFromAFile) {
  // The extended layout (the word at byte 14 is 0), then one record:
  // opcode 5 with no data.
  Bytes dsim(18, 0);
  dsim[5] = 10, dsim[7] = 12, dsim[9] = 8;
  dsim.insert(dsim.end(), {0, 5, 0, 0, 0, 0});
  const Bytes wdib = {0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0,
                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0};
  const Bytes file = RsrcBuilder()
                         .Add("ICN#", 1, Bytes(256, 0x11))
                         .Add("icl4", 1, Bytes(512, 0x22))
                         .Add("icl8", 1, Bytes(1024, 0x33))
                         .Add("bmap", 1, {0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 1, 0, 1, 0x80, 0})
                         .Add("CURS", 1, Bytes(68, 0))
                         .Add("DSIM", 1, dsim)
                         .Add("WDIB", 1, wdib)
                         .Add("PICT", 1, Bytes(10, 0))
                         .Add("PICC", 1, Bytes(10, 0))
                         .Build();
  const ResRefnum r = OpenBytes(file);
  struct Case {
    const char *what;
    int32 kind, expectKind, detach, flags;
  };
  const Case cases[] = {
      {"one-bit icon", kIconImage, kIconImage, 0, kImageOwned},
      {"mask", kIconMaskImage, kIconMaskImage, 0, kImageOwned},
      {"four-bit icon, shared", kIcl4Image, kIcl4Image, 0, kImagePurgeable},
      {"eight-bit icon, detached", kIcl8Image, kIcl8Image, 1, kImageOwned},
      {"bitmap record", kPixmapImage, kPixmapImage, 0, kImagePurgeable},
      {"cursor", kCursorImage, kCursorImage, 1, kImageOwned},
      {"picture", kPictureImage, kPictureImage, 0, kImagePurgeable | kImageOwned},
      {"device-independent bitmap", kDIBImage, kPixmapImage, 0, kImageOwned},
      {"'PICT' holds nothing", kPICTImage, kPICTImage, 0, kImagePurgeable},
      {"kind in the high byte ignored", 0x300 | kIcl8Image, kIcl8Image, 0, kImagePurgeable},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ImageID image = 0;
    ASSERT_EQ(IGet(r, c.kind, 1, &image, c.detach), kErrNone);
    EXPECT_EQ(IGetType(image), c.expectKind);
    EXPECT_EQ(IValidEntry(image)->flags, c.flags);
    EXPECT_EQ(IRelease(image), kErrNone);
  }
  ImageID image = 0;
  EXPECT_EQ(IGet(r, kProcImage, 1, &image, 0), kErrNone) << "procedural pictures are not stored: no image";
  EXPECT_EQ(image, 0);
  EXPECT_EQ(IGet(r, 7, 1, &image, 0), 16) << "sub-images have no resource type";
  EXPECT_EQ(IGet(r, kEMFImage, 1, &image, 0), kErrNoSuchRes) << "the file has none";
}

// The two header layouts of 'DSIM': the extended one when the resource
// holds 18 bytes or more and its word at byte 14 is 0. The records follow
// (each a big-endian opcode and data size, then the data); records that
// are not whole are refused with the bitmap walk's 1.
TEST_F(ResourceImageTest, PictureHeaders) {
  const Bytes record = {0, 5, 0, 0, 0, 2, 0xAB, 0xCD};  // opcode 5, 2 bytes of data
  auto with = [](Bytes header, const Bytes &body) {
    header.insert(header.end(), body.begin(), body.end());
    return header;
  };
  struct Case {
    const char *what;
    Bytes data;
    MgErr result;
    Rect bounds;
    int32 depth, tools;
    Bytes body;
  };
  const Case cases[] = {
      {"extended", with({0, 1, 0, 2, 0, 3, 0, 4, 0, 8, 0, 5, 0, 0, 0, 0, 0, 0}, record), kErrNone, {1, 2, 3, 4}, 8, 0,
       record},
      {"plain: the word at 14 is not 0", with({0, 0, 0, 0, 0, 9, 0, 9, 0, 4, 0, 2, 0, 0, 0, 1}, record), kErrNone,
       {0, 0, 9, 9}, 4, 2, record},
      {"plain, 16 bytes: no records", {0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}, kErrNone, {0, 0, 1, 1}, 1, 0,
       {}},
      {"17 bytes are plain, and hold no whole record", {0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 3, 0, 0, 0, 0, 0x77},
       kErrArg, {}, 0, 0, {}},
      {"20 bytes, extended: a 2-byte body is no record", {0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2},
       kErrArg, {}, 0, 0, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    UHandle data = nullptr;
    ASSERT_EQ(AZNewHandleFromPtr(c.data.data(), &data, int32(c.data.size())), kErrNone);
    ImageID image = 0;
    ASSERT_EQ(CreateImage(kPictureImage, data, &image, kImageDataCallers), c.result);
    if (c.result != kErrNone) {
      EXPECT_EQ(image, 0);
      continue;
    }
    const ImageEntry *entry = IValidEntry(image);
    const PictInfo *info = IPictInfoOf(entry);
    EXPECT_EQ(info->bounds.top, c.bounds.top);
    EXPECT_EQ(info->bounds.left, c.bounds.left);
    EXPECT_EQ(info->bounds.bottom, c.bounds.bottom);
    EXPECT_EQ(info->bounds.right, c.bounds.right);
    EXPECT_EQ(info->depth, c.depth);
    EXPECT_EQ(info->toolCount, c.tools);
    const UHandle picture = IHandleWord(entry, 0);
    int32 length = -1;
    std::memcpy(&length, *picture, 4);
    EXPECT_EQ(length, int32(c.body.size()));
    EXPECT_EQ(Bytes(*picture + 4, *picture + AZGetHandleSize(picture)), c.body);
    EXPECT_EQ(IRelease(image), kErrNone);
  }
}

// Stored data shorter than its kind needs, or whose header names rows
// past its end, is refused with 16; nothing is made and the data goes.
TEST_F(ResourceImageTest, ShortStoredDataIsRefused) {
  auto bmap = [](int16 height, int16 width, size_t rowBytesHeld) {
    Bytes b(14 + rowBytesHeld, 0);
    b[10] = uInt8(height >> 8), b[11] = uInt8(height);
    b[12] = uInt8(width >> 8), b[13] = uInt8(width);
    return b;
  };
  // A 'WDIB' header (big-endian) of 2 x 2 at the depth, with the bytes
  // after it given.
  auto wdib = [](uInt8 depth, uInt8 used, size_t after, uInt8 compression = 0) {
    Bytes b = {0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 1, 0, depth, 0, 0, 0, compression, 0, 0, 0, 0,
               0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, used, 0, 0, 0, 0};
    b.resize(40 + after, 0);
    return b;
  };
  struct Case {
    const char *what;
    const char *type;
    int32 kind;
    Bytes data;
  };
  const Case cases[] = {
      {"ICN# of 255 bytes", "ICN#", kIconImage, Bytes(255, 0)},
      {"ICN# of 255 bytes for its mask", "ICN#", kIconMaskImage, Bytes(255, 0)},
      {"ICON of 127 bytes", "ICON", kIconImage, Bytes(127, 0)},
      {"icl4 of 511 bytes", "icl4", kIcl4Image, Bytes(511, 0)},
      {"icl8 of 1,023 bytes", "icl8", kIcl8Image, Bytes(1023, 0)},
      {"CURS of 67 bytes", "CURS", kCursorImage, Bytes(67, 0)},
      {"DSIM of 15 bytes", "DSIM", kPictureImage, Bytes(15, 0)},
      {"bmap of 13 bytes", "bmap", kPixmapImage, Bytes(13, 0)},
      {"bmap rows past its end", "bmap", kPixmapImage, bmap(3, 17, 3 * 4 - 1)},
      {"bmap of negative height", "bmap", kPixmapImage, bmap(-1, 8, 100)},
      {"bmap of negative width", "bmap", kPixmapImage, bmap(2, -8, 100)},
      {"WDIB of 39 bytes", "WDIB", kDIBImage, Bytes(39, 0)},
      {"WDIB rows past its end", "WDIB", kDIBImage, wdib(32, 0, 15)},
      {"WDIB table past its end", "WDIB", kDIBImage, wdib(8, 0, 256 * 4)},
      {"WDIB more colours than its depth", "WDIB", kDIBImage, wdib(1, 3, 100)},
      {"WDIB of 2 bits a pixel", "WDIB", kDIBImage, wdib(2, 0, 100)},
      {"WDIB compressed", "WDIB", kDIBImage, wdib(8, 0, 2000, 1)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const ResRefnum r = OpenBytes(RsrcBuilder().Add(c.type, 9, c.data).Build());
    for (int32 detach : {0, 1}) {
      ImageID image = 77;
      EXPECT_EQ(IGet(r, c.kind, 9, &image, detach), 16);
      EXPECT_EQ(image, 0);
    }
    CloseFile(r);
    // Handed over by the caller, the data is disposed of.
    UHandle data = nullptr;
    ASSERT_EQ(AZNewHandleFromPtr(c.data.data(), &data, int32(c.data.size())), kErrNone);
    ImageID image = 77;
    const bool byCopy = c.kind == kIconImage || c.kind == kIconMaskImage;
    if (!byCopy || c.data.size() < 128) {
      EXPECT_EQ(CreateImage(c.kind, data, &image, kImageDataCallers), 16);
      EXPECT_EQ(image, 0);
    } else {
      AZDisposeHandle(data);
    }
  }
  // The counts of the fixture show that nothing was left.
}

// Kinds that have no stored form make no entry of stored data: an entry
// whose words name nothing would be followed when drawn.
TEST_F(ResourceImageTest, KindsWithoutAStoredFormAreRefused) {
  for (int32 kind : {0, int32(kIconFamilyImage), 7, 13, 14, 15, 19, 0x107}) {
    UHandle data = nullptr;
    ASSERT_EQ(AZNewHandleFromPtr(Bytes(64, 1).data(), &data, 64), kErrNone);
    ImageID image = 5;
    EXPECT_EQ(CreateImage(kind, data, &image, kImageDataCallers), 16) << kind;
    EXPECT_EQ(image, 0) << kind;
  }
}

TEST_F(ResourceImageTest, IconsFallBackToTheOlderIconResource) {
  const ResRefnum r = OpenBytes(RsrcBuilder().Add("ICON", 5, Bytes(128, 0x5A)).Build());
  ImageID image = 0;
  ASSERT_EQ(IGet(r, kIconImage, 5, &image, 0), kErrNone);
  EXPECT_EQ(IconBytes(image), Bytes(128, 0x5A));
  EXPECT_EQ(IRelease(image), kErrNone);
  EXPECT_EQ(IGet(r, kIconMaskImage, 5, &image, 0), kErrNoSuchRes) << "a mask is only in 'ICN#'";
  EXPECT_EQ(image, 0);
}

// A family takes the members of the id; a file without 'ICN#' gets a mask
// made from the one-bit member; without a one-bit member it has none.
TEST_F(ResourceImageTest, FamilyMembersAndMasks) {
  const Bytes icon = OneBitIcon({0, 0x00F00000});  // a short bar in row 1
  struct Case {
    const char *what;
    RsrcBuilder file;
    bool one, four, eight, mask, generated;
  };
  const Case cases[] = {
      {"ICON and icl8", RsrcBuilder().Add("ICON", 7, icon).Add("icl8", 7, Bytes(1024, 0)), true, false, true, true,
       true},
      {"icl8 only", RsrcBuilder().Add("icl8", 7, Bytes(1024, 0)), false, false, true, false, false},
      {"ICN# with its mask", RsrcBuilder().Add("ICN#", 7, Concat(icon, Plane({0x0F}))).Add("icl4", 7, Bytes(512, 1)),
       true, true, false, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const ResRefnum r = OpenBytes(c.file.Build());
    ImageID family = 0;
    ASSERT_EQ(IGet(r, kIconFamilyImage, 7, &family, 0), kErrNone);
    const ImageEntry entry = *IValidEntry(family);
    EXPECT_EQ(entry.words[0] != 0, c.one);
    EXPECT_EQ(entry.words[1] != 0, c.four);
    EXPECT_EQ(entry.words[2] != 0, c.eight);
    EXPECT_EQ(entry.words[3] != 0, c.mask);
    ImageID one = -1, four = -1, eight = -1;
    EXPECT_EQ(IGetIconFamilyMembers(family, &one, &four, &eight), kErrNone);
    EXPECT_EQ(one, ImageID(entry.words[0]));
    EXPECT_EQ(eight, ImageID(entry.words[2]));
    if (c.mask) {
      const Bytes mask = IconBytes(ImageID(entry.words[3]));
      // The generated mask of a white icon with a bar: everything clear but
      // the bar (row 1, bits 8 to 11); the stored one is 0x0F in row 0.
      EXPECT_EQ(mask, c.generated ? OneBitIcon({0, 0x00F00000}) : Plane({0x0F}));
    }
    EXPECT_EQ(IRelease(family), kErrNone);
    CloseFile(r);
  }
  const ResRefnum empty = OpenBytes(RsrcBuilder().Add("ICON", 8, Bytes(128, 0)).Build());
  ImageID family = 99;
  EXPECT_EQ(IGet(empty, kIconFamilyImage, 9, &family, 0), 16) << "no member of the id";
  EXPECT_EQ(family, 0);
  const ImageID single = FillIconSlot(kIconImage, Bytes(128));
  EXPECT_EQ(IGetIconFamilyMembers(single, nullptr, nullptr, nullptr), 17) << "no family";
  EXPECT_EQ(IRelease(single), kErrNone);
}

// Two loads of one resource with detach 0 share the file's data.
TEST_F(ResourceImageTest, SharedLoadsShareTheData) {
  const ResRefnum r = OpenBytes(RsrcBuilder().Add("CURS", 4, Bytes(68, 0)).Build());
  ImageID a = 0, b = 0;
  ASSERT_EQ(IGet(r, kCursorImage, 4, &a, 0), kErrNone);
  ASSERT_EQ(IGet(r, kCursorImage, 4, &b, 0), kErrNone);
  EXPECT_NE(a, b);
  EXPECT_EQ(IValidEntry(a)->words[0], IValidEntry(b)->words[0]);
  EXPECT_NE(IValidEntry(a)->words[1], IValidEntry(b)->words[1]) << "each has its own cursor";
  EXPECT_EQ(IRelease(a), kErrNone);
  EXPECT_EQ(IRelease(b), kErrNone);
}

TEST_F(ResourceImageTest, NamedResources) {
  const ResRefnum r = OpenBytes(RsrcBuilder().Add("icl8", 12, Bytes(1024, 7), "gauge").Build());
  const std::vector<uInt8> name = {5, 'g', 'a', 'u', 'g', 'e'};
  ImageID image = 0;
  ASSERT_EQ(IGetNamed(r, kIcl8Image, name.data(), &image, 1), kErrNone);
  EXPECT_EQ(IconBytes(image), Bytes(1024, 7));
  EXPECT_EQ(IRelease(image), kErrNone);
  const std::vector<uInt8> other = {3, 'd', 'i', 'e'};
  EXPECT_EQ(IGetNamed(r, kIcl8Image, other.data(), &image, 1), kErrNoSuchRes);
}

// Icons and families written with IAdd read back equal; a pixmap writes
// nothing; removing takes them away again.
TEST_F(ResourceImageTest, AddedIconsReopenEqual) {
  const std::string name = ScratchFile("written.rsrc");
  png_fixture::WriteBytesToFile(name, RsrcBuilder().Build());
  ResRefnum r = OpenName(name, 0);
  Bytes eight(1024);
  for (size_t i = 0; i < eight.size(); ++i) eight[i] = uInt8(i * 7);
  const ImageID one = FillIconSlot(kIconImage, Plane({1, 2, 3})), four = FillIconSlot(kIcl4Image, Bytes(512, 0x45));
  const ImageID family = FillFamilySlot(one, four, FillIconSlot(kIcl8Image, eight), 0);
  EXPECT_EQ(IAdd(family, r, nullptr, 40), kErrNone);
  const ImageID single = FillIconSlot(kIcl4Image, Bytes(512, 0x99));
  EXPECT_EQ(IAdd(single, r, nullptr, 41), kErrNone);
  const Rect rect{0, 0, 2, 2};
  ImageID pixmap = 0;
  ASSERT_EQ(ICreatePixmap(0, &rect, 8, &pixmap, 0), kErrNone);
  EXPECT_EQ(IAdd(pixmap, r, nullptr, 42), kErrNone);
  for (ImageID i : {family, single, pixmap}) EXPECT_EQ(IRelease(i), kErrNone);
  ASSERT_EQ(RUpdateFile(r), kErrNone);
  CloseFile(r);
  r = OpenName(name, 0);
  ImageID back = 0;
  ASSERT_EQ(IGet(r, kIconFamilyImage, 40, &back, 0), kErrNone);
  ImageID b1 = 0, b4 = 0, b8 = 0;
  ASSERT_EQ(IGetIconFamilyMembers(back, &b1, &b4, &b8), kErrNone);
  EXPECT_EQ(IconBytes(b1), Plane({1, 2, 3}));
  EXPECT_EQ(IconBytes(b4), Bytes(512, 0x45));
  EXPECT_EQ(IconBytes(b8), eight);
  EXPECT_EQ(IRelease(back), kErrNone);
  int32 count = -1;
  ASSERT_EQ(RCount(r, FourCharTag("bmap"), &count), kErrNone);
  EXPECT_EQ(count, 0) << "a pixmap writes nothing";
  EXPECT_EQ(IRemoveImageResource(r, kIconFamilyImage, 40), kErrNone);
  EXPECT_EQ(IGet(r, kIconFamilyImage, 40, &back, 0), 16) << "every member removed";
  EXPECT_EQ(IRemoveImageResource(r, kIcl4Image, 41), kErrNone);
  EXPECT_EQ(IRemoveImageResource(r, kIcl4Image, 41), kErrNoSuchRes);
  EXPECT_EQ(IRemoveImageResource(r, 7, 41), 16) << "sub-images have no resource type";
}

// Generated masks: everything but the white area that touches the
// border.
TEST_F(ResourceImageTest, GeneratedMasks) {
  std::vector<uInt32> frame(32, 0x80000001u);
  frame[0] = frame[31] = 0xFFFFFFFFu;
  // A white square hole in a black ring two pixels wide that does not
  // touch the border: the hole stays covered.
  std::vector<uInt32> ring(32, 0);
  for (int y = 4; y < 12; ++y) ring[size_t(y)] = y == 4 || y == 5 || y == 10 || y == 11 ? 0x0FF00000u : 0x0C300000u;
  std::vector<uInt32> ringMask(32, 0);
  for (int y = 4; y < 12; ++y) ringMask[size_t(y)] = 0x0FF00000u;
  // A comb of black teeth from the top and the bottom in turn: every white
  // column reaches the border, so only the teeth are covered.
  std::vector<uInt32> comb(32, 0);
  for (int x = 1; x < 31; x += 2)
    for (int y = 0; y < 32; ++y)
      if ((x / 2) % 2 == 0 ? y < 30 : y > 1) comb[size_t(y)] |= 1u << (31 - x);
  // The same frame with one white pixel in the top row (x 5) and one in
  // the bottom row (x 16): the inside is reached through either gap alone,
  // from a seed of the top or bottom row, and only the frame stays
  // covered.
  std::vector<uInt32> gapped = frame;
  gapped[0] &= ~(1u << (31 - 5));
  gapped[31] &= ~(1u << (31 - 16));
  std::vector<uInt32> bottomGap = frame;
  bottomGap[31] &= ~(1u << (31 - 16));
  struct Case {
    const char *what;
    std::vector<uInt32> icon, mask;
  };
  const Case cases[] = {
      {"white: all clear", std::vector<uInt32>(32, 0), std::vector<uInt32>(32, 0)},
      {"a black frame: all set", frame, std::vector<uInt32>(32, 0xFFFFFFFFu)},
      {"a frame open at the top and the bottom", gapped, gapped},
      {"a frame open at the bottom only", bottomGap, bottomGap},
      {"a ring keeps its hole", ring, ringMask},
      {"a comb", comb, comb},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const ImageID one = FillIconSlot(kIconImage, OneBitIcon(c.icon));
    const ImageID mask = IMakeIconMask(one, 0, 0);
    ASSERT_NE(mask, 0);
    EXPECT_EQ(IGetType(mask), kIconMaskImage);
    EXPECT_EQ(IconBytes(mask), OneBitIcon(c.mask));
    EXPECT_EQ(IRelease(mask), kErrNone);
    EXPECT_EQ(IRelease(one), kErrNone);
  }
  // A ragged pattern that leaves many spans pending: whatever the fill
  // reaches or drops, no drawn pixel is ever uncovered and no bit of a
  // white pixel out of the border's reach is cleared.
  std::vector<uInt32> ragged(32, 0);
  uInt32 seed = 12345;
  for (uInt32 &row : ragged) {
    seed = seed * 1103515245u + 12345u;
    row = seed & 0x6DB6DB6Du;
  }
  {
    const ImageID one = FillIconSlot(kIconImage, OneBitIcon(ragged));
    const ImageID mask = IMakeIconMask(one, 0, 0);
    const Bytes bits = IconBytes(mask);
    for (int y = 0; y < 32; ++y) {
      const uInt32 row = uInt32(bits[size_t(4 * y)]) << 24 | uInt32(bits[size_t(4 * y + 1)]) << 16 |
                         uInt32(bits[size_t(4 * y + 2)]) << 8 | bits[size_t(4 * y + 3)];
      EXPECT_EQ(row & ragged[size_t(y)], ragged[size_t(y)]) << "drawn pixels stay covered, row " << y;
    }
    for (ImageID i : {mask, one}) EXPECT_EQ(IRelease(i), kErrNone);
  }
  // A coloured pixel of another member counts as drawn too.
  Bytes eight(1024, 0);
  eight[5 * 32 + 0] = 9;  // pixel (0, 5) on the border
  const ImageID one = FillIconSlot(kIconImage, OneBitIcon(std::vector<uInt32>(32, 0)));
  const ImageID e = FillIconSlot(kIcl8Image, eight);
  const ImageID mask = IMakeIconMask(one, 0, e);
  std::vector<uInt32> expected(32, 0);
  expected[5] = 0x80000000u;
  EXPECT_EQ(IconBytes(mask), OneBitIcon(expected));
  for (ImageID i : {mask, one, e}) EXPECT_EQ(IRelease(i), kErrNone);
  // Four-bit pixels: the high nibble is the left pixel of its byte.
  Bytes four(512, 0);
  four[0] = 0x03;             // pixel (1, 0), on the border
  four[16 * 16 + 8] = 0x70;   // pixel (16, 16), inside
  four[31 * 16 + 15] = 0x50;  // pixel (30, 31), on the border
  const ImageID blank = FillIconSlot(kIconImage, OneBitIcon(std::vector<uInt32>(32, 0)));
  const ImageID f4 = FillIconSlot(kIcl4Image, four);
  const ImageID fourMask = IMakeIconMask(blank, f4, 0);
  std::vector<uInt32> fourExpected(32, 0);
  fourExpected[0] = 0x40000000u;
  fourExpected[16] = 0x00008000u;
  fourExpected[31] = 0x00000002u;
  EXPECT_EQ(IconBytes(fourMask), OneBitIcon(fourExpected));
  for (ImageID i : {fourMask, blank, f4}) EXPECT_EQ(IRelease(i), kErrNone);
}

TEST_F(ResourceImageTest, IconDataExchange) {
  Bytes four(512);
  for (size_t i = 0; i < four.size(); ++i) four[i] = uInt8(i);
  const ImageID one = FillIconSlot(kIconImage, Bytes(128, 1)), f4 = FillIconSlot(kIcl4Image, four);
  const ImageID mask = FillIconSlot(kIconMaskImage, Bytes(128, 3));
  const ImageID family = FillFamilySlot(one, f4, 0, mask);
  UHandle h = DSNewHandle(0);
  ASSERT_NE(h, nullptr);
  struct Case {
    int32 asked, got, header;
    Bytes first;
  };
  const Case cases[] = {
      {kIcl4Image, kIcl4Image, 1, {32, 0, 0, 0, 16, 0, 0, 0, 0, 1}},
      {kIcl8Image, kIconImage, 0, {128, 0, 0, 0, 1, 1}},
      {kIconMaskImage, kIconMaskImage, 1, {32, 0, 0, 0, 4, 0, 0, 0, 3, 3}},
      {99, kIconImage, 1, {32, 0, 0, 0, 4, 0, 0, 0, 1, 1}},
  };
  for (const Case &c : cases) {
    int32 kind = c.asked;
    ASSERT_EQ(IGetIconData(family, &kind, h, c.header), kErrNone);
    EXPECT_EQ(kind, c.got) << c.asked;
    EXPECT_EQ(Bytes(*h, *h + c.first.size()), c.first) << c.asked;
    EXPECT_EQ(DSGetHandleSize(h), (c.header ? 8 : 4) + IIconByteCount(c.got)) << c.asked;
  }
  // Setting: the bytes after the first 8; a shorter handle changes nothing.
  ASSERT_EQ(DSSetHandleSize(h, 8 + 511), kErrNone);
  std::memset(*h, 0xEE, 8 + 511);
  EXPECT_EQ(ISetIconData(family, kIcl4Image, h), kErrNone);
  EXPECT_EQ(IconBytes(f4), four) << "a handle one byte short";
  ASSERT_EQ(DSSetHandleSize(h, 8 + 512), kErrNone);
  std::memset(*h, 0xEE, 8 + 512);
  EXPECT_EQ(ISetIconData(family, kIcl4Image, h), kErrNone);
  EXPECT_EQ(IconBytes(f4), Bytes(512, 0xEE));
  EXPECT_EQ(ISetIconData(family, kIcl8Image, h), kErrNone) << "no eight-bit member: nothing";
  (void)DSDisposeHandle(h);
  ImageID made = 0;
  UHandle bits = AZNewHClr(128);
  ASSERT_EQ(ICreateIconImage(kIconImage, bits, &made), kErrNone);
  EXPECT_EQ(IValidEntry(made)->flags, kImageOwned);
  EXPECT_EQ(IRelease(made), kErrNone);
  EXPECT_EQ(IRelease(family), kErrNone);
}

}  // namespace resource_images_test
