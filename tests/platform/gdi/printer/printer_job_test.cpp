// Print jobs on a file printer: pages drawn on the sheet's raster and
// written as PNG files, read back here with libpng; bands handed out by
// NEXTBAND; calls out of order; jobs that end early or cannot write.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "platform/printer.h"
#include "tests/platform/gdi/dib_bytes.h"
#include "tests/platform/gdi/gdi_test_kit.h"
#include "tests/platform/gdi/printer/printer_test_kit.h"
#include "tests/support/page_png.h"
#include "tests/support/text_picture.h"

namespace printer_job_test {
using namespace platform;
using PrinterJobTest = gdi_test_kit::GdiTest;
using page_png::PagePng;
using page_png::ReadPagePng;
using printer_test_kit::PrinterSetup;

// A sheet of 20 x 12 dots at 300 dpi (17 x 10 tenths of a millimetre),
// its printable area from (2, 1) to (16, 10): margins of 2, 1, 4 and 2 dots
// (2, 1, 3 and 2 tenths of a millimetre, rounded).
constexpr char kTinyPrinter[] =
    "[Tiny]\nFolder=@PAGES@\nResolution=300\nPaperWidth=17\nPaperHeight=10\n"
    "MarginLeft=2\nMarginTop=1\nMarginRight=3\nMarginBottom=2\n";

// Colours here are 0xRRGGBB, the form in which the page's pixels are compared. RGB(255, 0, 0) as
// the drawing calls take it is 0x0000FF, so the two notations must not be mixed.
const text_picture::Legend kLegend{{'.', 0xFFFFFF}, {'#', 0x000000}, {'r', 0xFF0000}, {'b', 0x0000FF}};

::testing::AssertionResult PageShows(const char *name, const std::string &path, const char *picture) {
  PagePng page;
  if (!ReadPagePng(path, &page)) return ::testing::AssertionFailure() << "no PNG at " << path;
  // A file that opens as PNG but holds another pixel format arrives with no pixels. It is turned
  // away here so that the comparison never runs on an empty buffer.
  if (page.pixels.empty()) return ::testing::AssertionFailure() << "not 8-bit RGB: " << page.colourType;
  return text_picture::MatchesPicture(name, page.pixels.data(), int(page.width), int(page.height), int(page.width),
                                      kLegend, picture);
}

// The record carries its full size because StartDocA refuses a shorter one, and no output name
// because it refuses that too. Only the pointer to the name is stored, so the string must outlive
// the record; a null name gives a page without a title.
DOCINFOA Document(const char *name) { return DOCINFOA{int32_t(sizeof(DOCINFOA)), name, nullptr, nullptr, 0}; }

// Pages count from 1 within each job, so job 1001 writes job1001-page1.png, then
// job1001-page2.png. The tests compare whole folder listings with these names, so the format must
// match the printer's exactly.
std::string PageName(int job, int page) {
  return "job" + std::to_string(job) + "-page" + std::to_string(page) + ".png";
}

// A printer context of the tiny printer, deleted with the object.
class TinyPrinter {
 public:
  // The printer must be configured before this runs. A failed creation is not reported here but
  // leaves dc() at 0, which is why tests check it first. Declared after the PrinterSetup, the
  // object is destroyed before it.
  TinyPrinter() : dc_(CreateDCA(nullptr, "Tiny", nullptr, nullptr)) {}
  // Deleting the context also ends a job still running on it and removes that job's pages; the
  // test of deleted jobs relies on this.
  ~TinyPrinter() { DeleteDC(dc_); }
  // A copy would delete the same context a second time.
  TinyPrinter(const TinyPrinter &) = delete;
  TinyPrinter &operator=(const TinyPrinter &) = delete;
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
};

TEST_F(PrinterJobTest, ATwoPageJobWritesTwoSheetsAtThePrintersResolution) {
  PrinterSetup setup;
  setup.Configure(kTinyPrinter);
  TinyPrinter printer;
  const HDC dc = printer.dc();
  ASSERT_NE(dc, 0u);
  const DOCINFOA doc = Document("Caf\xE9 report");  // the code page's e acute
  const int job = StartDocA(dc, &doc);
  ASSERT_GT(job, 0);

  ASSERT_GT(StartPage(dc), 0);
  // The first point is repeated to close the outline. Coordinates start at the printable area's
  // corner, sheet dot (2, 1), so the far corner (5, 3) lands on sheet dot (7, 4).
  const POINT box[] = {{0, 0}, {5, 0}, {5, 3}, {0, 3}, {0, 0}};
  EXPECT_TRUE(Polyline(dc, box, 5));
  const HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  // The old pen is kept so that it can be selected again before the red one is deleted; a pen must
  // not be deleted while a context still uses it.
  const HGDIOBJ oldPen = SelectObject(dc, red);
  MoveToEx(dc, -3, 8, nullptr);
  EXPECT_TRUE(LineTo(dc, 20, 8));  // beyond the printable area at both ends
  SelectObject(dc, oldPen);
  DeleteObject(red);
  // Columns 10 to 19 are asked for, but the printable area ends after column 13. Four columns
  // remain, sheet columns 12 to 15, on sheet rows 3 to 8.
  EXPECT_TRUE(PatBlt(dc, 10, 2, 10, 6, BLACKNESS));
  // The read has to come before EndPage, since pixels can be read only while a page is open.
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
  ASSERT_GT(EndPage(dc), 0);

  ASSERT_GT(StartPage(dc), 0);
  // The block ends before column -100 + 104 = 4 and row -100 + 103 = 3, so 4 x 3 dots are left at
  // the printable corner.
  EXPECT_TRUE(PatBlt(dc, -100, -100, 104, 103, BLACKNESS));  // reaches into the top and left margins
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);

