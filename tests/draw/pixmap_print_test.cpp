// Pixmaps printed band by band on a file printer: the page written is the
// pixmap scaled by the printer's resolution over 72 and by the print job's
// scale, at the top-left of the printable area; a context that hands out
// no bands prints nothing.
#include <gtest/gtest.h>

#include "draw/images/image_drawing.h"
#include "editor/print_state.h"
#include "platform/printer.h"
#include "tests/draw/image_drawing_fixture.h"
#include "tests/platform/gdi/printer/printer_test_kit.h"
#include "tests/support/page_png.h"

namespace pixmap_print_test {
using namespace image_drawing_fixture;

// A sheet of 12 x 10 dots at 72 dpi without margins.
constexpr char kTinyPrinter[] =
    "[Tiny]\nFolder=@PAGES@\nResolution=72\nPaperWidth=42\nPaperHeight=35\n"
    "MarginLeft=0\nMarginTop=0\nMarginRight=0\nMarginBottom=0\n";

// 4 x 3 pixels as 32-bit host rows (unused, red, green, blue).
const std::vector<uInt8> kRows{
    0, 255, 0, 0,   0, 0,   0,   255, 0, 255, 0, 0,   0, 0,   0,   255,  //
    0, 0,   0, 255, 0, 255, 255, 255, 0, 0,   0, 255, 0, 255, 255, 255,  //
    0, 0,   0, 0,   0, 255, 0,   0,   0, 0,   0, 0,   0, 255, 0,   0,    //
};

class PixmapPrintTest : public ImageDrawTest {
 protected:
  void TearDown() override {
    ThePrintState() = PrintState{};
    ImageDrawTest::TearDown();
  }
};

// At scale 0.5 each pixel of the pixmap becomes 2 x 2 dots of a 72-dpi
// page.
TEST_F(PixmapPrintTest, APixmapPrintsScaledByTheJobsScale) {
  printer_test_kit::PrinterSetup setup;
  setup.Configure(kTinyPrinter);
  const Rect bounds{0, 0, 3, 4};
  const ImageID pixmap = PixmapOf(bounds, 32, kRows, 16);
  ThePrintState().jobScale = 0.5f;
  const platform::HDC dc = platform::CreateDCA(nullptr, "Tiny", nullptr, nullptr);
  ASSERT_NE(dc, 0u);
  const platform::DOCINFOA doc{int32_t(sizeof(platform::DOCINFOA)), "pixmap", nullptr, nullptr, 0};
  const int job = platform::StartDocA(dc, &doc);
  ASSERT_GT(job, 0);
  ASSERT_GT(platform::StartPage(dc), 0);
  const uintptr_t portDC = gPort.hdc;
  IPrintPixmap(pixmap, dc);
  EXPECT_EQ(gPort.hdc, portDC) << "the port's context is given back";
  EXPECT_GT(platform::EndDoc(dc), 0);
  EXPECT_TRUE(platform::DeleteDC(dc));

  page_png::PagePng page;
  ASSERT_TRUE(page_png::ReadPagePng(setup.Page("job" + std::to_string(job) + "-page1.png"), &page));
  ASSERT_EQ(page.pixels.size(), 120u);
  EXPECT_TRUE(text_picture::MatchesPicture("page", page.pixels.data(), 12, 10, 12, kLegend, R"(
    RRBBRRBB....
    RRBBRRBB....
    BB..BB......
    BB..BB......
    kkRRkkRR....
    kkRRkkRR....
    ............
    ............
    ............
    ............
  )"));
  EXPECT_EQ(IRelease(pixmap), kErrNone);
}

// A context without the band escape (a screen's) gets nothing.
TEST_F(PixmapPrintTest, AContextWithoutBandsPrintsNothing) {
  const Rect bounds{0, 0, 3, 4};
  const ImageID pixmap = PixmapOf(bounds, 32, kRows, 16);
  ThePrintState().jobScale = 1;
  draw_fixture::FillDevice(0, 0, 5, 4, kGreen);
  IPrintPixmap(pixmap, platform::HDC(gPort.hdc));
  EXPECT_TRUE(Shows("untouched", R"(
    ggggg
    ggggg
    ggggg
    ggggg
  )"));
  EXPECT_EQ(IRelease(pixmap), kErrNone);
}

}  // namespace pixmap_print_test
