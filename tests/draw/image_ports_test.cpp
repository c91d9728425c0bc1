// Drawing into images: IOpen and IClose nested across window, pixmap,
// picture, metafile and printer ports put every port field back; what is
// drawn lands in the image opened; a metafile port records into a file of
// the temporary folder whose name comes free with the image; misuse is
// told and leaves the port alone; foreign device contexts are pointed at
// and given back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "draw/pictures/picture_records.h"
#include "editor/printer_port_record.h"
#include "tests/draw/image_port_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "tests/support/scratch_home.h"
#include "zr/draw_port.h"
#include "zr/memory.h"
#include "zr/pens.h"
#include "zr/special_folders.h"
#include "zr/window_port.h"

namespace {
using image_port_fixture::ImagePortTest;
using image_port_fixture::Paint;

// Everything of the port that a switch and its undoing may touch.
struct PortState {
  ImageID image;
  WindHandle window;
  int32 originH, originV, depth, bw, recording, printing;
  uintptr_t hdc, ownedDC, windowDC;
  Rect clip;
  WClipState clipState;
  Point windowOrigin;
  DrawFuncTable *table;
};
PortState ReadPort() {
  PortState s{};
  IGetPort(&s.image, &s.window);
  s.originH = gPort.originH, s.originV = gPort.originV, s.depth = gPort.depth, s.bw = gPort.bw;
  s.recording = gPort.recording, s.printing = gPort.printing;
  s.hdc = gPort.hdc, s.ownedDC = gPort.ownedDC, s.windowDC = gPort.windowDC;
  s.clip = gPort.clipRect;
  WGetClipState(&s.clipState);
  if (s.window) WGetContentRectOrigin(s.window, &s.windowOrigin);
  s.table = DCurrentDrawFuncTable();
  return s;
}
std::string Differences(const PortState &a, const PortState &b) {
  std::string d;
  auto field = [&d](const char *name, long x, long y) {
    if (x != y) d += std::string(name) + " " + std::to_string(x) + " != " + std::to_string(y) + "; ";
  };
  field("image", a.image, b.image), field("window", long(a.window), long(b.window));
  field("originH", a.originH, b.originH), field("originV", a.originV, b.originV);
  field("depth", a.depth, b.depth), field("bw", a.bw, b.bw), field("recording", a.recording, b.recording);
  field("printing", a.printing, b.printing), field("hdc", long(a.hdc), long(b.hdc));
  field("ownedDC", long(a.ownedDC), long(b.ownedDC)), field("windowDC", long(a.windowDC), long(b.windowDC));
  field("clip", PackedPoint(Point{a.clip.top, a.clip.left}), PackedPoint(Point{b.clip.top, b.clip.left}));
  field("clip end", PackedPoint(Point{a.clip.bottom, a.clip.right}), PackedPoint(Point{b.clip.bottom, b.clip.right}));
  field("clip set", a.clipState.set, b.clipState.set);
  field("window origin", PackedPoint(a.windowOrigin), PackedPoint(b.windowOrigin));
  field("table", long(uintptr_t(a.table)), long(uintptr_t(b.table)));
  return d;
}

// A text picture of 32-bit host rows (unused, red, green, blue bytes): '.' white, 'R' red, 'B' blue, '?'
// anything else.
std::vector<std::string> TextPicture(const std::vector<uInt8> &rows, int32 width, int32 height) {
  std::vector<std::string> out;
  for (int32 y = 0; y < height; ++y) {
    std::string line;
    for (int32 x = 0; x < width; ++x) {
      const uInt8 *p = rows.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;  // unused, red, green, blue
      const uInt32 rgb = uInt32(p[1]) << 16 | uInt32(p[2]) << 8 | p[3];
      line += rgb == 0xFFFFFF ? '.' : rgb == 0xFF0000 ? 'R' : rgb == 0x0000FF ? 'B' : '?';
    }
    out.push_back(line);
  }
  return out;
}

TEST_F(ImagePortTest, NestedOpensAcrossEveryKindPutThePortBackExactly) {
  const ImageID pixmap = Pixmap(Rect{10, 20, 18, 28});
  const ImageID picture = Picture();
  const ImageID metafile = Metafile();
  UHandle printRecord = AZNewHClr(sizeof(PrintRecord));
  DSetRect(&reinterpret_cast<PrintRecord *>(*printRecord)->page, 0, 0, 612, 792);
  ImageID printer = 0;
  ASSERT_EQ(ICreatePrinterImage(window_, 8, nullptr, &printer, printRecord), kErrNone);

  const struct {
    ImageID image;
    const char *what;
  } kChain[] = {{pixmap, "pixmap"}, {picture, "picture"}, {metafile, "metafile"}, {printer, "printer"}};
  std::vector<PortState> before;
  std::vector<ImagePortSave> saves(4);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(kChain[i].what);
    before.push_back(ReadPort());
    (void)CaptureDebugOutput([&] { IOpen(kChain[i].image, &saves[i]); });
    const PortState now = ReadPort();
    EXPECT_EQ(now.image, kChain[i].image);
    EXPECT_EQ(now.window, window_);
    EXPECT_EQ(saves[i].image, before.back().image);
    EXPECT_EQ(saves[i].hdc, before.back().hdc);
    EXPECT_EQ(IIsRecording(), kChain[i].image == picture ? 1 : 0);
  }
  // Each kind's own port, seen on the way in.
  for (size_t i = 4; i-- > 0;) {
    SCOPED_TRACE(kChain[i].what);
    (void)CaptureDebugOutput([&] { EXPECT_EQ(IClose(kChain[i].image, &saves[i]), 0); });
    const std::string differences = Differences(ReadPort(), before[i]);
    EXPECT_TRUE(differences.empty()) << differences;
  }
  EXPECT_NE(IValidEntry(metafile)->words[0], 0u) << "the recording became the image's metafile";
  for (ImageID image : {pixmap, picture, metafile, printer}) EXPECT_EQ(IRelease(image), kErrNone);
  AZDisposeHandle(printRecord);
}