  // Comparing the complete listing also shows that no other file stays behind in the folder.
  EXPECT_EQ(setup.PageFiles(), (std::vector<std::string>{PageName(job, 1), PageName(job, 2)}));
  for (int page : {1, 2}) {
    SCOPED_TRACE(page);
    PagePng png;
    ASSERT_TRUE(ReadPagePng(setup.Page(PageName(job, page)), &png));
    EXPECT_EQ(png.width, png_uint_32(GetDeviceCaps(dc, PHYSICALWIDTH)));
    // 17 * 300 / 254 is 20.08 and 10 * 300 / 254 is 11.81, which round to 20 and 12.
    EXPECT_EQ(png.width, 20u);
    EXPECT_EQ(png.height, 12u);
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_RGB);
    // 300 dots an inch are 11811.02 dots a metre.
    EXPECT_EQ(png.unit, PNG_RESOLUTION_METER);
    EXPECT_EQ(png.xPerMetre, 11811u);
    EXPECT_EQ(png.yPerMetre, 11811u);
    EXPECT_TRUE(png.hasTitle);
    EXPECT_TRUE(png.titleInternational);
    // The name went in with the single code page byte E9 and comes back as UTF-8, where U+00E9
    // takes the two bytes C3 A9.
    EXPECT_EQ(png.title, "Caf\xC3\xA9 report");
  }
  // The box at the printable area's corner, the red line
  // and the black block cut at its edges; margins white.
  EXPECT_TRUE(PageShows("page 1", setup.Page(PageName(job, 1)), R"(
      ....................
      ..######............
      ..#....#............
      ..#....#....####....
      ..######....####....
      ............####....
      ............####....
      ............####....
      ............####....
      ..rrrrrrrrrrrrrr....
      ....................
      ....................
  )"));
  // A fresh white sheet: nothing of page 1 is left.
  EXPECT_TRUE(PageShows("page 2", setup.Page(PageName(job, 2)), R"(
      ....................
      ..####..............
      ..####..............
      ..####..............
      ....................
      ....................
      ....................
      ....................
      ....................
      ....................
      ....................
      ....................
  )"));
}

// The first NEXTBAND on a page hands out the whole printable area as one band. The second writes
// the page and answers with an empty rectangle, taking the place of EndPage.
TEST_F(PrinterJobTest, NextBandHandsOutThePageThenAnEmptyBandThatEndsIt) {
  PrinterSetup setup;
  setup.Configure(kTinyPrinter);
  TinyPrinter printer;
  const HDC dc = printer.dc();
  ASSERT_NE(dc, 0u);

  struct Query {
    int32_t escape;
    int answer;
  } queries[] = {{NEXTBAND, 1}, {QUERYESCSUPPORT, 1}, {24 /* band information */, 0}, {PASSTHROUGH, 1}};
  for (const Query &q : queries) EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, 4, &q.escape, nullptr), q.answer) << q.escape;
  const int32_t nextBand = NEXTBAND;
  // The pointer leads to a full value, but the stated length of 2 bytes cannot hold the 4-byte
  // escape number, and the length decides.
  EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, 2, &nextBand, nullptr), SP_ERROR) << "too short an input";
  EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, 4, nullptr, nullptr), SP_ERROR);

  // The corners start at -1 so that the zeros expected later can only come from the call.
  RECT band{-1, -1, -1, -1};
  const DOCINFOA doc = Document(nullptr);
  const int job = StartDocA(dc, &doc);
  ASSERT_GT(job, 0);
  EXPECT_EQ(Escape(dc, NEXTBAND, 0, nullptr, &band), SP_ERROR) << "no page yet";
  ASSERT_GT(StartPage(dc), 0);
  // This failure must not use up the band: the next call still receives the full one.
  EXPECT_EQ(Escape(dc, NEXTBAND, 0, nullptr, nullptr), SP_ERROR) << "nowhere to put the band";
  ASSERT_EQ(Escape(dc, NEXTBAND, 0, nullptr, &band), 1);
  EXPECT_EQ(band.left, 0);
  EXPECT_EQ(band.top, 0);
  // Sheet less margins: 20 - 2 - 4 = 14 and 12 - 1 - 2 = 9. The band is in printable coordinates,
  // with right and bottom exclusive.
  EXPECT_EQ(band.right, 14);
  EXPECT_EQ(band.bottom, 9);

  // The band drawn as a pixmap is printed: a 2 x 1 image stretched over it.
  dib_bytes::Fields f;
  f.width = 2;
  f.height = 1;
  f.bitCount = 24;
  const dib_bytes::Bytes header = dib_bytes::InfoHeader(f);
  // Pixels are stored blue, green, red. Two of them take 6 bytes, and a DIB row is padded to a
  // multiple of 4, hence 8.
  const dib_bytes::Bytes row = {0, 0, 0xFF, 0xFF, 0, 0, 0, 0};  // red, blue, padding
  // This mode repeats source pixels without blending, so each covers 14 / 2 = 7 columns in pure
  // red or blue, as the picture expects.
  SetStretchBltMode(dc, COLORONCOLOR);
  // The result counts source rows, so it is 1 although 9 rows of the sheet are filled.
  EXPECT_EQ(StretchDIBits(dc, 0, 0, band.right, band.bottom, 0, 0, 2, 1, row.data(), row.size(),
                          reinterpret_cast<const BITMAPINFO *>(header.data()), header.size(), DIB_RGB_COLORS, SRCCOPY),
            1);
  ASSERT_EQ(Escape(dc, NEXTBAND, 0, nullptr, &band), 1);
  EXPECT_EQ(band.left, 0);
  EXPECT_EQ(band.top, 0);
  EXPECT_EQ(band.right, 0);
  EXPECT_EQ(band.bottom, 0);
  // The file is there before EndDoc, because a page is written when it ends and not when the job
  // does.
  EXPECT_EQ(setup.PageFiles(), std::vector<std::string>{PageName(job, 1)}) << "the empty band ended the page";
  EXPECT_EQ(EndPage(dc), SP_ERROR) << "no page is open any more";
  EXPECT_EQ(Escape(dc, NEXTBAND, 0, nullptr, &band), SP_ERROR);
  // The refused EndPage and NEXTBAND calls above do not spoil the job.
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(PageShows("banded page", setup.Page(PageName(job, 1)), R"(
      ....................
      ..rrrrrrrbbbbbbb....
      ..rrrrrrrbbbbbbb....
      ..rrrrrrrbbbbbbb....
      ..rrrrrrrbbbbbbb....
      ..rrrrrrrbbbbbbb....
      ..rrrrrrrbbbbbbb....
      ..rrrrrrrbbbbbbb....
      ..rrrrrrrbbbbbbb....
      ..rrrrrrrbbbbbbb....
      ....................
      ....................
  )"));
  PagePng png;
  ASSERT_TRUE(ReadPagePng(setup.Page(PageName(job, 1)), &png));
  EXPECT_FALSE(png.hasTitle) << "a document without a name";
}

