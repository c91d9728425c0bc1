// Copies of images: each kind's copy owns copies of what its source owns
// and shares what it shares; kinds that cannot be copied are refused; a
// copy that fails half way leaves nothing behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "draw/codecs/mng_image_object.h"
#include "draw/pictures/picture_owned.h"
#include "draw/pictures/picture_records.h"
#include "editor/printer_port_record.h"
#include "tests/draw/image_fixture.h"
#include "tests/draw/mng_stream_builder.h"
#include "tests/support/debug_capture.h"
#include "zr/text_record.h"

namespace {
using image_fixture::ImageTest;
using image_fixture::Same;
using Bytes = std::vector<uInt8>;

Bytes HandleBytes(uintptr_t word) {
  const auto h = reinterpret_cast<UHandle>(word);
  return Bytes(*h, *h + IAnyZoneSize(h));
}

int32 CopiedProc(int32, int32 *, ProcImageParams *) { return 0; }

ImageID Copy(ImageID image) {
  ImageID copy = -1;
  EXPECT_EQ(IDuplicateImage(image, &copy), kErrNone);
  EXPECT_NE(copy, image);
  return copy;
}

TEST_F(ImageTest, CopiesOfIconsFamiliesAndSharedKinds) {
  Bytes bits(512);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = uInt8(i * 5);
  const ImageID icon = FillIconSlot(kIcl4Image, bits, platform::CreateBitmap(32, 32, 1, 32, nullptr));
  IValidEntry(icon)->flags |= kImagePurgeable;
  const ImageID copy = Copy(icon);
  const ImageEntry entry = *IValidEntry(copy);
  EXPECT_EQ(entry.kind, kIcl4Image);
  EXPECT_EQ(entry.flags, kImageOwned);
  EXPECT_EQ(entry.words[1], 0u) << "no host bitmap yet";
  EXPECT_NE(entry.words[0], IValidEntry(icon)->words[0]);
  EXPECT_EQ(HandleBytes(entry.words[0]), bits);

  const ImageID one = FillIconSlot(kIconImage, Bytes(128, 7)), mask = FillIconSlot(kIconMaskImage, Bytes(128, 9));
  const ImageID family = FillFamilySlot(one, 0, icon, mask);
  IValidEntry(family)->flags = 0x100;
  const ImageID familyCopy = Copy(family);
  const ImageEntry copied = *IValidEntry(familyCopy);
  EXPECT_EQ(copied.flags, 0x100);
  EXPECT_EQ(copied.words[1], 0u);
  const struct {
    int32 word;
    ImageID source;
  } kMembers[] = {{0, one}, {2, icon}, {3, mask}};
  for (const auto &m : kMembers) {
    const ImageID member = ImageID(copied.words[m.word]);
    EXPECT_NE(member, m.source);
    EXPECT_EQ(IGetType(member), IGetType(m.source));
    EXPECT_EQ(HandleBytes(IValidEntry(member)->words[0]), HandleBytes(IValidEntry(m.source)->words[0]));
  }
  EXPECT_EQ(IRelease(familyCopy), kErrNone);  // with its members
  EXPECT_EQ(IRelease(family), kErrNone);
  EXPECT_EQ(IRelease(copy), kErrNone);

  // A sub-image names the same parent; a procedural picture keeps its
  // procedure and data words; a PICT entry holds nothing.
  const ImageID parent = FillImageSlot(kPICTImage, kImageOwned | kImagePurgeable, 0);
  ImageID sub = 0, proc = 0;
  const Rect rect{1, 2, 30, 40};
  ASSERT_EQ(ICreateSubImage(parent, &rect, &sub), kErrNone);
  ASSERT_EQ(ICreateProcImage(CopiedProc, 11, &proc), kErrNone);
  IValidEntry(proc)->words[2] = 12, IValidEntry(proc)->words[3] = 13, IValidEntry(proc)->flags = 0x4;
  for (ImageID source : {sub, proc}) {
    const ImageID c = Copy(source);
    EXPECT_EQ(std::memcmp(IValidEntry(c), IValidEntry(source), sizeof(ImageEntry)), 0);
    EXPECT_EQ(IRelease(c), kErrNone);
  }
  const ImageID pictCopy = Copy(parent);
  EXPECT_EQ(IValidEntry(pictCopy)->flags, kImageOwned);
  for (ImageID image : {pictCopy, sub, proc, parent}) EXPECT_EQ(IRelease(image), kErrNone);
}

TEST_F(ImageTest, CopiesOfMetafilesAndMNGImages) {
  ImageID metafile = 0;
  ASSERT_EQ(ICreatePCMetaFile(0, 8, image_fixture::MakeMetafile(1, 2, 30, 40), &metafile, nullptr), kErrNone);
  const ImageID copy = Copy(metafile);
  const ImageEntry a = *IValidEntry(metafile), b = *IValidEntry(copy);
  EXPECT_EQ(b.flags, kImageOwned);
  EXPECT_NE(b.words[0], a.words[0]);
  EXPECT_NE(b.words[1], a.words[1]);
  EXPECT_EQ(HandleBytes(b.words[1]), HandleBytes(a.words[1]));
  Bytes bytes(platform::GetEnhMetaFileBits(b.words[0], 0, nullptr));
  ASSERT_EQ(platform::GetEnhMetaFileBits(b.words[0], uInt32(bytes.size()), bytes.data()), bytes.size());
  EXPECT_EQ(bytes, image_fixture::MetafileBytes(1, 2, 30, 40));
  EXPECT_EQ(IRelease(copy), kErrNone);
  EXPECT_EQ(IRelease(metafile), kErrNone);

  // An MNG's copy is an object of its own sharing the stream's handle.
  auto *object = new MNGImageObj;
  const std::string stream = mng_stream_builder::Png(1, 1, {0x102030FF});
  UHandle data = nullptr;
  ASSERT_EQ(AZNewHandleFromPtr(stream.data(), &data, int32(stream.size())), kErrNone);
  ASSERT_EQ(object->ReadHandle(data), kErrNone);
  (void)AZDisposeHandle(data);
  object->hasAlpha = 1;
  const ImageID mng = FillImageSlot(kMNGImage, kImageOwned | 0x100, reinterpret_cast<uintptr_t>(object));
  const ImageID mngCopy = Copy(mng);
  const ImageEntry m = *IValidEntry(mngCopy);
  EXPECT_EQ(m.flags, kImageOwned | 0x100);
  EXPECT_NE(m.words[0], reinterpret_cast<uintptr_t>(object));
  EXPECT_EQ(reinterpret_cast<const MNGImageObj *>(m.words[0])->hasAlpha, 1);
  EXPECT_EQ(reinterpret_cast<const MNGImageObj *>(m.words[0])->handle, object->handle);
  EXPECT_EQ(IRelease(mngCopy), kErrNone);
  EXPECT_EQ(IRelease(mng), kErrNone);
}

// A picture's copy owns its handle (a copy in the same zone) and its own
// copies of the images its records hold for it; images held by no one are
// still named.
TEST_F(ImageTest, CopiesOfPicturesOwnWhatTheyHold) {
  const ImageID held = FillIconSlot(kIconImage, Bytes(128, 3)), free = FillIconSlot(kIconImage, Bytes(128, 4));
  IValidEntry(held)->flags |= kImageInPicture;
  Bytes records(4);
  for (ImageID image : {held, free}) {
    const size_t at = records.size();
    records.resize(at + 42, 0);
    platform::StoreBig16(&records[at], kOpIDraw);
    platform::StoreBig32(&records[at + 2], 36);
    platform::StoreBig32(&records[at + 6], uInt32(image));
  }
  const int32 length = int32(records.size() - 4);
  std::memcpy(records.data(), &length, 4);
  UHandle h = nullptr;
  ASSERT_EQ(DSNewHandleFromPtr(records.data(), &h, int32(records.size())), kErrNone);
  ImageID picture = 0;
  const Rect rect{0, 0, 9, 9};
  ASSERT_EQ(ICreatePict(0, &rect, 8, h, kImageBorrowed | kPictDirectTools | 0x100, &picture), kErrNone);
  const ImageID copy = Copy(picture);
  const ImageEntry entry = *IValidEntry(copy);
  EXPECT_EQ(entry.flags, kPictDirectTools | kImageOwned) << "borrowed no more";
  const UHandle copyHandle = IHandleWord(&entry, 0);
  EXPECT_NE(copyHandle, h);
  EXPECT_TRUE(DSIsHandle(copyHandle));
  EXPECT_EQ(HandleBytes(entry.words[1]), HandleBytes(IValidEntry(picture)->words[1]));
  // A picture from outside owns nothing: the copy's records name the same
  // images, and releasing either picture releases none of them.
  EXPECT_EQ(ImageID(platform::LoadBig32(*copyHandle + 10)), held);
  EXPECT_EQ(ImageID(platform::LoadBig32(*copyHandle + 52)), free);
  EXPECT_EQ(IRelease(copy), kErrNone);
  EXPECT_NE(IEntryOf(held), nullptr);
  EXPECT_EQ(IRelease(picture), kErrNone);
  EXPECT_NE(IEntryOf(held), nullptr);
  EXPECT_EQ(IRelease(held), kErrNone);
  EXPECT_EQ(IRelease(free), kErrNone);
  (void)DSDisposeHandle(h);
}

// A text a picture from outside names is not the picture's: copying and
// releasing both pictures leaves it to its owner.
TEST_F(ImageTest, APictureFromOutsideNamingATextIsCopiedWithoutIt) {
  UHandle text = DSNewHClr(sizeof(TextRecHeader));
  Bytes records(14, 0);
  const int32 length = 10;
  std::memcpy(records.data(), &length, 4);
  platform::StoreBig16(&records[4], kOpTDraw);
  platform::StoreBig32(&records[6], 4);
  platform::StoreBig32(&records[10], uInt32(reinterpret_cast<uintptr_t>(text)));
  UHandle h = nullptr;
  ASSERT_EQ(AZNewHandleFromPtr(records.data(), &h, int32(records.size())), kErrNone);
  ImageID picture = 0;
  const Rect rect{0, 0, 9, 9};
  ASSERT_EQ(ICreatePict(0, &rect, 8, h, kImageAZPict, &picture), kErrNone);
  ImageID copy = 0;
  ASSERT_EQ(IDuplicateImage(picture, &copy), kErrNone);
  EXPECT_EQ(IRelease(copy), kErrNone);
  EXPECT_EQ(IRelease(picture), kErrNone);
  EXPECT_TRUE(DSIsHandle(text)) << "the text stays its owner's";
  (void)DSDisposeHandle(text);
}

TEST_F(ImageTest, CopiesOfPixmaps) {
  // A pixmap of stored data: the copy holds copies of the data and colour
  // table, and makes its bitmap from them when drawn.
  UHandle record = AZNewHClr(sizeof(PixmapRecord));
  PixmapRecord *pixmap = reinterpret_cast<PixmapRecord *>(*record);
  Bytes data(14 + 16);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uInt8(i + 1);
  ASSERT_EQ(AZNewHandleFromPtr(data.data(), &pixmap->data, int32(data.size())), kErrNone);
  pixmap->colorTable = reinterpret_cast<ColorSpec *>(AZNewPtr(2 * sizeof(ColorSpec)));
  pixmap->colorTable[0] = ColorSpec{0, 0xFFFF, 0, 0};
  pixmap->colorTable[1] = ColorSpec{1, 0, 0xFFFF, 0};
  pixmap->colorCount = 2;
  pixmap->bounds = Rect{0, 0, 4, 8};
  pixmap->depth = 4;
  const ImageID stored = FillImageSlot(kPixmapImage, kImageOwned, reinterpret_cast<uintptr_t>(record),
                                       platform::CreateBitmap(8, 4, 1, 4, nullptr));
  const ImageID copy = Copy(stored);
  const ImageEntry entry = *IValidEntry(copy);
  EXPECT_EQ(entry.words[1], 0u);
  const PixmapRecord *made = IPixmapOf(&entry);
  EXPECT_NE(made->data, pixmap->data);
  EXPECT_EQ(HandleBytes(reinterpret_cast<uintptr_t>(made->data)), data);
  EXPECT_EQ(made->colorCount, 2);
  ASSERT_NE(made->colorTable, nullptr);
  EXPECT_EQ(made->colorTable[1].green, 0xFFFF);
  EXPECT_TRUE(Same(made->bounds, pixmap->bounds));
  EXPECT_EQ(made->depth, 4);
  EXPECT_EQ(IRelease(copy), kErrNone);
  EXPECT_EQ(IRelease(stored), kErrNone);

  // A pixmap of its own bitmap is copied by drawing it into a new one.
  ImageID drawn = 0;
  const Rect bounds{5, 6, 15, 26};
  ASSERT_EQ(ICreatePixmap(0, &bounds, 32, &drawn, 0), kErrNone);
  MakePort(Rect{100, 100, 140, 140});
  const ImageID drawnCopy = Copy(drawn);
  EXPECT_EQ(IGetType(drawnCopy), kPixmapImage);
  EXPECT_TRUE(Same(IPixmapOf(IValidEntry(drawnCopy))->bounds, bounds));
  EXPECT_EQ(IGetDepth(drawnCopy), 32);
  EXPECT_NE(IValidEntry(drawnCopy)->words[1], 0u);
  EXPECT_EQ(IRelease(drawnCopy), kErrNone);
  EXPECT_EQ(IRelease(drawn), kErrNone);
}

// A pixmap of its own bitmap copied by drawing it: the copy shows the same
// pixels at the same bounds.
TEST_F(ImageTest, APixmapCopiedByDrawingHasTheSamePixels) {
  const Rect bounds{3, 7, 6, 11};  // 4 x 3, away from the origin
  std::vector<uInt8> rows;
  for (uInt8 i = 0; i < 12; ++i)
    rows.insert(rows.end(), {0, uInt8(20 * i), uInt8(255 - 20 * i), uInt8(i % 2 ? 255 : 0)});
  const ImageID source = PixmapOf(bounds, 32, rows, 16);
  MakePort(Rect{100, 100, 140, 140});
  const ImageID copy = Copy(source);
  EXPECT_EQ(HostRows(copy, 32, bounds), rows);
  EXPECT_EQ(IRelease(copy), kErrNone);
  EXPECT_EQ(IRelease(source), kErrNone);
}

TEST_F(ImageTest, KindsThatAreNotCopied) {
  UHandle print = AZNewHClr(sizeof(PrintRecord));
  ImageID printer = 0;
  ASSERT_EQ(ICreatePrinterImage(0, 8, nullptr, &printer, print), kErrNone);
  const ImageID kImages[] = {FillImageSlot(kWindowImage, 0, 0), printer, FillImageSlot(kCursorImage, 0, 0),
                             FillImageSlot(kDIBImage, 0, 0), FillImageSlot(kPNGImage, 0, 0)};
  for (ImageID image : kImages) {
    ImageID copy = 5;
    const std::string output = CaptureDebugOutput([&] { EXPECT_EQ(IDuplicateImage(image, &copy), kErrArg); });
    EXPECT_EQ(copy, 0);
    EXPECT_NE(output.find(" can't duplicate this image type"), std::string::npos) << output;
  }
  for (ImageID image : kImages) EXPECT_EQ(IRelease(image), kErrNone);
  AZDisposeHandle(print);
  ImageID copy = 5;
  EXPECT_EQ(IDuplicateImage(0, &copy), kErrNone);
  EXPECT_EQ(copy, 0);
  EXPECT_EQ(IDuplicateImage(0, nullptr), kErrArg);
}

// A family whose last member cannot be copied: the copy and the members
// made so far are released.
TEST_F(ImageTest, ACopyThatFailsLeavesNothing) {
  IShutdownImages();
  ASSERT_EQ(IInitImages(65530), kErrNone);
  const ImageID one = FillIconSlot(kIconImage, Bytes(128)), four = FillIconSlot(kIcl4Image, Bytes(512));
  const ImageID eight = FillIconSlot(kIcl8Image, Bytes(1024));
  const ImageID family = FillFamilySlot(one, four, eight, 0);
  for (ImageID i = 5; i <= 65527; ++i) ASSERT_EQ(FillImageSlot(kPICTImage, 0, 0), i);
  // Three entries are left: the copy and two of its three members.
  ImageID copy = 5;
  CaptureDebugOutput([&] { EXPECT_EQ(IDuplicateImage(family, &copy), kErrMemFull); });
  EXPECT_EQ(copy, 0);
  for (ImageID i = 65528; i <= 65530; ++i) EXPECT_EQ(IEntryOf(i), nullptr) << i;
  EXPECT_EQ(IRelease(family), kErrNone);

  // A picture owning three images with room for itself and one of them:
  // the image copied is released again.
  Bytes records(4);
  std::vector<ImageID> owned;
  for (int32 i = 0; i < 3; ++i) {
    const ImageID held = FillIconSlot(kIconImage, Bytes(128, uInt8(i)));
    owned.push_back(held);
    IValidEntry(held)->flags |= kImageInPicture;
    const size_t at = records.size();
    records.resize(at + 42, 0);
    platform::StoreBig16(&records[at], kOpIDraw);
    platform::StoreBig32(&records[at + 2], 36);
    platform::StoreBig32(&records[at + 6], uInt32(held));
  }
  const int32 length = int32(records.size() - 4);
  std::memcpy(records.data(), &length, 4);
  UHandle h = nullptr;
  ASSERT_EQ(AZNewHandleFromPtr(records.data(), &h, int32(records.size())), kErrNone);
  ImageID picture = 0;
  const Rect rect{0, 0, 9, 9};
  ASSERT_EQ(ICreatePict(0, &rect, 8, h, kImageAZPict, &picture), kErrNone);
  ASSERT_TRUE(PictOwnedStart(IValidEntry(picture)));
  for (ImageID held : owned) ASSERT_TRUE(PictOwnAdd(IValidEntry(picture), kPictOwnedImage, uInt32(held)));
  std::vector<ImageID> fillers;
  CaptureDebugOutput([&] {
    while (const ImageID filler = FillImageSlot(kPICTImage, 0, 0)) fillers.push_back(filler);
  });
  ASSERT_GE(fillers.size(), 2u);
  EXPECT_EQ(IRelease(fillers[0]), kErrNone);
  EXPECT_EQ(IRelease(fillers[1]), kErrNone);
  CaptureDebugOutput([&] { EXPECT_EQ(IDuplicateImage(picture, &copy), kErrMemFull); });
  EXPECT_EQ(copy, 0);
  EXPECT_EQ(IEntryOf(fillers[0]), nullptr);
  EXPECT_EQ(IEntryOf(fillers[1]), nullptr);
  EXPECT_EQ(IRelease(picture), kErrNone);  // with its three images
}

}  // namespace