TEST_F(ImagePortTest, EachKindOpensItsOwnContext) {
  const Rect bounds{10, 20, 18, 28};
  const ImageID pixmap = Pixmap(bounds), picture = Picture(), metafile = Metafile();
  const PortState window = ReadPort();
  EXPECT_NE(window.hdc, 0u);
  IOpen(pixmap, &save_);
  PortState p = ReadPort();
  EXPECT_NE(p.hdc, 0u);
  EXPECT_EQ(p.ownedDC, p.hdc) << "a memory context of the port's own";
  EXPECT_EQ(p.windowDC, 0u);
  EXPECT_EQ(p.depth, 32);
  EXPECT_EQ(p.originH, 20) << "engine coordinates land in the pixmap";
  EXPECT_EQ(p.originV, 10);
  EXPECT_TRUE(DEqualRect(&p.clip, &bounds));
  (void)IClose(pixmap, &save_);

  IOpen(picture, &save_);
  p = ReadPort();
  EXPECT_EQ(p.hdc, 0u);
  EXPECT_EQ(p.recording, 1);
  (void)IClose(picture, &save_);

  IOpen(metafile, &save_);
  p = ReadPort();
  EXPECT_NE(p.hdc, 0u);
  EXPECT_EQ(p.ownedDC, 0u) << "the recording context is closed by IClose, never deleted";
  EXPECT_EQ(p.recording, 0);
  (void)IClose(metafile, &save_);
  for (ImageID image : {pixmap, picture, metafile}) EXPECT_EQ(IRelease(image), kErrNone);
}