TEST_F(PrinterJobTest, ScreenContextsHaveNoBandsAndNoDocuments) {
  gdi_test_kit::Canvas canvas(2, 2);
  const int32_t nextBand = NEXTBAND, query = QUERYESCSUPPORT;
  RECT band{};
  // An escape that a screen context lacks answers 0, which is not an error; SP_ERROR is kept for a
  // context that does not exist, as with handle 0 below.
  EXPECT_EQ(Escape(canvas.dc(), QUERYESCSUPPORT, 4, &nextBand, nullptr), 0);
  EXPECT_EQ(Escape(canvas.dc(), QUERYESCSUPPORT, 4, &query, nullptr), 1);
  EXPECT_EQ(Escape(canvas.dc(), NEXTBAND, 0, nullptr, &band), 0);
  EXPECT_EQ(Escape(0, QUERYESCSUPPORT, 4, &query, nullptr), SP_ERROR);
  const DOCINFOA doc = Document("x");
  EXPECT_EQ(StartDocA(canvas.dc(), &doc), SP_ERROR);
  EXPECT_EQ(StartPage(canvas.dc()), SP_ERROR);
  EXPECT_EQ(EndDoc(canvas.dc()), SP_ERROR);
  EXPECT_EQ(AbortDoc(canvas.dc()), SP_ERROR);
}

