// Recording contexts and their metafiles as handles and files: a file
// held while its context or metafile lives and removed with it, copies,
// bytes and headers read back, what a recording context answers, and
// calls that fail there as they would anywhere.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <iterator>

#include "platform/fonts.h"
#include "tests/platform/gdi/dib_bytes.h"
#include "tests/platform/gdi/metafile/metafile_test_kit.h"

namespace metafile_record_files_test {
using namespace platform;
using metafile_test_kit::BitsOf;
using metafile_test_kit::RecordsOf;
using metafile_test_kit::TempFolder;
using metafile_test_kit::Words;
using MetafileRecordFilesTest = metafile_test_kit::MetafileTest;

// With the literal's own NUL this ends in two, which is how a description's end is found; a single
// NUL only separates its parts.
constexpr char kDescription[] = "Zorrel metafile\0";  // and the literal's NUL

// lstat looks at the name itself and doesn't follow a link, so a link whose target is gone still
// counts as existing.
bool Exists(const std::string &name) {
  struct stat info;
  return lstat(name.c_str(), &info) == 0;
}

// A file that can't be opened gives an empty vector rather than an error, so a missing file shows
// up as a mismatch against a metafile's bytes.
std::vector<uint8_t> FileBytes(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A metafile in memory of one rectangle.
HENHMETAFILE OneRectangle() {
  // No file name means the recording is kept in memory, and a zero reference means the screen.
  const HDC dc = CreateEnhMetaFileA(0, nullptr, nullptr, nullptr);
  Rectangle(dc, 1, 2, 5, 6);
  // Closing uses up the context and leaves the caller owning the metafile, to be freed with
  // DeleteEnhMetaFile.
  return CloseEnhMetaFile(dc);
}

TEST_F(MetafileRecordFilesTest, AFileIsHeldWhileItsContextOrMetafileLivesAndGoesWithIt) {
  TempFolder folder;
  const std::string name = folder.File("zr.emf");
  // The link points back at the folder that holds it, so link/zr.emf reaches the same file by a
  // path whose text differs.
  ASSERT_EQ(symlink(folder.File("").c_str(), folder.File("link").c_str()), 0);
  const HDC dc = CreateEnhMetaFileA(0, name.c_str(), nullptr, kDescription);
  ASSERT_NE(dc, 0u);
  EXPECT_TRUE(Exists(name)) << "made at once, so that a bad name fails there";
  // Only the first of these matches the held name letter for letter; the other two are refused
  // only if the file itself is recognised, not its spelling.
  for (const std::string &same : {name, folder.File("./zr.emf"), folder.File("link/zr.emf")}) {
    SCOPED_TRACE(same);
    EXPECT_EQ(CreateEnhMetaFileA(0, same.c_str(), nullptr, kDescription), 0u);
  }
  // Drawing goes on after the refused attempts, so they must have left the first recording and its
  // file as they were.
  ASSERT_TRUE(Rectangle(dc, 1, 2, 5, 6));
  const HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  ASSERT_NE(metafile, 0u);
  EXPECT_EQ(FileBytes(name), BitsOf(metafile));
  EXPECT_EQ(CreateEnhMetaFileA(0, name.c_str(), nullptr, kDescription), 0u) << "the metafile holds it";
  const HENHMETAFILE other = OneRectangle();
  EXPECT_EQ(CopyEnhMetaFileA(other, name.c_str()), 0u) << "a copy never writes over a held file";
  // The refused copy must fail before it opens the file for writing; truncating it first would
  // already have lost the bytes.
  EXPECT_EQ(FileBytes(name), BitsOf(metafile));
  EXPECT_FALSE(DeleteObject(metafile)) << "only DeleteEnhMetaFile lets the file go";

  EXPECT_TRUE(DeleteEnhMetaFile(metafile));
  EXPECT_FALSE(Exists(name));
  const HDC again = CreateEnhMetaFileA(0, name.c_str(), nullptr, kDescription);
  EXPECT_NE(again, 0u) << "the name is free again";
  // A recording that ends without a metafile removes its file too.
  EXPECT_TRUE(DeleteDC(again));
  EXPECT_FALSE(Exists(name));
  EXPECT_TRUE(DeleteEnhMetaFile(other));
}

// Copies go where the user saves documents, shared folders included.
TEST_F(MetafileRecordFilesTest, ACopyIsWrittenIntoAFolderOthersMayWriteTo) {
  TempFolder folder;
  // Everyone may write here, and the leading 1 is the sticky bit, the usual mode of a shared
  // temporary folder.
  ASSERT_EQ(chmod(folder.File("").c_str(), 01777), 0);
  const std::string name = folder.File("saved.emf");
  const HENHMETAFILE metafile = OneRectangle();
  const HENHMETAFILE copy = CopyEnhMetaFileA(metafile, name.c_str());
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(FileBytes(name), BitsOf(metafile));
  EXPECT_TRUE(DeleteEnhMetaFile(copy));
  EXPECT_TRUE(Exists(name)) << "a copy's file stays";
  EXPECT_TRUE(DeleteEnhMetaFile(metafile));
}

TEST_F(MetafileRecordFilesTest, ADeletedMetafileRemovesOnlyTheFileItWrote) {
  TempFolder folder;
  const std::string name = folder.File("zr0.emf");
  const HDC dc = CreateEnhMetaFileA(0, name.c_str(), nullptr, nullptr);
  const HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  ASSERT_NE(metafile, 0u);
  // Another file put in its place, as another program might.
  ASSERT_EQ(unlink(name.c_str()), 0);
  // The stream is a temporary, so the text is written and the file closed by the end of this
  // statement, before the metafile is deleted. The name is the same but the file is another one,
  // so removal by name alone would fail the check below.
  std::ofstream(name) << "theirs";
  EXPECT_TRUE(DeleteEnhMetaFile(metafile));
  EXPECT_TRUE(Exists(name));
}

TEST_F(MetafileRecordFilesTest, CopiesGoToMemoryOrToAFileThatStays) {
  TempFolder folder;
  const std::string name = folder.File("copy.emf");
  const HENHMETAFILE metafile = OneRectangle();
  // Taken now because the handle is deleted before the last comparison with the file.
  const std::vector<uint8_t> bits = BitsOf(metafile);
  const HENHMETAFILE inMemory = CopyEnhMetaFileA(metafile, nullptr);
  const HENHMETAFILE inFile = CopyEnhMetaFileA(metafile, name.c_str());
  ASSERT_NE(inMemory, 0u);
  ASSERT_NE(inFile, 0u);
  EXPECT_EQ(BitsOf(inMemory), bits);
  EXPECT_EQ(BitsOf(inFile), bits);
  EXPECT_EQ(FileBytes(name), bits);
  // The source goes last, and its stale handle is then used to show that copying from it fails.
  for (HENHMETAFILE m : {inMemory, inFile, metafile}) EXPECT_TRUE(DeleteEnhMetaFile(m));
  EXPECT_EQ(FileBytes(name), bits) << "a copy does not hold its file";
  EXPECT_EQ(CopyEnhMetaFileA(metafile, name.c_str()), 0u) << "a deleted handle";
  EXPECT_EQ(CopyEnhMetaFileA(0, nullptr), 0u);
}

TEST_F(MetafileRecordFilesTest, MetafilesAreReadBackFromFilesAndFromBytes) {
  TempFolder folder;
  const std::string name = folder.File("read.emf"), junk = folder.File("junk.emf");
  const HENHMETAFILE metafile = OneRectangle();
  const std::vector<uint8_t> bits = BitsOf(metafile);
  const HENHMETAFILE copy = CopyEnhMetaFileA(metafile, name.c_str());
  ASSERT_NE(copy, 0u);
  // The text is 101 bytes, more than the 88 of the smallest header, so it has to be refused for
  // its content and not for being short.
  std::ofstream(junk) << "not a metafile at all, though long enough to be read as one's header, some eighty-eight"
                         " bytes or more";
  const HENHMETAFILE fromFile = GetEnhMetaFileA(name.c_str());
  const HENHMETAFILE fromBits = SetEnhMetaFileBits(uint32_t(bits.size()), bits.data());
  EXPECT_EQ(BitsOf(fromFile), bits);
  EXPECT_EQ(BitsOf(fromBits), bits);
  ENHMETAHEADER a{}, b{};
  // Both structures start zeroed and are filled to their full size, so the memcmp below compares
  // every field at once.
  EXPECT_EQ(GetEnhMetaFileHeader(metafile, sizeof a, &a), sizeof a);
  EXPECT_EQ(GetEnhMetaFileHeader(fromBits, sizeof b, &b), sizeof b);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  EXPECT_EQ(GetEnhMetaFileA(junk.c_str()), 0u);
  EXPECT_EQ(GetEnhMetaFileA(folder.File("missing.emf").c_str()), 0u);
  EXPECT_EQ(GetEnhMetaFileA(folder.File("").c_str()), 0u) << "a folder";
  EXPECT_EQ(GetEnhMetaFileA(nullptr), 0u);
  for (HENHMETAFILE m : {metafile, copy, fromFile, fromBits}) EXPECT_TRUE(DeleteEnhMetaFile(m));
}

TEST_F(MetafileRecordFilesTest, TheHeaderGivesTheBoundsAndTheFrame) {
  struct Case {
    const char *name;
    // Null asks for a frame worked out from the bounds of what was drawn.
    const RECT *frame;
    bool draw;
    RECT bounds, expectedFrame;
  };
  const RECT given{-5, -6, 700, 800};
  // Pixels to hundredths of a millimetre: x * 270933 / 10240 and
  // y * 203200 / 7680, rounded; the ellipse covers (10, 20)-(29, 39).
  const Case cases[] = {
      {"frame of the bounds", nullptr, true, {10, 20, 29, 39}, {265, 529, 767, 1032}},
      {"frame given", &given, true, {10, 20, 29, 39}, given},
      {"nothing drawn", nullptr, false, {0, 0, -1, -1}, {0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const HDC dc = CreateEnhMetaFileA(0, nullptr, c.frame, "app\0title\0");
    // The right and bottom edges of the box are exclusive while recorded bounds are inclusive, so
    // 30 and 40 become 29 and 39. With nothing drawn the bounds stay empty, with right and bottom
    // below left and top.
    if (c.draw) Ellipse(dc, 10, 20, 30, 40);
    const HENHMETAFILE metafile = CloseEnhMetaFile(dc);
    ENHMETAHEADER h{};
    ASSERT_EQ(GetEnhMetaFileHeader(metafile, sizeof h, &h), sizeof h);
    EXPECT_EQ(h.rclBounds.left, c.bounds.left);
    EXPECT_EQ(h.rclBounds.top, c.bounds.top);
    EXPECT_EQ(h.rclBounds.right, c.bounds.right);
    EXPECT_EQ(h.rclBounds.bottom, c.bounds.bottom);
    // In the first case left is 10 * 270933 / 10240 = 264.58, giving 265, and bottom is 39 *
    // 203200 / 7680 = 1031.87, giving 1032. A given frame comes back unchanged, whatever was
    // drawn.
    EXPECT_EQ(h.rclFrame.left, c.expectedFrame.left);
    EXPECT_EQ(h.rclFrame.top, c.expectedFrame.top);
    EXPECT_EQ(h.rclFrame.right, c.expectedFrame.right);
    EXPECT_EQ(h.rclFrame.bottom, c.expectedFrame.bottom);
    // The header and the end of file are always there; the ellipse adds the third.
    EXPECT_EQ(h.nRecords, c.draw ? 3u : 2u);
    // With no buffer the call returns the size needed, which must agree with the header's own
    // count.
    EXPECT_EQ(h.nBytes, GetEnhMetaFileBits(metafile, 0, nullptr));
    EXPECT_EQ(h.nDescription, 11u) << "app, NUL, title, two NULs";
    // Slot 0 is reserved and counted even when no object was created.
    EXPECT_EQ(h.nHandles, 1);
    EXPECT_TRUE(DeleteEnhMetaFile(metafile));
  }
}

TEST_F(MetafileRecordFilesTest, ARecordingContextAnswersAsItsReferenceDevice) {
  // The second rectangle is only 560 high, so the 600 expected below shows that the full first
  // rectangle is what gets reported.
  const MonitorConfig screen{{0, 0, 800, 600}, {0, 0, 800, 560}, 16, 120};
  ASSERT_TRUE(SetMonitors(&screen, 1));
  const HDC memory = CreateCompatibleDC(0);
  for (HDC reference : {HDC(0), memory}) {
    SCOPED_TRACE(reference ? "a memory context" : "the screen");
    const HDC dc = CreateEnhMetaFileA(reference, nullptr, nullptr, nullptr);
    ASSERT_NE(dc, 0u);
    EXPECT_EQ(GetObjectType(dc), OBJ_ENHMETADC);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 800);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 600);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 16);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 120);
    // A recording context has no pixels to read back, so even a point inside the screen gives the
    // invalid colour.
    EXPECT_EQ(GetPixel(dc, 1, 1), CLR_INVALID);
    RECT box{};
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 800);
    EXPECT_EQ(box.bottom, 600);
    // The second box starts at x 900, past the 800 pixels of the reference device, so it is
    // clipped away entirely.
    const RECT inside{10, 10, 20, 20}, outside{900, 0, 950, 10};
    EXPECT_TRUE(RectVisible(dc, &inside));
    EXPECT_FALSE(RectVisible(dc, &outside));
    TEXTMETRICA metrics{};
    EXPECT_TRUE(GetTextMetricsA(dc, &metrics));
    EXPECT_GT(metrics.tmHeight, 0);
    SIZE extent{};
    EXPECT_TRUE(GetTextExtentPoint32A(dc, "Ai", 2, &extent));
    EXPECT_GT(extent.cx, 0);
    const HENHMETAFILE metafile = CloseEnhMetaFile(dc);
    ENHMETAHEADER h{};
    GetEnhMetaFileHeader(metafile, sizeof h, &h);
    // 800 and 600 pixels at 120 dots an inch.
    EXPECT_EQ(h.szlDevice.cx, 800);
    EXPECT_EQ(h.szlDevice.cy, 600);
    // 800 / 120 inches * 25.4 is 169.333 millimetres, cut to 169 here and kept as 169333 in
    // micrometres; 600 pixels give exactly 127.
    EXPECT_EQ(h.szlMillimeters.cx, 169);
    EXPECT_EQ(h.szlMillimeters.cy, 127);
    EXPECT_EQ(h.szlMicrometers.cx, 169333);
    EXPECT_EQ(h.szlMicrometers.cy, 127000);
    DeleteEnhMetaFile(metafile);
  }
  DeleteDC(memory);
  // The monitors are withdrawn only after both passes, since each new context takes its
  // measurements from them.
  EXPECT_TRUE(SetMonitors(nullptr, 0));
}