// Drawing goes to the image opened, and to the outer pixmap again once an
// inner one is closed (the outer's context is lent back to it).
TEST_F(ImagePortTest, DrawingLandsInTheImageOpened) {
  const Rect outerBounds{10, 20, 14, 28}, innerBounds{0, 0, 3, 3};
  const ImageID outer = Pixmap(outerBounds), inner = Pixmap(innerBounds);
  ImagePortSave outerSave{}, innerSave{};
  IOpen(outer, &outerSave);
  Paint(Rect{10, 20, 11, 28}, 0xFF0000);
  IOpen(inner, &innerSave);
  Paint(Rect{1, 1, 2, 3}, 0x0000FF);
  (void)IClose(inner, &innerSave);
  Paint(Rect{12, 22, 14, 24}, 0xFF0000);
  (void)IClose(outer, &outerSave);

  const std::vector<std::string> outerPicture = {
      "RRRRRRRR",
      "........",
      "..RR....",
      "..RR....",
  };
  const std::vector<std::string> innerPicture = {
      "...",
      ".BB",
      "...",
  };
  EXPECT_EQ(TextPicture(HostRows(outer, 32, outerBounds), 8, 4), outerPicture);
  EXPECT_EQ(TextPicture(HostRows(inner, 32, innerBounds), 3, 3), innerPicture);
  EXPECT_EQ(IRelease(outer), kErrNone);
  EXPECT_EQ(IRelease(inner), kErrNone);
}

// A metafile port records into "zr.emf" of the temporary folder, the next
// one (while the first is held) into "zr0.emf"; the names come free when
// the images are released.
TEST_F(ImagePortTest, MetafilePortsRecordIntoTheTemporaryFolder) {
  const ImageID first = Metafile(), second = Metafile();
  ImagePortSave firstSave{}, secondSave{};
  IOpen(first, &firstSave);
  EXPECT_TRUE(InTemp("zr.emf"));
  Paint(Rect{1, 1, 5, 7}, 0xFF0000);
  IOpen(second, &secondSave);
  EXPECT_TRUE(InTemp("zr0.emf"));
  (void)IClose(second, &secondSave);
  (void)IClose(first, &firstSave);

  const ImageEntry entry = *IValidEntry(first);
  ASSERT_NE(entry.words[0], 0u);
  platform::ENHMETAHEADER header{};
  ASSERT_NE(platform::GetEnhMetaFileHeader(platform::HENHMETAFILE(entry.words[0]), sizeof header, &header), 0u);
  const Rect bounds = IPictInfoOf(&entry)->bounds;
  EXPECT_EQ(bounds.left, header.rclBounds.left);
  EXPECT_EQ(bounds.top, header.rclBounds.top);
  EXPECT_EQ(bounds.right, header.rclBounds.right);
  EXPECT_EQ(bounds.bottom, header.rclBounds.bottom);
  EXPECT_GT(header.nRecords, 2u) << "the rectangle was recorded";

  EXPECT_EQ(IRelease(first), kErrNone);
  EXPECT_FALSE(InTemp("zr.emf"));
  EXPECT_TRUE(InTemp("zr0.emf"));
  EXPECT_EQ(IRelease(second), kErrNone);
  EXPECT_FALSE(InTemp("zr0.emf"));
  // Recorded again, the image gives up its old metafile.
  const ImageID again = Metafile();
  for (int round = 0; round < 2; ++round) {
    IOpen(again, &save_);
    EXPECT_TRUE(InTemp(round == 0 ? "zr.emf" : "zr0.emf"));
    (void)IClose(again, &save_);
  }
  EXPECT_FALSE(InTemp("zr.emf")) << "the first recording went with its metafile";
  EXPECT_EQ(IRelease(again), kErrNone);
}