TEST_F(PrinterJobTest, CallsOutOfOrderFailAndChangeNothing) {
  PrinterSetup setup;
  setup.Configure(kTinyPrinter);
  TinyPrinter printer;
  const HDC dc = printer.dc();
  ASSERT_NE(dc, 0u);
  const DOCINFOA doc = Document("order");
  // Each faulty record is a good one with a single field changed, so a refusal can have only that
  // cause.
  DOCINFOA shortInfo = doc;
  shortInfo.cbSize = 12;
  DOCINFOA toFile = doc;
  toFile.lpszOutput = "/tmp/elsewhere.prn";
  // The steps share one context and run in array order, each starting from the state the last one
  // left. A refused call that altered the state would make a later step fail, so a new step must
  // fit its place in the sequence.
  struct Step {
    const char *what;
    std::function<int()> call;
    bool succeeds;
  } steps[] = {
      {"StartPage without a document", [&] { return StartPage(dc); }, false},
      {"EndPage without a document", [&] { return EndPage(dc); }, false},
      {"EndDoc without a document", [&] { return EndDoc(dc); }, false},
      {"AbortDoc without a document", [&] { return AbortDoc(dc); }, false},
      {"StartDocA without its information", [&] { return StartDocA(dc, nullptr); }, false},
      {"StartDocA with a short record", [&] { return StartDocA(dc, &shortInfo); }, false},
      {"StartDocA to a named file", [&] { return StartDocA(dc, &toFile); }, false},
      {"StartDocA", [&] { return StartDocA(dc, &doc); }, true},
      {"a second StartDocA", [&] { return StartDocA(dc, &doc); }, false},
      {"EndPage without a page", [&] { return EndPage(dc); }, false},
      {"StartPage", [&] { return StartPage(dc); }, true},
      {"a second StartPage", [&] { return StartPage(dc); }, false},
      {"EndDoc while a page is open", [&] { return EndDoc(dc); }, false},
      {"EndPage", [&] { return EndPage(dc); }, true},
      {"EndDoc", [&] { return EndDoc(dc); }, true},
      {"a second EndDoc", [&] { return EndDoc(dc); }, false},
      {"StartPage after the document", [&] { return StartPage(dc); }, false},
  };
  for (const Step &step : steps) {
    const int result = step.call();
    if (step.succeeds) {
      EXPECT_GT(result, 0) << step.what;
    } else {
      EXPECT_EQ(result, SP_ERROR) << step.what;
    }
  }
  // The single successful StartPage and EndPage pair accounts for this file; the refused calls
  // added none.
  EXPECT_EQ(setup.PageFiles().size(), 1u) << "one page was written";
  // Drawing outside a page changes nothing and reads nothing.
  EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
}

