// The image table: entries handed out in order and reused last freed
// first, growth by 20 up to the 65,535 an ImageID can name, release of
// values that name no entry, the high half of an ImageID, depths and
// resource types by kind, and shutdown releasing whatever is left.
#include <gtest/gtest.h>

#include "editor/printer_port_record.h"
#include "tests/draw/image_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"

namespace {
using image_fixture::Counts;
using image_fixture::ReadCounts;

// A table of 350 entries (the start-up size) on the manager core alone;
// whatever a test leaves is released by the shutdown, which must give
// back every handle and object.
class ImageTableTest : public ::testing::Test {
 protected:
  // The core is brought up before the counts are read, so what it allocates for itself is not
  // taken for a leak. The table is created after the reading, so its own storage must also be
  // given back at shutdown.
  void SetUp() override {
    EnsureManagerCore();
    before_ = ReadCounts();
    ASSERT_EQ(IInitImages(350), kErrNone);
  }
  // Shutdown comes before the second reading: images a test left behind are still counted until
  // then.
  void TearDown() override {
    IShutdownImages();
    const Counts after = ReadCounts();
    EXPECT_TRUE(after == before_) << image_fixture::Describe(before_) << "\n" << image_fixture::Describe(after);
  }
  // Uses EXPECT because the ASSERT macros need a void function. A failed creation is recorded and
  // the caller's comparison of the ID then runs as usual.
  static ImageID NewImage() {
    ImageID image = 0;
    EXPECT_EQ(ICreateWindowImage(&image, 0), kErrNone);
    return image;
  }
  Counts before_{};
};

TEST_F(ImageTableTest, EntriesComeInOrderAndTheLastFreedIsReusedFirst) {
  EXPECT_EQ(NewImage(), 1);
  EXPECT_EQ(NewImage(), 2);
  EXPECT_EQ(NewImage(), 3);
  EXPECT_EQ(IRelease(2), kErrNone);
  EXPECT_EQ(NewImage(), 2);
  // Freed in the order 3, 1, the entries come back as 1, then 3. With none left to reuse, the next
  // image takes the fresh entry 4.
  EXPECT_EQ(IRelease(3), kErrNone);
  EXPECT_EQ(IRelease(1), kErrNone);
  EXPECT_EQ(NewImage(), 1);
  EXPECT_EQ(NewImage(), 3);
  EXPECT_EQ(NewImage(), 4);
}

TEST_F(ImageTableTest, AFullTableGrowsByTwenty) {
  for (ImageID i = 1; i <= 350; ++i) ASSERT_EQ(NewImage(), i);
  EXPECT_EQ(IImageCount(), 350);
  EXPECT_EQ(NewImage(), 351);
  // Image 351 finds all 350 entries in use, so the table grows once to 350 + 20 = 370. Image 352
  // then comes from the room already added.
  EXPECT_EQ(IImageCount(), 370);
  EXPECT_EQ(NewImage(), 352);
  // The new entries keep nothing of what was there.
  EXPECT_EQ(IGetType(351), kWindowImage);
  // 370 is inside the new count, so a range check alone would accept it. The release has to look
  // at whether the entry is in use.
  EXPECT_EQ(IRelease(370), kErrArg) << "grown but not handed out";
}

TEST_F(ImageTableTest, GrowthStopsBeforeTheCountPasses65535) {
  // The fixture's table of 350 is shut down first so that one of 65510 can take its place;
  // TearDown then shuts down this second table.
  IShutdownImages();
  ASSERT_EQ(IInitImages(65510), kErrNone);
  for (ImageID i = 1; i <= 65510; ++i) ASSERT_EQ(FillImageSlot(kWindowImage, 0, 0), i);
  // The first growth fits, as 65510 + 20 = 65530. The next would give 65550, past 65535, so it is
  // refused whole and the five numbers from 65531 to 65535 stay unused.
  EXPECT_EQ(FillImageSlot(kWindowImage, 0, 0), 65511);
  EXPECT_EQ(IImageCount(), 65530);
  for (ImageID i = 65512; i <= 65530; ++i) ASSERT_EQ(FillImageSlot(kWindowImage, 0, 0), i);
  // Starts at a value that is neither 0 nor an ID expected here, so the 0 found afterwards must
  // have been written by the failing call.
  ImageID image = 7;
  const std::string output = CaptureDebugOutput([&] { EXPECT_EQ(ICreateWindowImage(&image, 0), kErrMemFull); });
  EXPECT_EQ(image, 0);
  EXPECT_NE(output.find("You filled the image table"), std::string::npos) << output;
  EXPECT_EQ(IImageCount(), 65530);
  // A freed entry is still handed out.
  EXPECT_EQ(IRelease(40000), kErrNone);
  EXPECT_EQ(NewImage(), 40000);
}

TEST_F(ImageTableTest, ValuesThatNameNoEntry) {
  const ImageID image = NewImage();
  // The table has 350 entries and only entry 1 is in use. Zero and four of the negative values are
  // accepted quietly, while -1 and -8 are refused with a message. 0x10000 is refused although its
  // low half is 0, so it is not treated like a plain 0. 351 lies past the end of the table, and 2
  // lies inside it but was not handed out.
  const struct {
    ImageID value;
    MgErr result;
    bool warned;
  } kCases[] = {
      {0, kErrNone, false},  {-2, kErrNone, false}, {-3, kErrNone, false}, {-5, kErrNone, false},
      {-7, kErrNone, false}, {-1, kErrArg, true},   {-8, kErrArg, true},   {0x10000, kErrArg, true},
      {351, kErrArg, true},  {2, kErrArg, true},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.value);
    MgErr result = -1;
    const std::string output = CaptureDebugOutput([&] { result = IRelease(c.value); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(output.find("bad image in IRelease") != std::string::npos, c.warned) << output;
  }
  EXPECT_EQ(IGetType(image), kWindowImage) << "nothing else was released";
  EXPECT_EQ(IRelease(image), kErrNone);
  // The first release emptied the entry, so the same ID is now refused like one that was never
  // handed out.
  const std::string output = CaptureDebugOutput([&] { EXPECT_EQ(IRelease(image), kErrArg); });
  EXPECT_NE(output.find("bad image in IRelease"), std::string::npos) << "a freed entry";
}

TEST_F(ImageTableTest, TheHighHalfOfAnImageIDIsIgnored) {
  const ImageID image = NewImage();
  // The image is 1, so this passes 0x70001 and the low 16 bits still find entry 1. The calls below
  // mix both forms to show that they reach the same entry.
  EXPECT_EQ(IGetType(image | 0x70000), kWindowImage);
  ISetImagePurgeable(image | 0x10000, 1);
  EXPECT_EQ(IValidEntry(image)->flags, kImagePurgeable);
  ISetImagePurgeable(image, 0);
  EXPECT_EQ(IValidEntry(image)->flags, 0);
  EXPECT_EQ(IRelease(image | 0x30000), kErrNone);
  // IEntryOf gives null for an entry that is not in use, which shows that the release through the
  // altered ID freed this one.
  EXPECT_EQ(IEntryOf(image), nullptr);
}

TEST_F(ImageTableTest, AnImageThatNamesNoEntryIsFatal) {
  // The fast style forks and runs the statement at once in the child, which inherits the table
  // made by SetUp. The exit ends only the child, so the parent's table is still there for
  // TearDown.
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(IGetType(12), testing::ExitedWithCode(1), "bad image in ValidateImage");
  // 0 is fatal here, although IRelease accepts it without a word.
  EXPECT_EXIT(IGetDepth(0), testing::ExitedWithCode(1), "bad image in ValidateImage");
}

TEST_F(ImageTableTest, DepthByKind) {
  // The two records get different depths, 24 and 8, so a depth read from the wrong one would show.
  // The test disposes of neither handle itself; releasing the entries has to do it for the
  // fixture's counts to agree.
  UHandle pictInfo = AZNewHClr(sizeof(PictInfo));
  reinterpret_cast<PictInfo *>(*pictInfo)->depth = 24;
  UHandle emfInfo = AZNewHClr(sizeof(PictInfo));
  reinterpret_cast<PictInfo *>(*emfInfo)->depth = 8;
  ImageID pixmap = 0, printer = 0, sub = 0;
  const Rect r{0, 0, 4, 4};
  ASSERT_EQ(ICreatePixmap(0, &r, 16, &pixmap, 0), kErrNone);
  ASSERT_EQ(ICreatePrinterImage(0, 1, nullptr, &printer, nullptr), kErrNone);
  ASSERT_EQ(ICreateSubImage(pixmap, &r, &sub), kErrNone);
  // The icon buffers fit 32 x 32 pixels: 1024 pixels take 128 bytes at one bit, 512 at four and
  // 1024 at eight. The sub-image answers 0 rather than the 16 of the pixmap it was made from.
  const struct {
    const char *what;
    ImageID image;
    int32 depth;
  } kCases[] = {
      {"one-bit icon", FillIconSlot(kIconImage, std::vector<uInt8>(128)), 1},
      {"four-bit icon", FillIconSlot(kIcl4Image, std::vector<uInt8>(512)), 4},
      {"eight-bit icon", FillIconSlot(kIcl8Image, std::vector<uInt8>(1024)), 8},
      {"icon mask", FillIconSlot(kIconMaskImage, std::vector<uInt8>(128)), 1},
      {"family", FillFamilySlot(0, 0, 0, 0), 0},
      {"pixmap", pixmap, 16},
      {"sub-image", sub, 0},
      {"PICT entry", FillImageSlot(kPICTImage, 0, 0), 0},
      {"picture", FillImageSlot(kPictureImage, kImageBorrowed, 0, reinterpret_cast<uintptr_t>(pictInfo)), 24},
      {"metafile", FillImageSlot(kEMFImage, kImageOwned, 0, reinterpret_cast<uintptr_t>(emfInfo)), 8},
      {"cursor", FillImageSlot(kCursorImage, 0, 0), 0},
      {"printer", printer, 1},
  };
  for (const auto &c : kCases) EXPECT_EQ(IGetDepth(c.image), c.depth) << c.what;
  // Releasing waits until every depth has been read. The pixmap goes before the sub-image made
  // from it, so that order must work too.
  for (const auto &c : kCases) EXPECT_EQ(IRelease(c.image), kErrNone) << c.what;
}

TEST_F(ImageTableTest, ResourceTypesByKind) {
  // Kinds are written as plain numbers, which pins the numbering as well as the types. 0x109
  // answers like 9, so the bit above the low byte does not change the result. 0 and 19, on either
  // side of the listed kinds, have no type.
  const struct {
    int32 kind;
    uInt32 type;
  } kCases[] = {
      {1, FourCharTag("ICON")},
      {2, FourCharTag("icl4")},
      {3, FourCharTag("icl8")},
      {4, FourCharTag("ICN#")},
      {5, 0},
      {6, FourCharTag("bmap")},
      {7, 0},
      {8, FourCharTag("PICT")},
      {9, FourCharTag("DSIM")},
      {10, FourCharTag("PICC")},
      {11, FourCharTag("CURS")},
      {12, FourCharTag("WDIB")},
      {13, 0},
      {14, 0},
      {15, 0},
      {16, FourCharTag("WEMF")},
      {17, FourCharTag("PNGI")},
      {18, FourCharTag("MNGI")},
      {0x109, FourCharTag("DSIM")},
      {0, 0},
      {19, 0},
  };
  for (const auto &c : kCases) EXPECT_EQ(IImageTypeToRsrcType(c.kind), c.type) << c.kind;
}

// Whatever is left at shutdown is released with what it owns (the
// fixture checks that every handle and object is gone).
TEST_F(ImageTableTest, ShutdownReleasesWhatIsLeft) {
  const Rect r{0, 0, 8, 8};
  ImageID pixmap = 0, picture = 0;
  ASSERT_EQ(ICreatePixmap(0, &r, 32, &pixmap, 0), kErrNone);
  ASSERT_EQ(ICreatePict(0, &r, 8, nullptr, 0, &picture), kErrNone);
  // This icon also carries a platform bitmap, so shutdown has a drawing object to give back
  // besides the icon's bytes.
  const ImageID one = FillIconSlot(kIconImage, std::vector<uInt8>(128), platform::CreateBitmap(32, 32, 1, 1, nullptr));
  const ImageID mask = FillIconSlot(kIconMaskImage, std::vector<uInt8>(128));
  // The family's members are entries of their own: each is released once.
  EXPECT_NE(FillFamilySlot(one, 0, 0, mask), 0);
  const ImageID metafile = FillImageSlot(kEMFImage, kImageOwned, image_fixture::MakeMetafile(0, 0, 9, 9));
  EXPECT_NE(metafile, 0);
}

}  // namespace