// Opening a picture empties it: its records go, and what it owns with them
// (a picture from outside owns nothing its records name); the tool index the recorder kept becomes the
// picture's tool count when it is closed.
TEST_F(ImagePortTest, PicturePortsStartEmptyAndEndWithTheirToolCount) {
  const ImageID held = PixmapOf(Rect{0, 0, 2, 2}, 32, {}, 0);
  IValidEntry(held)->flags |= kImageInPicture;
  std::vector<uInt8> bytes = {14, 0, 0, 0, 0, 20, 0, 0, 0, 8};  // length 14; an IDraw record of 8 bytes
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uInt8(uInt32(held) >> shift));
  bytes.insert(bytes.end(), 4, 0);
  UHandle handle = DSNewHandle(int32(bytes.size()));
  std::memcpy(*handle, bytes.data(), bytes.size());
  const ImageID picture = Picture(handle);

  IOpen(picture, &save_);
  const ImageEntry *entry = IValidEntry(picture);
  const UHandle records = IHandleWord(entry, 0);
  // Emptied, it holds only the clip to its frame that the port recorded as
  // it opened: a WSetClip record of 6 + 8 bytes.
  EXPECT_EQ(IAnyZoneSize(records), 4 + 14);
  EXPECT_EQ(*reinterpret_cast<int32 *>(*records), 14);
  EXPECT_EQ(platform::LoadBig16(*records + 4), kOpSetClip);
  EXPECT_NE(IEntryOf(held), nullptr) << "an image the picture does not own stays";
  EXPECT_EQ(IRelease(held), kErrNone);
  const int32 index[] = {2, kOpNewPen, 4, kOpNewFont, 20};
  UHandle toolIndex = nullptr;
  ASSERT_EQ(AZNewHandleFromPtr(index, &toolIndex, sizeof index), kErrNone);
  IPictInfoOf(entry)->toolCount = int32(uintptr_t(toolIndex));
  (void)IClose(picture, &save_);
  EXPECT_EQ(IPictInfoOf(IValidEntry(picture))->toolCount, 2);

  // Opened again, the count starts over.
  IOpen(picture, &save_);
  EXPECT_EQ(IPictInfoOf(IValidEntry(picture))->toolCount, 0);
  (void)IClose(picture, &save_);
  EXPECT_EQ(IRelease(picture), kErrNone);
}

// A printer page starts with its spool file emptied and draws through the
// PostScript table; a printing window's page prints.
TEST_F(ImagePortTest, PrinterPagesStartWithAnEmptySpoolFile) {
  Path path = FEmptyPath(nullptr);
  ASSERT_EQ(FNativeTextToPath((scratch_ + "/page.ps").c_str(), &path), kErrNone);
  File spool = nullptr;
  ASSERT_EQ(FCreateAlways(&spool, path, 0600, kAccessReadWrite, kDenyNone, nullptr), kErrNone);
  int32 written = 0;
  ASSERT_EQ(FMWrite(spool, 5, &written, "stale"), kErrNone);
  UHandle printRecord = AZNewHClr(sizeof(PrintRecord));
  DSetRect(&reinterpret_cast<PrintRecord *>(*printRecord)->page, 0, 0, 612, 792);
  ImageID printer = 0;
  ASSERT_EQ(ICreatePrinterImage(window_, 8, spool, &printer, printRecord), kErrNone);

  const DrawFuncTable *screen = DCurrentDrawFuncTable();
  IOpen(printer, &save_);
  int32 size = -1;
  EXPECT_EQ(FGetEOF(spool, &size), kErrNone);
  EXPECT_EQ(size, 0);
  EXPECT_NE(DCurrentDrawFuncTable(), screen);
  EXPECT_EQ(DGetDepth(), 8);
  EXPECT_EQ(gPort.printing, 0) << "a document window does not print";
  (void)IClose(printer, &save_);
  EXPECT_EQ(DCurrentDrawFuncTable(), screen);

  EXPECT_EQ(IRelease(printer), kErrNone);
  AZDisposeHandle(printRecord);
  EXPECT_EQ(FMClose(spool), kErrNone);
  FDestroyPath(&path);
}

