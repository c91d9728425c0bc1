// The pass-through escape of file printers: PostScript bytes appended to
// the job's stream "job<N>.ps", the raster drawn between escapes added as
// images in page order, and escapes that are refused.
#include <cstring>
#include <string>
#include <vector>

#include "platform/printer.h"
#include "tests/platform/gdi/gdi_test_kit.h"
#include "tests/platform/gdi/printer/printer_test_kit.h"
#include "tests/support/child_process.h"

namespace printer_passthrough_test {
using namespace platform;
using PrinterPassThroughTest = gdi_test_kit::GdiTest;
using printer_test_kit::PrinterSetup;

// A sheet of 20 x 12 dots at 300 dpi, its printable area from (2, 1).
constexpr char kTinyPrinter[] =
    "[Tiny]\nFolder=@PAGES@\nResolution=300\nPaperWidth=17\nPaperHeight=10\n"
    "MarginLeft=2\nMarginTop=1\nMarginRight=3\nMarginBottom=2\n";

// The escape's input: a 16-bit length, then the bytes.
std::vector<uint8_t> Packet(const std::string &bytes, int extraLength = 0) {
  std::vector<uint8_t> in(2 + bytes.size());
  const uint16_t length = uint16_t(bytes.size() + size_t(extraLength));
  std::memcpy(in.data(), &length, 2);
  std::memcpy(in.data() + 2, bytes.data(), bytes.size());
  return in;
}

int Send(HDC dc, const std::string &bytes, int extraLength = 0) {
  const std::vector<uint8_t> in = Packet(bytes, extraLength);
  return Escape(dc, PASSTHROUGH, int(in.size()), in.data(), nullptr);
}

TEST_F(PrinterPassThroughTest, BytesAndRasterReachTheStreamInPageOrder) {
  PrinterSetup setup;
  setup.Configure(kTinyPrinter);
  const HDC dc = CreateDCA(nullptr, "Tiny", nullptr, nullptr);
  ASSERT_NE(dc, HDC(0));
  const int32_t asked = PASSTHROUGH;
  EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, 4, &asked, nullptr), 1);
  const DOCINFOA info{int32_t(sizeof(DOCINFOA)), "doc", nullptr, nullptr, 0};
  const int job = StartDocA(dc, &info);
  ASSERT_GT(job, 0);
  EXPECT_EQ(Send(dc, "hello\n"), SP_ERROR);  // outside a page
  ASSERT_EQ(StartPage(dc), 1);
  EXPECT_EQ(Send(dc, "hello\n"), 1);
  // One black dot at the printable area's corner, drawn between escapes.
  ASSERT_TRUE(PatBlt(dc, 0, 0, 1, 1, BLACKNESS));
  EXPECT_EQ(Send(dc, "bye\n"), 1);
  EXPECT_EQ(Send(dc, "short", 4), SP_ERROR);  // a length past the bytes given
  ASSERT_EQ(EndPage(dc), 1);
  ASSERT_EQ(EndDoc(dc), 1);
  // 72 / 300 = 0.24 points a dot; the sheet is 12 dots (2.88 points) high.
  EXPECT_EQ(ReadFile(setup.Page("job" + std::to_string(job) + ".ps")),
            "%!PS-Adobe-3.0\n"
            "gsave 0 2.8800 translate 0.240000 -0.240000 scale 2 1 translate\n"
            "hello\n"
            "gsave 0 0 translate 1 1 scale /rasterrow 3 string def\n"
            "1 1 8 [1 0 0 1 0 0] {currentfile rasterrow readhexstring pop} false 3 colorimage\n"
            "000000\n"
            "grestore\n"
            "bye\n"
            "grestore showpage\n");
  DeleteDC(dc);
}

TEST_F(PrinterPassThroughTest, AbortedJobRemovesItsStream) {
  PrinterSetup setup;
  setup.Configure(kTinyPrinter);
  const HDC dc = CreateDCA(nullptr, "Tiny", nullptr, nullptr);
  ASSERT_NE(dc, HDC(0));
  const DOCINFOA info{int32_t(sizeof(DOCINFOA)), "doc", nullptr, nullptr, 0};
  const int job = StartDocA(dc, &info);
  ASSERT_GT(job, 0);
  ASSERT_EQ(StartPage(dc), 1);
  EXPECT_EQ(Send(dc, "%!\n"), 1);
  EXPECT_EQ(setup.PageFiles(), std::vector<std::string>{"job" + std::to_string(job) + ".ps"});
  EXPECT_EQ(AbortDoc(dc), 1);
  EXPECT_TRUE(setup.PageFiles().empty());
  DeleteDC(dc);
}
}  // namespace printer_passthrough_test
