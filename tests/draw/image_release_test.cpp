// Releasing images kind by kind: what each owns goes with it (the fixture
// checks every handle and object), what it does not own stays, and
// pictures release the texts and images they own, never what their
// records merely name.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw/codecs/mng_image_object.h"
#include "draw/images/image_manager_steps.h"
#include "draw/pictures/picture_owned.h"
#include "draw/pictures/picture_records.h"
#include "platform/window/cursor.h"
#include "tests/draw/image_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/leak_check.h"
#include "zr/text_record.h"

namespace {
using image_fixture::ImageTest;
using Bytes = std::vector<uInt8>;

// Picture records naming images (opcode 20, or 39 with a mask) and text
// records (opcode 19), in a handle of the zone.
struct Named {
  uInt16 opcode;
  uInt32 first, mask;
};
UHandle Records(const std::vector<Named> &records, bool az) {
  Bytes bytes(4);
  for (const Named &r : records) {
    const int32 size = r.opcode == kOpIDrawMasked ? 40 : r.opcode == kOpIDraw ? 36 : 4;
    const size_t at = bytes.size();
    bytes.resize(at + 6 + size_t(size), 0);
    platform::StoreBig16(&bytes[at], r.opcode);
    platform::StoreBig32(&bytes[at + 2], uInt32(size));
    platform::StoreBig32(&bytes[at + 6], r.first);
    if (r.opcode == kOpIDrawMasked) platform::StoreBig32(&bytes[at + 6 + 36], r.mask);
  }
  const int32 length = int32(bytes.size() - 4);
  std::memcpy(bytes.data(), &length, 4);
  UHandle h = nullptr;
  EXPECT_EQ(az ? AZNewHandleFromPtr(bytes.data(), &h, int32(bytes.size()))
               : DSNewHandleFromPtr(bytes.data(), &h, int32(bytes.size())),
            kErrNone);
  return h;
}

// A text record as the text code keeps it: a DS handle whose header holds
// the AZ handle of its text.
uInt32 TextRecord() {
  UHandle record = DSNewHClr(sizeof(TextRecHeader));
  reinterpret_cast<TextRecHeader *>(*record)->text = reinterpret_cast<LStrHandle>(AZNewHClr(4));
  return uInt32(reinterpret_cast<uintptr_t>(record));
}

ImageID HeldImage(bool inPicture) {
  const ImageID image = FillIconSlot(kIconImage, Bytes(128));
  if (inPicture) IValidEntry(image)->flags |= kImageInPicture;
  return image;
}

TEST_F(ImageTest, IconsGiveUpTheirBitsAndHostBitmap) {
  const int32 before = IIconHostBitmapCount();
  for (int32 kind : {kIconImage, kIcl4Image, kIcl8Image, kIconMaskImage}) {
    const ImageID icon = FillIconSlot(kind, Bytes(64, 1), platform::CreateBitmap(32, 32, 1, 1, nullptr));
    EXPECT_EQ(IRelease(icon), kErrNone);
  }
  EXPECT_EQ(IIconHostBitmapCount(), before - 4);
}

// The entry goes first, then the mask, one-bit, four-bit and eight-bit
// members: the next entries handed out are those, last freed first.
TEST_F(ImageTest, AFamilyReleasesItsMembers) {
  const ImageID one = FillIconSlot(kIconImage, Bytes(128)), four = FillIconSlot(kIcl4Image, Bytes(512));
  const ImageID eight = FillIconSlot(kIcl8Image, Bytes(1024)), mask = FillIconSlot(kIconMaskImage, Bytes(128));
  const ImageID family = FillFamilySlot(one, four, eight, mask);
  EXPECT_EQ(IRelease(family), kErrNone);
  for (ImageID expected : {eight, four, one, mask, family}) EXPECT_EQ(FillImageSlot(kPICTImage, 0, 0), expected);
  for (ImageID image : {eight, four, one, mask, family}) EXPECT_EQ(IRelease(image), kErrNone);

  // A member already gone: the first error, the other members released.
  const ImageID kept = FillIconSlot(kIcl8Image, Bytes(8));
  const ImageID gone = FillIconSlot(kIconImage, Bytes(8));
  EXPECT_EQ(IRelease(gone), kErrNone);
  const ImageID broken = FillFamilySlot(gone, 0, kept, 0);
  const std::string output = CaptureDebugOutput([&] { EXPECT_EQ(IRelease(broken), kErrArg); });
  EXPECT_NE(output.find("bad image in IRelease"), std::string::npos);
  EXPECT_EQ(IEntryOf(kept), nullptr);
}

TEST_F(ImageTest, APixmapGivesUpItsBitmapRecordDataAndColours) {
  UHandle record = AZNewHClr(sizeof(PixmapRecord));
  PixmapRecord *pixmap = reinterpret_cast<PixmapRecord *>(*record);
  pixmap->data = AZNewHClr(64);
  pixmap->colorTable = reinterpret_cast<ColorSpec *>(AZNewPClr(4 * sizeof(ColorSpec)));
  pixmap->colorCount = 4;
  pixmap->bounds = Rect{0, 0, 8, 8};
  pixmap->depth = 8;
  const ImageID image = FillImageSlot(kPixmapImage, kImageOwned, reinterpret_cast<uintptr_t>(record),
                                      platform::CreateBitmap(8, 8, 1, 8, nullptr));
  EXPECT_EQ(IRelease(image), kErrNone);
}

// A picture releases what its list says it owns, never the images its
// records merely name.
TEST_F(ImageTest, APictureReleasesWhatItOwns) {
  for (bool az : {false, true}) {
    SCOPED_TRACE(az ? "AZ picture" : "DS picture");
    const ImageID owned = HeldImage(true), ownedMask = HeldImage(true), shared = HeldImage(false);
    const ImageID sharedMask = HeldImage(false);
    const uInt32 text = TextRecord();
    const UHandle h = Records({{kOpIDraw, uInt32(owned), 0},
                               {kOpIDraw, uInt32(shared), 0},
                               {kOpTDraw, text, 0},
                               {kOpIDrawMasked, uInt32(shared), uInt32(ownedMask)},
                               {kOpIDrawMasked, 0, uInt32(sharedMask)},
                               {kOpTDraw, 0x1234, 0},  // not a text record of the engine's
                               {kOpIDraw, 0x7777, 0}},
                              az);
    ImageID picture = 0;
    const Rect rect{0, 0, 10, 10};
    ASSERT_EQ(ICreatePict(0, &rect, 8, h, az ? kImageAZPict : 0, &picture), kErrNone);
    ASSERT_TRUE(PictOwnedStart(IValidEntry(picture)));
    ASSERT_TRUE(PictOwnAdd(IValidEntry(picture), kPictOwnedImage, uInt32(owned)));
    ASSERT_TRUE(PictOwnAdd(IValidEntry(picture), kPictOwnedImage, uInt32(ownedMask)));
    ASSERT_TRUE(PictOwnAdd(IValidEntry(picture), kPictOwnedText, text));
    EXPECT_EQ(IRelease(picture), kErrNone);
    EXPECT_EQ(IEntryOf(owned), nullptr);
    EXPECT_EQ(IEntryOf(ownedMask), nullptr);
    EXPECT_EQ(IRelease(shared), kErrNone) << "kept";
    EXPECT_EQ(IRelease(sharedMask), kErrNone) << "kept";
  }
}

TEST_F(ImageTest, ABorrowedPictureKeepsItsHandleAndWhatItHolds) {
  const ImageID owned = HeldImage(true);
  const UHandle h = Records({{kOpIDraw, uInt32(owned), 0}}, false);
  ImageID picture = 0;
  const Rect rect{0, 0, 10, 10};
  ASSERT_EQ(ICreatePict(0, &rect, 8, h, kImageBorrowed, &picture), kErrNone);
  EXPECT_EQ(IRelease(picture), kErrNone);
  EXPECT_TRUE(DSIsHandle(h));
  EXPECT_NE(IEntryOf(owned), nullptr);
  EXPECT_EQ(IRelease(owned), kErrNone);
  (void)DSDisposeHandle(h);
}

// Pictures whose records name themselves or each other own none of what
// they name: each is released by itself, once, and its handle goes
// through its own zone.
TEST_F(ImageTest, PicturesNamingThemselvesOrEachOther) {
  const Rect rect{0, 0, 10, 10};
  ImageID a = 0, b = 0;
  ASSERT_EQ(ICreatePict(0, &rect, 8, nullptr, 0, &a), kErrNone);
  ASSERT_EQ(ICreatePict(0, &rect, 8, nullptr, 0, &b), kErrNone);
  for (auto [self, other] : {std::pair{a, b}, std::pair{b, a}}) {
    ImageEntry *entry = IValidEntry(self);
    AZDisposeHandle(IHandleWord(entry, 0));
    entry->words[0] =
        reinterpret_cast<uintptr_t>(Records({{kOpIDraw, uInt32(self), 0}, {kOpIDraw, uInt32(other), 0}}, false));
    entry->flags |= kImageInPicture;
  }
  const std::string output = CaptureDebugOutput([&] { EXPECT_EQ(IRelease(a), kErrNone); });
  EXPECT_EQ(IEntryOf(a), nullptr);
  EXPECT_NE(IEntryOf(b), nullptr) << "named, not owned";
  EXPECT_EQ(IRelease(b), kErrNone);
  EXPECT_EQ(output.find("bad image"), std::string::npos) << output;
}

TEST_F(ImageTest, CursorsAndMNGImages) {
  const uInt8 planes[128] = {};
  const platform::HCURSOR cursor = platform::CreateCursor(nullptr, 0, 0, 32, 32, planes, planes);
  ASSERT_NE(cursor, 0u);
  const int before = platform::GetWindowObjectCounts().cursors;
  const ImageID image = FillImageSlot(kCursorImage, kImageOwned, reinterpret_cast<uintptr_t>(AZNewHClr(68)), cursor);
  EXPECT_EQ(IRelease(image), kErrNone);
  EXPECT_EQ(platform::GetWindowObjectCounts().cursors, before - 1);
  ExpectNoLeak("an MNG image released", [] {
    const ImageID mng = FillImageSlot(kMNGImage, kImageOwned, reinterpret_cast<uintptr_t>(new MNGImageObj));
    EXPECT_EQ(IRelease(mng), kErrNone);
  });
}

}  // namespace