// Misuse is told and changes nothing of the caller's port.
TEST_F(ImagePortTest, MisuseIsToldAndLeavesThePort) {
  const ImageID cursor = FillImageSlot(kCursorImage, 0, 0);
  const ImageID picture = Picture(), other = Picture();
  const PortState window = ReadPort();

  ImagePortSave out{};
  std::string log = CaptureDebugOutput([&] { IOpen(cursor, &out); });
  EXPECT_NE(log.find("Can't open this kind of image."), std::string::npos) << log;
  EXPECT_EQ(out.image, window.image) << "the saved fields are written";
  EXPECT_EQ(out.hdc, window.hdc);
  std::string differences = Differences(ReadPort(), window);
  EXPECT_TRUE(differences.empty()) << differences;

  IOpen(picture, &save_);
  const PortState recording = ReadPort();
  log = CaptureDebugOutput([&] { IOpen(other, &out); });
  EXPECT_NE(log.find("can't start pict while recording one"), std::string::npos) << log;
  differences = Differences(ReadPort(), recording);
  EXPECT_TRUE(differences.empty()) << differences;
  (void)IClose(picture, &save_);

  EXPECT_EQ(IClose(0, &save_), 0);
  log = CaptureDebugOutput([&] { IClose(cursor, &out); });
  EXPECT_NE(log.find("Can't close this kind of image."), std::string::npos) << log;
  WSetPort(window_);  // the failed close left no port

  const struct {
    ImageID image;
    WindHandle window;
    const char *told;
  } kSwitches[] = {
      {picture, 0, "image but no window"},
      {0, window_, "NULL image in ISetGPort"},
      {cursor, window_, "ISetGPort: unrecognized imageType 11"},
  };
  for (const auto &c : kSwitches) {
    SCOPED_TRACE(c.told);
    log = CaptureDebugOutput([&] { ISetGPort(c.image, c.window); });
    EXPECT_NE(log.find(c.told), std::string::npos) << log;
  }
  ISetGPort(0, 0);
  log = CaptureDebugOutput([&] { IOpen(picture, &out); });
  EXPECT_NE(log.find("no gCurWind in IOpen"), std::string::npos) << log;
  log = CaptureDebugOutput([&] { IClose(picture, &out); });
  EXPECT_NE(log.find(" no wind in IClose"), std::string::npos) << log;
  for (ImageID image : {cursor, picture, other}) EXPECT_EQ(IRelease(image), kErrNone);
}

// A foreign context is drawn through the screen table and given back with
// the port as it was; without somewhere to keep the table nothing changes.
TEST_F(ImagePortTest, ForeignContextsArePointedAtAndGivenBack) {
  const ImageID pixmap = Pixmap(Rect{0, 0, 4, 4});
  IOpen(pixmap, &save_);
  const PortState port = ReadPort();
  const platform::HDC foreign = platform::CreateCompatibleDC(0);
  const platform::HBITMAP bitmap = platform::CreateBitmap(4, 4, 1, 32, nullptr);
  const platform::HGDIOBJ kept = platform::SelectObject(foreign, bitmap);

  HDCPortSave saved{};
  std::string log = CaptureDebugOutput([&] { EXPECT_EQ(ISetupToHDC(uintptr_t(foreign), &saved, nullptr), 1); });
  EXPECT_NE(log.find("Somebody didn't pass in savedFuncTable"), std::string::npos) << log;
  std::string differences = Differences(ReadPort(), port);
  EXPECT_TRUE(differences.empty()) << differences;

  DrawFuncTable *table = nullptr;
  ASSERT_EQ(ISetupToHDC(uintptr_t(foreign), &saved, &table), 0);
  EXPECT_EQ(table, port.table);
  EXPECT_EQ(DCurrentDrawFuncTable(), DScreenDrawFuncTable());
  EXPECT_EQ(gPort.hdc, uintptr_t(foreign));
  EXPECT_EQ(gPort.ownedDC, uintptr_t(foreign));
  EXPECT_EQ(gPort.windowDC, uintptr_t(foreign));
  EXPECT_EQ(gPort.depth, 32);
  log = CaptureDebugOutput([&] { EXPECT_EQ(IRestoreFromHDC(&saved, nullptr), 1); });
  EXPECT_NE(log.find("Somebody didn't pass in savedFuncTable"), std::string::npos) << log;
  EXPECT_EQ(gPort.hdc, uintptr_t(foreign)) << "nothing restored without the table";
  ASSERT_EQ(IRestoreFromHDC(&saved, &table), 0);
  differences = Differences(ReadPort(), port);
  EXPECT_TRUE(differences.empty()) << differences;

  // The record in the shape of ImagePortSave does the same.
  ImagePortSave flat{};
  ASSERT_EQ(ISetupToHDCFlat(uintptr_t(foreign), &flat, &table), 0);
  EXPECT_EQ(flat.image, port.image);
  EXPECT_EQ(flat.hdc, port.hdc);
  EXPECT_EQ(gPort.hdc, uintptr_t(foreign));
  ASSERT_EQ(IRestoreFromHDCFlat(&flat, &table), 0);
  differences = Differences(ReadPort(), port);
  EXPECT_TRUE(differences.empty()) << differences;

  (void)IClose(pixmap, &save_);
  EXPECT_EQ(platform::GetObjectType(foreign), platform::OBJ_MEMDC) << "the foreign context stays its owner's";
  (void)platform::SelectObject(foreign, kept);
  EXPECT_TRUE(platform::DeleteObject(bitmap));
  EXPECT_TRUE(platform::DeleteDC(foreign));
  EXPECT_EQ(IRelease(pixmap), kErrNone);
}

}  // namespace

