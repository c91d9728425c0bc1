// Constructors of images: what each entry holds, the sizes kept in signed
// bytes of sub-images, the bounds of metafiles, the trimmed length and
// tool count of given pictures, and the errors of each constructor, with
// *out 0 whenever the result is not 0.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "draw/pictures/picture_records.h"
#include "editor/printer_port_record.h"
#include "tests/draw/image_fixture.h"
#include "tests/support/debug_capture.h"

namespace {
using image_fixture::ImageTest;
using image_fixture::Same;

// Calls the image constructors and reads the table entry behind the id they return: its kind,
// flags, words and the records they lead to. Refused calls start with a nonzero id, so the 0 found
// afterwards must have been written by the constructor. Ownership is checked through release: what
// an image took over goes with it, while handles and bitmaps it did not take are freed by the
// test. Some tests change shared state, namely gPort.printing and the size of the image table.
// PictureHandle supplies picture bytes whose records and length word may disagree.
int32 Proc(int32, int32 *, ProcImageParams *) { return 0; }

// A picture handle of the zone holding the records (opcode, data size,
// data bytes) after a length word, which says `claimed` bytes (-1: the
// records' length).
struct RecordSpec {
  uInt16 opcode;
  int32 size;
};
// Returns a handle the caller owns until an image takes it. az picks the zone, and ICreatePict has
// to be told the same through kImageAZPict.
UHandle PictureHandle(bool az, const std::vector<RecordSpec> &records, int32 claimed = -1) {
  std::vector<uInt8> bytes(4);
  for (const RecordSpec &r : records) {
    const size_t at = bytes.size();
    // A negative size adds only the six header bytes, while the header still states the negative
    // number.
    bytes.resize(at + 6 + size_t(r.size > 0 ? r.size : 0));
    platform::StoreBig16(&bytes[at], r.opcode);
    platform::StoreBig32(&bytes[at + 2], uInt32(r.size));
  }
  const int32 length = claimed >= 0 ? claimed : int32(bytes.size() - 4);
  // The length word is in machine order, unlike the opcode and size of each record, which are
  // stored big-endian.
  std::memcpy(bytes.data(), &length, 4);
  UHandle h = nullptr;
  EXPECT_EQ(az ? AZNewHandleFromPtr(bytes.data(), &h, int32(bytes.size()))
               : DSNewHandleFromPtr(bytes.data(), &h, int32(bytes.size())),
            kErrNone);
  return h;
}

int32 LengthWord(UHandle h) {
  int32 length = 0;
  std::memcpy(&length, *h, 4);
  return length;
}

TEST_F(ImageTest, PixmapsOfAGivenDepthOrThePortsDepth) {
  // 32 by 32 pixels, placed off the origin so that bounds moved to (0, 0) would be noticed.
  const Rect rect{10, 20, 42, 52};
  for (int32 depth : {1, 4, 8, 16, 24, 32, 0}) {
    SCOPED_TRACE(depth);
    ImageID image = 0;
    ASSERT_EQ(ICreatePixmap(0, &rect, depth, &image, 0x100), kErrNone);
    const ImageEntry *entry = IValidEntry(image);
    EXPECT_EQ(entry->kind, kPixmapImage);
    // The caller's flag is kept and the owned flag added to it.
    EXPECT_EQ(entry->flags, 0x100 | kImageOwned);
    const PixmapRecord *record = IPixmapOf(entry);
    // The record points at no pixels of its own; the bitmap is the one in words[1].
    EXPECT_EQ(record->data, nullptr);
    EXPECT_TRUE(Same(record->bounds, rect));
    platform::BITMAP info{};
    ASSERT_EQ(platform::GetObject(platform::HBITMAP(entry->words[1]), sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 32);
    EXPECT_EQ(info.bmHeight, 32);
    // Depth 0: a bitmap like the port's context makes, whose depth the
    // record takes.
    EXPECT_EQ(record->depth, depth ? depth : info.bmBitsPixel);
    EXPECT_EQ(IGetDepth(image), record->depth);
    EXPECT_EQ(IRelease(image), kErrNone);
  }
  ImageID image = 5;
  EXPECT_EQ(ICreatePixmap(0, &rect, 7, &image, 0), kErrNoImageRecord) << "no bitmap of 7 bits";
  EXPECT_EQ(image, 0);
  // Height 0 with width 4: one empty side is enough for a refusal.
  const Rect empty{0, 0, 0, 4};
  image = 5;
  EXPECT_EQ(ICreatePixmap(0, &empty, 8, &image, 0), kErrNoImageRecord);
  EXPECT_EQ(image, 0);
  EXPECT_EQ(ICreatePixmap(0, &rect, 8, nullptr, 0), kErrArg);
}

TEST_F(ImageTest, APixmapAroundABitmapOwnsIt) {
  // CreateBitmap takes width before height, so 12 by 7 reads back as bottom 7 and right 12.
  const platform::HBITMAP bitmap = platform::CreateBitmap(12, 7, 1, 24, nullptr);
  ImageID image = 0;
  ASSERT_EQ(IPixmapFromBitmap(bitmap, &image), kErrNone);
  Rect bounds{};
  EXPECT_EQ(IGetRect(image, &bounds), 1);
  EXPECT_TRUE(Same(bounds, Rect{0, 0, 7, 12}));
  EXPECT_EQ(IGetDepth(image), 24);
  EXPECT_EQ(IValidEntry(image)->flags, kImageOwned);
  EXPECT_EQ(IRelease(image), kErrNone);  // the bitmap goes with it (the fixture counts)
  image = 3;
  // A number that is no bitmap handle is refused with an error.
  EXPECT_EQ(IPixmapFromBitmap(0x1234, &image), kErrNoImageRecord);
  EXPECT_EQ(image, 0);
}

// Width and height are kept in signed bytes: 128 reads back as -128.
TEST_F(ImageTest, SubImagesPackTheirParentAndRect) {
  const ImageID parent = FillImageSlot(kPICTImage, 0, 0);
  // Only width and height are narrowed to a byte; a left of 300 survives. In the third case 128
  // turns into -128, giving bottom 0 - 128 = -128 and right 10 - 128 = -118.
  const struct {
    Rect rect;
    Rect read;
  } kCases[] = {
      {{5, -3, 25, 97}, {5, -3, 25, 97}},
      {{0, 0, 127, 127}, {0, 0, 127, 127}},
      {{0, 10, 128, 138}, {0, 10, -128, -118}},
      {{-40, 300, -30, 301}, {-40, 300, -30, 301}},
  };
  for (const auto &c : kCases) {
    ImageID sub = 0;
    // The id is passed with a bit set above its low 16, and the low half of words[0] must still be
    // the plain parent id.
    ASSERT_EQ(ICreateSubImage(parent | 0x20000, &c.rect, &sub), kErrNone);
    // The entry is not marked as owning anything, and the parent is released on its own at the
    // end.
    EXPECT_EQ(IValidEntry(sub)->flags, 0);
    EXPECT_EQ(IValidEntry(sub)->words[0] & 0xFFFF, uintptr_t(parent));
    Rect read{};
    EXPECT_EQ(IGetRect(sub, &read), 1);
    EXPECT_TRUE(Same(read, c.read)) << read.top << " " << read.left << " " << read.bottom << " " << read.right;
    EXPECT_EQ(IRelease(sub), kErrNone);
  }
  EXPECT_EQ(IRelease(parent), kErrNone);
}

TEST_F(ImageTest, MetafileImagesTakeTheirBoundsAtTheOrigin) {
  const Rect rect{10, 10, 20, 30};
  ImageID image = 0;
  ASSERT_EQ(ICreatePCMetaFile(0, 8, 0, &image, &rect), kErrNone);
  Rect bounds{};
  EXPECT_EQ(IGetRect(image, &bounds), 1);
  // Height 20 - 10 = 10 and width 30 - 10 = 20, each plus one.
  EXPECT_TRUE(Same(bounds, Rect{0, 0, 11, 21})) << "one pixel more at the bottom and right";
  EXPECT_EQ(IGetDepth(image), 8);
  EXPECT_EQ(IValidEntry(image)->words[0], 0u) << "to be recorded";
  EXPECT_EQ(IValidEntry(image)->flags, kImageOwned);
  EXPECT_EQ(IRelease(image), kErrNone);

  // From a metafile: its header's bounds (left 5, top 6, right 24, bottom
  // 15), moved to the origin; depth 0 is the window's.
  ASSERT_EQ(ICreatePCMetaFile(0, 0, image_fixture::MakeMetafile(5, 6, 24, 15), &image, nullptr), kErrNone);
  EXPECT_EQ(IGetRect(image, &bounds), 1);
  // The header's bounds get no extra pixel, unlike a given rect: 15 - 6 = 9 and 24 - 5 = 19.
  EXPECT_TRUE(Same(bounds, Rect{0, 0, 9, 19}));
  EXPECT_EQ(IGetDepth(image), WGetDepth(0));
  EXPECT_EQ(IRelease(image), kErrNone);  // the metafile goes with it

  const uintptr_t metafile = image_fixture::MakeMetafile(0, 0, 3, 3);
  const Rect inverted{5, 5, 3, 3};
  // Exactly one of metafile and rect has to be given. Both or neither is an argument error with a
  // debug message; a rect that turns out inverted fails later, with another error and without that
  // message.
  const struct {
    const char *what;
    uintptr_t metafile;
    const Rect *rect;
    MgErr err;
    bool warned;
  } kRefusals[] = {
      {"both", metafile, &rect, kErrArg, true},
      {"neither", 0, nullptr, kErrArg, true},
      {"an empty result", 0, &inverted, kErrNoImageRecord, false},
  };
  for (const auto &c : kRefusals) {
    image = 9;
    const std::string output =
        CaptureDebugOutput([&] { EXPECT_EQ(ICreatePCMetaFile(0, 8, c.metafile, &image, c.rect), c.err) << c.what; });
    EXPECT_EQ(image, 0) << c.what;
    EXPECT_EQ(output.find("ICreatePCMetaFile arg error") != std::string::npos, c.warned) << c.what;
  }
  // Deleting succeeds only if the refused call left the metafile alone, so it is still the
  // caller's.
  EXPECT_TRUE(platform::DeleteEnhMetaFile(metafile));
}

TEST_F(ImageTest, MetafileOrPixmap) {
  // Not const, because the pixmap branch rewrites the caller's rect. Callers that need the old
  // position have to keep a copy.
  Rect rect{10, 10, 20, 30};
  ImageID image = 0;
  ASSERT_EQ(ICreateMetaOrPixmap(0, 8, &rect, &image, 0), kErrNone);
  EXPECT_EQ(IGetType(image), kEMFImage);
  EXPECT_TRUE(Same(rect, Rect{10, 10, 20, 30})) << "the rect is left as it is";
  EXPECT_EQ(IRelease(image), kErrNone);
  ASSERT_EQ(ICreateMetaOrPixmap(0, 8, &rect, &image, 1), kErrNone);
  EXPECT_EQ(IGetType(image), kPixmapImage);
  EXPECT_TRUE(Same(rect, Rect{0, 0, 10, 20})) << "moved to the origin in place";
  EXPECT_TRUE(Same(IPixmapOf(IValidEntry(image))->bounds, rect));
  EXPECT_EQ(IRelease(image), kErrNone);
}

TEST_F(ImageTest, PortsAndProceduralPictures) {
  const Rect global{50, 60, 90, 120};
  const WindHandle window = WCreate(kWStyleDocument, nullptr, draw_fixture::IgnoreEvents, &global, 0, 1, 0);
  windows_.push_back(window);
  ImageID image = 0;
  ASSERT_EQ(ICreateWindowImage(&image, window), kErrNone);
  EXPECT_EQ(IValidEntry(image)->words[0], uintptr_t(window));
  EXPECT_EQ(IGetDepth(image), WGetDepth(window));
  Rect bounds{};
  EXPECT_EQ(IGetRect(image, &bounds), 1);
  // The bounds are the window's global rect, not one moved to the origin.
  EXPECT_TRUE(Same(bounds, global));
  EXPECT_EQ(IRelease(image), kErrNone);

  UHandle print = AZNewHClr(sizeof(PrintRecord));
  reinterpret_cast<PrintRecord *>(*print)->page = Rect{0, 0, 792, 612};
  // Depth 0 asks for the window's depth, which the port record then holds.
  ASSERT_EQ(ICreatePrinterImage(window, 0, nullptr, &image, print), kErrNone);
  const PrinterPortRecord *port = PrinterPortOf(IHandleWord(IValidEntry(image), 0));
  EXPECT_EQ(port->depth, WGetDepth(window));
  EXPECT_EQ(port->printRecord, print);
  EXPECT_EQ(IGetRect(image, &bounds), 1);
  EXPECT_TRUE(Same(bounds, Rect{0, 0, 792, 612}));
  EXPECT_EQ(IRelease(image), kErrNone);
  // The image kept this very handle but did not free it on release, so it is disposed of here,
  // after the image is gone.
  AZDisposeHandle(print);

  ASSERT_EQ(ICreateProcImage(Proc, 77, &image), kErrNone);
  const ImageEntry entry = *IValidEntry(image);
  EXPECT_EQ(entry.flags, 0);
  EXPECT_EQ(entry.words[0], reinterpret_cast<uintptr_t>(&Proc));
  EXPECT_EQ(entry.words[1], 77u);
  // The two remaining words start at 0.
  EXPECT_EQ(entry.words[2] | entry.words[3], 0u);
  EXPECT_EQ(IRelease(image), kErrNone);
}

TEST_F(ImageTest, PicturesCountToolsAndTrimALengthTheHandleDoesNotHold) {
  const Rect rect{0, 0, 20, 30};
  // The length counts six header bytes plus data per record: 38 + 14 + 12 + 38 = 102 in the first
  // case. Opcodes 30 and 31 count as tools. A claim of 500 is cut to the 38 bytes present. With a
  // claim of 60, the second record's 90 bytes do not fit, so it is not counted and the length
  // stays. A negative size ends the count at once, so the sound record after it is not counted
  // either.
  const struct {
    const char *what;
    bool az;
    std::vector<RecordSpec> records;
    int32 claimed;
    int32 tools, length;
    const char *said;
  } kCases[] = {
      {"tools among others", false, {{30, 32}, {9, 8}, {31, 6}, {30, 32}}, -1, 3, 102, nullptr},
      {"an AZ handle", true, {{31, 10}, {10, 8}}, -1, 1, 30, nullptr},
      {"a length past the handle", false, {{30, 32}}, 500, 1, 38, "handleSize is smaller"},
      {"a record past the length", false, {{30, 32}, {31, 90}}, 60, 1, 60, "pictDataSize<0"},
      {"a negative data size", false, {{31, -2}, {30, 0}}, -1, 0, 12, "pictDataSize<0"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    UHandle h = PictureHandle(c.az, c.records, c.claimed);
    ImageID image = 0;
    const std::string output =
        CaptureDebugOutput([&] { ASSERT_EQ(ICreatePict(0, &rect, 8, h, c.az ? kImageAZPict : 0, &image), kErrNone); });
    const ImageEntry *entry = IValidEntry(image);
    EXPECT_EQ(entry->kind, kPictureImage);
    EXPECT_EQ(entry->flags, kImageOwned) << "kImageAZPict is not kept";
    // The image takes over the caller's handle itself, not a copy, so the caller must not dispose
    // of it after success.
    EXPECT_EQ(IHandleWord(entry, 0), h);
    EXPECT_EQ(IPictInfoOf(entry)->toolCount, c.tools);
    EXPECT_TRUE(Same(IPictInfoOf(entry)->bounds, rect));
    EXPECT_EQ(IPictInfoOf(entry)->depth, 8);
    EXPECT_EQ(LengthWord(h), c.length);
    if (c.said) {
      EXPECT_NE(output.find(c.said), std::string::npos) << output;
    }
    EXPECT_EQ(IRelease(image), kErrNone);  // the handle goes with it, whichever its zone
  }
  // Without a handle: an empty picture of its own.
  ImageID image = 0;
  // Depth 0 with no window falls back to WGetDepth(0), checked below.
  ASSERT_EQ(ICreatePict(0, &rect, 0, nullptr, kImageBorrowed, &image), kErrNone);
  EXPECT_EQ(IValidEntry(image)->flags, kImageBorrowed | kImageOwned);
  EXPECT_EQ(LengthWord(IHandleWord(IValidEntry(image), 0)), 0);
  EXPECT_EQ(IGetDepth(image), WGetDepth(0));
  // Borrowed means the handle stays the caller's: the empty one made here
  // is given back by hand.
  const UHandle made = IHandleWord(IValidEntry(image), 0);
  EXPECT_EQ(IRelease(image), kErrNone);
  AZDisposeHandle(made);
  // A handle of the other zone, or too short for its length word.
  UHandle ds = PictureHandle(false, {});
  image = 4;
  // The handle is a sound empty picture; only the zone flag does not match it. The refusal leaves
  // it with the caller, who disposes of it below.
  EXPECT_EQ(ICreatePict(0, &rect, 8, ds, kImageAZPict, &image), kErrArg);
  EXPECT_EQ(image, 0);
  // Two bytes cannot hold the four-byte length word.
  UHandle tiny = DSNewHandle(2);
  EXPECT_EQ(ICreatePict(0, &rect, 8, tiny, 0, &image), kErrArg);
  (void)DSDisposeHandle(ds);
  (void)DSDisposeHandle(tiny);
}

TEST_F(ImageTest, APrintingPortMarksThePicturesMadeOnIt) {
  gPort.printing = 1;
  ImageID image = 0;
  const Rect rect{0, 0, 5, 5};
  ASSERT_EQ(ICreatePict(0, &rect, 8, nullptr, 0, &image), kErrNone);
  // Switched off before the checks, since the flag is global and only the creation should see it.
  gPort.printing = 0;
  EXPECT_EQ(IValidEntry(image)->flags, kImageOwned | kImagePrinted);
  EXPECT_EQ(IRelease(image), kErrNone);
}

// Every constructor on a table that cannot grow: its error, *out 0 and
// nothing left behind.
TEST_F(ImageTest, AFullTable) {
  // The table is shut down first so that it can be started again with 65530 entries. Filling them
  // must hand out ids 1 to 65530 in order, which leaves no free slot.
  IShutdownImages();
  ASSERT_EQ(IInitImages(65530), kErrNone);
  for (int32 i = 1; i <= 65530; ++i) ASSERT_EQ(FillImageSlot(kPICTImage, 0, 0), i);
  const Rect rect{0, 0, 8, 8};
  UHandle print = AZNewHClr(sizeof(PrintRecord));
  const platform::HBITMAP bitmap = platform::CreateBitmap(4, 4, 1, 32, nullptr);
  // The pixmap constructor reports a full table with the same error as a bitmap it cannot make,
  // where the others say kErrMemFull.
  const struct {
    const char *what;
    std::function<MgErr(ImageID *)> make;
    MgErr err;
  } kCases[] = {
      {"pixmap", [&](ImageID *out) { return ICreatePixmap(0, &rect, 8, out, 0); }, kErrNoImageRecord},
      {"sub-image", [&](ImageID *out) { return ICreateSubImage(1, &rect, out); }, kErrMemFull},
      {"picture", [&](ImageID *out) { return ICreatePict(0, &rect, 8, nullptr, 0, out); }, kErrMemFull},
      {"metafile", [&](ImageID *out) { return ICreatePCMetaFile(0, 8, 0, out, &rect); }, kErrMemFull},
      {"printer", [&](ImageID *out) { return ICreatePrinterImage(0, 8, nullptr, out, print); }, kErrMemFull},
      {"window", [&](ImageID *out) { return ICreateWindowImage(out, 0); }, kErrMemFull},
      {"procedure", [&](ImageID *out) { return ICreateProcImage(Proc, 0, out); }, kErrMemFull},
      {"around a bitmap", [&](ImageID *out) { return IPixmapFromBitmap(bitmap, out); }, kErrMemFull},
  };
  CaptureDebugOutput([&] {
    for (const auto &c : kCases) {
      ImageID out = 7;
      EXPECT_EQ(c.make(&out), c.err) << c.what;
      EXPECT_EQ(out, 0) << c.what;
    }
  });
  // The failed wrap must not have taken the bitmap; if it had deleted it, this call would fail.
  EXPECT_TRUE(platform::DeleteObject(bitmap));
  AZDisposeHandle(print);
}

// A pixmap resized for a window port: a bitmap of the port's kind of the
// new rect, keeping the pixels the old and new rects share when asked.
TEST_F(ImageTest, ResizedPixmapsKeepTheSharedPixels) {
  const Rect old{0, 0, 4, 4};
  std::vector<uInt8> rows(64);
  // Bytes 1 to 3 of each pixel get values from 101 to 163, different from one another and from the
  // 0 expected where nothing was kept. Byte 0 is 0.
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = uInt8(i % 4 ? 100 + i : 0);
  const ImageID image = PixmapOf(old, 32, rows, 16);
  const WindHandle window = MakePort(Rect{100, 100, 140, 140});
  // Four rows by six columns, overlapping the old rect only in part, so kept and cleared pixels
  // both occur.
  const Rect grown{2, 1, 6, 7};  // shares rows 2..3, columns 1..3
  ASSERT_EQ(IResizePixmap(image, window, &grown, 0, 1), kErrNone);
  EXPECT_TRUE(Same(IPixmapOf(IValidEntry(image))->bounds, grown));
  EXPECT_EQ(IGetDepth(image), 32);
  const std::vector<uInt8> read = HostRows(image, 32, grown);
  for (int32 y = 0; y < 4; ++y)
    for (int32 x = 0; x < 6; ++x) {
      // Back to the coordinates both rects share: the first pixel read, y 0 and x 0, is row 2,
      // column 1, found at 2 * 16 + 1 * 4 = 36 in the old rows.
      const int32 v = grown.top + y, h = grown.left + x;
      const bool shared = v < 4 && h < 4;
      // Starts at 1 because the unused first byte of a 32-bit pixel is not compared.
      for (int32 b = 1; b < 4; ++b)
        EXPECT_EQ(read[size_t(y * 24 + x * 4 + b)], shared ? rows[size_t(v * 16 + h * 4 + b)] : 0) << v << ", " << h;
    }
  // Without keep the pixels start afresh; the same rect and depth change
  // nothing.
  const platform::HBITMAP before = platform::HBITMAP(IValidEntry(image)->words[1]);
  // The bitmap stays the very same one even though keep is 0, so pixels are not cleared when there
  // is nothing to resize.
  ASSERT_EQ(IResizePixmap(image, window, &grown, -1, 0), kErrNone);
  EXPECT_EQ(IValidEntry(image)->words[1], before);
  ASSERT_EQ(IResizePixmap(image, window, &old, 0, 0), kErrNone);
  EXPECT_EQ(HostRows(image, 32, old), std::vector<uInt8>(64, 0));
  // A pixmap without a window and an image that is no pixmap give different errors.
  EXPECT_EQ(IResizePixmap(image, 0, &old, 0, 1), kErrNoWindow);
  const ImageID other = FillImageSlot(kPICTImage, 0, 0);
  EXPECT_EQ(IResizePixmap(other, window, &old, 0, 1), kErrArg);
  EXPECT_EQ(IRelease(other), kErrNone);
  EXPECT_EQ(IRelease(image), kErrNone);
}

}  // namespace