TEST_F(MetafileRecordFilesTest, CallsThatFailElsewhereFailThere) {
  TempFolder folder;
  // The added NUL and the string's own do make a pair, but after 5000 letters, so the refusal
  // comes from the length and the search still ends inside the string.
  std::string longText(5000, 'a');
  longText += '\0';
  EXPECT_EQ(CreateEnhMetaFileA(0, nullptr, nullptr, longText.c_str()), 0u) << "no two NULs within the bound";
  EXPECT_EQ(CreateEnhMetaFileA(0xDEAD0001, nullptr, nullptr, nullptr), 0u) << "a bad reference";
  EXPECT_EQ(CreateEnhMetaFileA(0, folder.File("missing/zr.emf").c_str(), nullptr, nullptr), 0u);
  const HDC memory = CreateCompatibleDC(0);
  EXPECT_EQ(CloseEnhMetaFile(memory), 0u) << "not a recording context";
  EXPECT_EQ(CloseEnhMetaFile(0), 0u);

  metafile_test_kit::Recording recording;
  const HDC dc = recording.dc();
  const HBITMAP bitmap = CreateBitmap(1, 1, 1, 32, nullptr);
  EXPECT_EQ(SelectObject(dc, bitmap), 0u) << "a recording context has no bitmap";
  EXPECT_FALSE(Ellipse(dc, -100000, 0, 100000, 4)) << "past the shape limit";
  const HPEN wide = CreatePen(PS_SOLID, 3, 0);
  SelectObject(dc, wide);
  EXPECT_FALSE(LineTo(dc, 200000, 0)) << "a wide pen's stroke past the shape limit";
  POINT at{};
  GetCurrentPositionEx(dc, &at);
  EXPECT_EQ(at.x, 200000) << "the position moves as it does anywhere";
  // A mask blit whose source is scaled by its mapping has no record.
  gdi_test_kit::Canvas source(4, 4);
  // With window extents of 1 and viewport extents of 2, each source unit covers two pixels, so the
  // 2 by 2 blit below would read the whole 4 by 4 canvas.
  SetMapMode(source.dc(), MM_ANISOTROPIC);
  SetViewportExtEx(source.dc(), 2, 2, nullptr);
  const HBITMAP mask = CreateBitmap(2, 2, 1, 1, nullptr);
  EXPECT_FALSE(MaskBlt(dc, 0, 0, 2, 2, source.dc(), 0, 0, mask, 0, 0, 0xF0CC0020));
  // A stock object needs no record to create it, only one to select it, and that record shows the
  // recording still works after the failed calls.
  SelectObject(dc, GetStockObject(BLACK_PEN));
  const std::vector<Words> records = RecordsOf(recording.Close());
  // Header, the pen made and selected, the line's move alone, the stock
  // pen, end of file.
  ASSERT_EQ(records.size(), 6u);
  // Type 27 is a move: 16 bytes holding the type, the size and the point. The failed LineTo leaves
  // this in place of a line, so later drawing starts from the right position on playback.
  EXPECT_EQ(records[3], (Words{27, 16, 200000, 0}));
  // The objects are deleted only after the recording is closed, when its context no longer has any
  // of them selected.
  for (HGDIOBJ object : {HGDIOBJ(bitmap), HGDIOBJ(wide), HGDIOBJ(mask)}) EXPECT_TRUE(DeleteObject(object));
  DeleteDC(memory);
}
// A metafile is never recorded past the size a reader takes in (64 MiB):
// the call that would pass it fails and the recording goes on.
TEST_F(MetafileRecordFilesTest, ACallPastTheSizeLimitFailsAndRecordsNothing) {
  dib_bytes::Fields fields;
  fields.width = 4096;
  fields.height = 4097;
  const dib_bytes::Bytes info = dib_bytes::InfoHeader(fields);
  // 4096 * 4097 * 4 is 67,125,248 bytes, one row of 16,384 more than 64 MiB, so the pixels alone
  // pass the limit.
  const std::vector<uint8_t> rows(size_t(4096) * 4097 * 4);
  metafile_test_kit::Recording recording;
  // Only one pixel is drawn, yet the call fails, because it is the size of the bitmap handed over
  // that counts.
  EXPECT_EQ(StretchDIBits(recording.dc(), 0, 0, 1, 1, 0, 0, 1, 1, rows.data(), rows.size(),
                          reinterpret_cast<const BITMAPINFO *>(info.data()), info.size(), DIB_RGB_COLORS, SRCCOPY),
            0);
  EXPECT_TRUE(Rectangle(recording.dc(), 0, 0, 1, 1));
  const std::vector<Words> records = RecordsOf(recording.Close());
  // Header, rectangle and end of file: the failed blit left no partial record behind.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1][0], 43u) << "the rectangle alone";
}
}  // namespace metafile_record_files_test