TEST_F(PrinterJobTest, AnAbortedOrDeletedJobRemovesItsPages) {
  PrinterSetup setup;
  setup.Configure(kTinyPrinter);
  const DOCINFOA doc = Document("gone");
  {
    TinyPrinter printer;
    const HDC dc = printer.dc();
    ASSERT_GT(StartDocA(dc, &doc), 0);
    for (int page = 0; page < 2; ++page) {
      ASSERT_GT(StartPage(dc), 0);
      ASSERT_GT(EndPage(dc), 0);
    }
    // A third page stays open, so the abort has to deal with two written pages and one unfinished.
    ASSERT_GT(StartPage(dc), 0);
    // An open page has no file yet, so only the two ended pages count.
    EXPECT_EQ(setup.PageFiles().size(), 2u);
    EXPECT_GT(AbortDoc(dc), 0);
    EXPECT_TRUE(setup.PageFiles().empty());
    EXPECT_EQ(EndPage(dc), SP_ERROR) << "the open page went with the job";
    EXPECT_EQ(AbortDoc(dc), SP_ERROR);
    // The context prints again.
    const int job = StartDocA(dc, &doc);
    ASSERT_GT(job, 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    // Pages of the new job count from 1 again, and nothing of the aborted job reappears.
    EXPECT_EQ(setup.PageFiles(), std::vector<std::string>{PageName(job, 1)});
  }
  EXPECT_EQ(setup.PageFiles().size(), 1u) << "a finished job stays when its context goes";
  {
    TinyPrinter printer;
    ASSERT_GT(StartDocA(printer.dc(), &doc), 0);
    ASSERT_GT(StartPage(printer.dc()), 0);
    ASSERT_GT(EndPage(printer.dc()), 0);
    ASSERT_GT(StartPage(printer.dc()), 0);
    // One page is from the finished job above and one from this job; the open page is not counted.
    EXPECT_EQ(setup.PageFiles().size(), 2u);
  }
  EXPECT_EQ(setup.PageFiles().size(), 1u) << "deleting the context mid-job removed its page";
}

TEST_F(PrinterJobTest, JobNumbersFollowTheFolderAndEachOther) {
  PrinterSetup setup;
  setup.Configure(kTinyPrinter);
  // Only names of page files count.
  for (const char *name :
       {"job1000-page3.png", "job5000-page1.png.bak", "job7000.png", "jobx-page1.png", "job99999999999-page1.png"})
    WriteFile(setup.Page(name), "x");
  const DOCINFOA doc = Document("numbers");
  TinyPrinter first, second;
  // The highest number among valid page names is 1000, whatever the page, so the next job is 1001.
  // Had job5000-page1.png.bak counted, it would be 5001.
  EXPECT_EQ(StartDocA(first.dc(), &doc), 1001);
  // The folder still shows 1000 as its highest number here, so job numbers cannot come from the
  // files alone.
  EXPECT_EQ(StartDocA(second.dc(), &doc), 1002) << "started before the first wrote a page";
  EXPECT_GT(AbortDoc(first.dc()), 0);
  EXPECT_GT(AbortDoc(second.dc()), 0);
}

TEST_F(PrinterJobTest, APageFileIsNeverWrittenThroughALinkOrOverAFile) {
  PrinterSetup setup;
  setup.Configure(kTinyPrinter);
  TinyPrinter printer;
  const HDC dc = printer.dc();
  const DOCINFOA doc = Document("planted");
  const int job = StartDocA(dc, &doc);
  ASSERT_GT(job, 0);
  // Names planted once the job's number is known.
  const std::string target = setup.Root() + "/target";
  // The link's target does not exist, so writing through the link would create it, which the lstat
  // below would reveal.
  ASSERT_EQ(symlink(target.c_str(), setup.Page(PageName(job, 2)).c_str()), 0);
  WriteFile(setup.Page(PageName(job, 3)), "kept");

  ASSERT_GT(StartPage(dc), 0);
  // Page 1 has no planted name and succeeds, which ties the next failure to the link at page 2.
  EXPECT_GT(EndPage(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  struct stat st;
  EXPECT_NE(lstat(target.c_str(), &st), 0) << "nothing was written through the link";
  ASSERT_EQ(lstat(setup.Page(PageName(job, 2)).c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // The job is spoilt: no more pages, and its end says so.
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  // The failing EndDoc still closes the job, as the StartDocA below succeeds. Unlike AbortDoc, it
  // leaves page 1 in the folder.
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  EXPECT_EQ(setup.PageFiles(), (std::vector<std::string>{PageName(job, 1), PageName(job, 2), PageName(job, 3)}));

  // A regular file at a page's name stays as it is.
  const int next = StartDocA(dc, &doc);
  ASSERT_GT(next, 0);
  WriteFile(setup.Page(PageName(next, 1)), "kept");
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  EXPECT_EQ(ReadFile(setup.Page(PageName(next, 1))), "kept");
  // A job whose page could not be written can still be aborted successfully.
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_EQ(ReadFile(setup.Page(PageName(next, 1))), "kept") << "an aborted job removes only what it wrote";
}

TEST_F(PrinterJobTest, AMissingFolderRefusesTheDocument) {
  PrinterSetup setup;
  setup.Configure("[Nowhere]\nFolder=@PAGES@/missing\n");
  const HDC dc = CreateDCA(nullptr, "Nowhere", nullptr, nullptr);
  // The context is created although the folder does not exist; only starting a document fails on
  // it.
  ASSERT_NE(dc, 0u);
  const DOCINFOA doc = Document("lost");
  EXPECT_EQ(StartDocA(dc, &doc), SP_ERROR);
  // The refused document leaves no job behind in which a page could start.
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  EXPECT_TRUE(DeleteDC(dc));
}
}  // namespace printer_job_test