namespace {
// While a subpanel child is being set up, switching back to a pixmap keeps
// its bounds and takes the saved origin for the drawing (not the pixmap's
// top-left): what is drawn after an inner image is closed still lands
// where the subpanel's drawing put it.
TEST_F(ImagePortTest, SubpanelSetUpSwitchesBackToAPixmapAtItsSavedOrigin) {
  const Rect tiny{0, 0, 10, 10}, place{10, 10, 50, 60}, content{0, 0, 40, 50};
  const WindHandle child = WCreate(kWStyleDocument, nullptr, draw_fixture::IgnoreEvents, &tiny, 0, 0, 0);
  ASSERT_NE(child, 0);
  windows_.push_back(child);
  WMakeSubpanel(child, window_, &place, &content, 0, 0);
  WSetupRec setup{};
  WSetup(child, &setup);
  ASSERT_NE(WCurrentSubpanelWindow(), 0);

  const Rect outerBounds{10, 20, 14, 28}, innerBounds{0, 0, 2, 2};
  const ImageID outer = Pixmap(outerBounds), inner = Pixmap(innerBounds);
  ImagePortSave outerSave{}, innerSave{};
  IOpen(outer, &outerSave);
  // The subpanel's drawing is moved within the pixmap: device = engine -
  // (23, 11).
  DSetOrigin(PackedPoint(Point{11, 23}));
  PortState outerPort = ReadPort();
  IOpen(inner, &innerSave);
  (void)IClose(inner, &innerSave);
  outerPort.windowOrigin = Point{11, 23};  // the window's origin follows the drawing's
  const std::string differences = Differences(ReadPort(), outerPort);
  EXPECT_TRUE(differences.empty()) << differences;
  EXPECT_TRUE(DEqualRect(&IPixmapOf(IValidEntry(outer))->bounds, &outerBounds)) << "the bounds are put back";
  Paint(Rect{12, 24, 13, 26}, 0xFF0000);
  (void)IClose(outer, &outerSave);
  WRestore(&setup);

  const std::vector<std::string> expected = {
      "........",
      ".RR.....",
      "........",
      "........",
  };
  EXPECT_EQ(TextPicture(HostRows(outer, 32, outerBounds), 8, 4), expected);
  EXPECT_EQ(IRelease(outer), kErrNone);
  EXPECT_EQ(IRelease(inner), kErrNone);
}
}  // namespace
