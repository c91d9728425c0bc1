// The drawing tables: every slot of every table filled, the table chosen
// by the port's image (hidden windows refused silently, printing windows
// always drawn), the refusing table's answers, the calls that check for a
// table, the clip, the origin, fades on the port's pixels, and the port's
// flags.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "draw/draw_services.h"
#include "draw/draw_slots.h"
#include "editor/printer_port_record.h"
#include "tests/draw/draw_fixture.h"
#include "tests/support/child_process.h"
#include "ui/ui_internal.h"
#include "zr/fonts.h"
#include "zr/memory.h"

namespace draw_tables_test {
using draw_fixture::Count;
using draw_fixture::DrawTest;

constexpr const char *kRefused = "gZRDrawable's imageType is not allowed";
const Rect kPlace{100, 100, 160, 200};

class DrawTablesTest : public DrawTest {};

// Every slot of the three tables holds a function.
TEST_F(DrawTablesTest, EveryTableFillsEverySlot) {
  UHandle page = AZNewHClr(sizeof(PrintRecord));
  ASSERT_NE(page, nullptr);
  ImageID printer = 0;
  ASSERT_EQ(ICreatePrinterImage(0, 8, nullptr, &printer, page), kErrNone);
  MakePort(kPlace);
  const DrawFuncTable *screen = DCurrentDrawFuncTable();
  DSetDrawFuncTable(printer);
  const DrawFuncTable *postScript = DCurrentDrawFuncTable();
  DSetDrawFuncTable(0);
  const DrawFuncTable *refusing = DCurrentDrawFuncTable();
  ASSERT_NE(screen, postScript);
  ASSERT_NE(screen, refusing);
  ASSERT_NE(postScript, refusing);
  for (const DrawFuncTable *table : {screen, postScript, refusing})
    for (int32 slot = 0; slot < kDrawSlotCount; ++slot) EXPECT_NE(table->slots[slot], nullptr) << slot;
  EXPECT_EQ(IRelease(printer), kErrNone);
  AZDisposeHandle(page);
}

// The PostScript table draws text records itself: a null record is
// reported each time it is drawn.
TEST_F(DrawTablesTest, PostScriptTableDrawsTextRecords) {
  UHandle printRecord = AZNewHClr(sizeof(PrintRecord));
  ASSERT_NE(printRecord, nullptr);
  DSetRect(&reinterpret_cast<PrintRecord *>(*printRecord)->page, 0, 0, 612, 792);
  ImageID port = 0;
  ASSERT_EQ(ICreatePrinterImage(0, 8, nullptr, &port, printRecord), kErrNone);
  DSetDrawFuncTable(port);
  const std::string first = CaptureDebugOutput([] { TDraw(nullptr); });
  const std::string second = CaptureDebugOutput([] { TDraw(nullptr); });
  DSetDrawFuncTable(0);
  EXPECT_EQ(Count(first, "passed null Text"), 1) << first;
  EXPECT_EQ(Count(second, "passed null Text"), 1) << second;
  EXPECT_EQ(Count(first + second, "not built"), 0);
  EXPECT_EQ(IRelease(port), kErrNone);
  AZDisposeHandle(printRecord);
}

TEST_F(DrawTablesTest, TheTableFollowsTheWindow) {
  const struct {
    const char *what;
    bool visible;
    int32 style;
    bool screen;
    int32 pixelPort;
  } kCases[] = {
      {"shown document window", true, kWStyleDocument, true, 1},
      {"hidden document window", false, kWStyleDocument, false, 1},
      {"hidden printing window", false, kWStylePrintingWindow, true, 0},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    MakePort(kPlace, c.visible, c.style);
    const DrawFuncTable *table = DCurrentDrawFuncTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->drawable, gPort.image);
    EXPECT_EQ(SlotOf<kDrawDepth>(*table) == HostDepth, c.screen);
    EXPECT_EQ(DIsPixelPort(), c.pixelPort);
    EXPECT_EQ(DIsPrinting(), c.style == kWStylePrintingWindow ? 1 : 0);
    // Drawing into a hidden window's port is dropped without a word.
    const std::string output = CaptureDebugOutput([] {
      const Rect r{0, 0, 10, 10};
      DFrameOval(&r);
      DSetPixel(1, 1);
    });
    EXPECT_EQ(Count(output, kRefused), 0) << output;
    WSetPort(0);
  }
}

TEST_F(DrawTablesTest, TheRefusingTableWarnsAndAnswersZero) {
  MakePort(kPlace);
  DSetDrawFuncTable(0);
  const Rect r{0, 0, 10, 10};
  int32 depth = -1, bw = -1, pixel = -1, resolution = -1;
  std::string output = CaptureDebugOutput([&] {
    depth = DGetDepth();
    DFlush();
  });
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(Count(output, kRefused), 0) << "depth and flush say nothing: " << output;
  output = CaptureDebugOutput([&] {
    bw = DIsBW();
    pixel = DIsPixelPort();
    resolution = DSetResolution(300, 300);
    DPaintRect(&r);
    DLineTo(4, 4);
  });
  EXPECT_EQ(bw, 0);
  EXPECT_EQ(pixel, 1);
  EXPECT_EQ(resolution, 0);
  EXPECT_EQ(Count(output, kRefused), 5) << output;
  Rect out{1, 2, 3, 4};
  output = CaptureDebugOutput([&] { EXPECT_EQ(DGetDrawableRect(&out), 0); });
  EXPECT_EQ(Count(output, kRefused), 1) << output;
  EXPECT_EQ(out.left, 2) << "out untouched";
}

// Text boxes clear the text status word first and skip empty rects.
TEST_F(DrawTablesTest, AnEmptyTextBoxDrawsNothingButClearsTheStatus) {
  MakePort(kPlace);
  DSetDrawFuncTable(0);  // every call that reaches the table warns
  const uInt8 text[] = "ab";
  const Rect empty{5, 5, 5, 20}, full{5, 5, 15, 20};
  gTextStatus = 0x10;
  std::string output = CaptureDebugOutput([&] { TBox(&empty, 0, text, 2, 0, 0, 0xFFFFFF, 0, 0xFFFFFF); });
  EXPECT_EQ(gTextStatus, 0);
  EXPECT_EQ(Count(output, kRefused), 0) << output;
  gTextStatus = 0x10;
  output = CaptureDebugOutput([&] { TBox(&full, 0, text, 2, 0, 0, 0xFFFFFF, 0, 0xFFFFFF); });
  EXPECT_EQ(gTextStatus, 0);
  EXPECT_EQ(Count(output, kRefused), 1) << output;
}

// Frame and fill: the paint only when the rect is wider and higher than
// one pixel (counted by the refusing table's warnings: pen, paint, pen,
// frame).
TEST_F(DrawTablesTest, FrameFillRectPaintsOnlyRectsWithAnInside) {
  MakePort(kPlace);
  DSetDrawFuncTable(0);
  const struct {
    Rect rect;
    int calls;
  } kCases[] = {{{0, 0, 10, 10}, 4}, {{0, 0, 10, 1}, 2}, {{0, 0, 1, 10}, 2}, {{0, 0, 2, 2}, 4}};
  for (const auto &c : kCases) {
    const std::string output = CaptureDebugOutput([&] { DFrameFillRect(&c.rect, 0, 0xFFFFFF); });
    EXPECT_EQ(Count(output, kRefused), c.calls) << c.rect.right << " x " << c.rect.bottom;
  }
}

TEST_F(DrawTablesTest, ImagesAreCheckedAndTransparentColoursDrawNothing) {
  MakePort(kPlace);
  DSetDrawFuncTable(0);
  const Rect dest{0, 0, 10, 10};
  ImageID image = 0;
  ASSERT_EQ(ICreateWindowImage(&image, 0), kErrNone);
  int32 result = -1;
  std::string output =
      CaptureDebugOutput([&] { result = IDraw(image, nullptr, &dest, kDTransparent, kDTransparent, 0, 0xFFFFFF); });
  EXPECT_EQ(result, int32(kDTransparent));
  EXPECT_EQ(Count(output, kRefused), 0) << output;
  output = CaptureDebugOutput([&] { result = IDraw(image, nullptr, &dest, 0, kDTransparent, 0, 0xFFFFFF); });
  EXPECT_EQ(Count(output, kRefused), 1) << "drawn through the table: " << output;
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(IDraw(0x7777, nullptr, &dest, 0, 0, 0, 0), testing::ExitedWithCode(1), "bad image in ValidateImage");
  EXPECT_EXIT(IDrawMasked(image, nullptr, &dest, 0, 0, 0, 0, 0), testing::ExitedWithCode(1),
              "bad image in ValidateImage");
  EXPECT_EQ(IRelease(image), kErrNone);
}

// The clip of the port is set before the table takes it; without a rect,
// the drawable's own rectangle.
TEST_F(DrawTablesTest, TheClipWithoutARectIsTheDrawablesRectangle) {
  UHandle page = AZNewHClr(sizeof(PrintRecord));
  ASSERT_NE(page, nullptr);
  reinterpret_cast<PrintRecord *>(*page)->page = Rect{0, 0, 792, 612};
  ImageID printer = 0;
  ASSERT_EQ(ICreatePrinterImage(0, 8, nullptr, &printer, page), kErrNone);
  MakePort(kPlace);
  DSetDrawFuncTable(printer);
  DSetClipRect(nullptr);
  EXPECT_TRUE(DEqualRect(&gPort.clipRect, &reinterpret_cast<PrintRecord *>(*page)->page));
  Rect box{};
  DGetRgnBox(gPort.clipRgn, &box);
  EXPECT_TRUE(DEqualRect(&box, &gPort.clipRect));
  Rect got{};
  DGetClipRect(&got);
  EXPECT_TRUE(DEqualRect(&got, &gPort.clipRect)) << "the PostScript table keeps what it was given";
  const Rect asked{10, 20, 30, 40};
  DSetClipRect(&asked);
  DGetClipRect(&got);
  EXPECT_TRUE(DEqualRect(&got, &asked));
  EXPECT_TRUE(DEqualRect(&gPort.clipRect, &asked));
  EXPECT_EQ(IRelease(printer), kErrNone);
  AZDisposeHandle(page);
}

TEST_F(DrawTablesTest, TheOriginIsThePackedPoint) {
  MakePort(kPlace);
  const struct { int32 h, v; } kCases[] = {{0, 0}, {12, -7}, {-300, 450}, {32767, -32768}};
  for (const auto &c : kCases) {
    DSetOrigin(int32(uInt32(uInt16(c.v)) | uInt32(uInt16(c.h)) << 16));
    EXPECT_EQ(gPort.originH, c.h);
    EXPECT_EQ(gPort.originV, c.v);
  }
  // A recording port records the origin and still keeps it.
  gPort.recording = 1;
  DSetOrigin(int32(uInt32(uInt16(3)) | uInt32(uInt16(4)) << 16));
  gPort.recording = 0;
  EXPECT_EQ(gPort.originH, 4);
  EXPECT_EQ(gPort.originV, 3);
}

TEST_F(DrawTablesTest, PostScriptPenPositionIsPacked) {
  UHandle page = AZNewHClr(sizeof(PrintRecord));
  ASSERT_NE(page, nullptr);
  ImageID printer = 0;
  ASSERT_EQ(ICreatePrinterImage(0, 8, nullptr, &printer, page), kErrNone);
  DSetDrawFuncTable(printer);
  DCurrentDrawFuncTable()->penPos = Point{-2, 300};
  int32 packed = 0;
  DGetPenPos(&packed);
  EXPECT_EQ(packed, int32(0x012CFFFE));
  EXPECT_EQ(DIsPixelPort(), 0);
  DSetDrawFuncTable(0);
  EXPECT_EQ(IRelease(printer), kErrNone);
  AZDisposeHandle(page);
}

// Each channel keeps the factor of itself and takes the rest from the
// colour; a channel equal to the colour's stays.
TEST_F(DrawTablesTest, AFadeMixesThePortsPixelsWithTheColour) {
  // The fade reads and writes the port through the 3-D pixel exchange,
  // whose buffer takes the engine's palette.
  draw_fixture::LoadTestPalette();
  MakePort(kPlace);
  const auto dc = platform::HDC(gPort.hdc);
  ASSERT_NE(dc, 0u);
  const platform::HBRUSH brush = platform::CreateSolidBrush(platform::RGB(255, 0, 100));
  const platform::HGDIOBJ old = platform::SelectObject(dc, brush);
  ASSERT_TRUE(platform::PatBlt(dc, 0, 0, 20, 20, platform::PATCOPY));
  const Rect faded{2, 2, 4, 6};  // device coordinates; the engine's are these plus the origin
  Rect engine = faded;
  DOffsetRect(&engine, int16(gPort.originH), int16(gPort.originV));
  DFadeRect(&engine, 0x0000FF, 0.4f);
  // 255 x 0.4 + 0 = 102; 0 stays (the colour's green); 100 x 0.4 + 255 x 0.6 = 193.
  EXPECT_EQ(platform::GetPixel(dc, 2, 2), platform::RGB(102, 0, 193));
  EXPECT_EQ(platform::GetPixel(dc, 5, 3), platform::RGB(102, 0, 193));
  EXPECT_EQ(platform::GetPixel(dc, 6, 3), platform::RGB(255, 0, 100)) << "right of the rect";
  EXPECT_EQ(platform::GetPixel(dc, 2, 4), platform::RGB(255, 0, 100)) << "below the rect";
  // Recording leaves the pixels alone.
  gPort.recording = 1;
  DFadeRect(&engine, 0x0000FF, 0.4f);
  gPort.recording = 0;
  EXPECT_EQ(platform::GetPixel(dc, 2, 2), platform::RGB(102, 0, 193));
  (void)platform::SelectObject(dc, old);
  EXPECT_TRUE(platform::DeleteObject(brush));
}

TEST_F(DrawTablesTest, BlackAndWhiteIsTakenOnlyByDeepPorts) {
  MakePort(kPlace);
  ASSERT_GT(gPort.depth, 1);
  DSetBW(1);
  EXPECT_EQ(DIsBW(), 1);
  DSetBW(0);
  EXPECT_EQ(DIsBW(), 0);
  gPort.depth = 1;
  gPort.bw = 1;
  DSetBW(0);
  EXPECT_EQ(gPort.bw, 1);
  EXPECT_EQ(DIsRecordingPicture(), 0);
}

// Run in a process of its own: before any port chose a table, the calls
// that check for one do nothing.
TEST(DrawTablesFreshProcessTest, DISABLED_WithoutATableCheckingCallsDoNothing) {
  ASSERT_EQ(DCurrentDrawFuncTable(), nullptr);
  const Rect r{1, 2, 3, 4};
  if (IDraw(5, nullptr, &r, 0, 0, 0, 0) != 0) std::exit(3);
  DSetClipRect(&r);
  if (gPort.clipRgn != 0 || gPort.clipRect.right != 0) std::exit(4);
  Rect out{9, 9, 9, 9};
  DGetClipRect(&out);
  if (out.top != 9) std::exit(5);
  const std::string output = CaptureDebugOutput([] {
    if (DGetDepth() != 0) std::exit(6);
  });
  if (output.find("drawing without a port") == std::string::npos) std::exit(7);
}

TEST(DrawTablesFreshTest, WithoutATableCheckingCallsDoNothing) {
  std::string output;
  const int code = RunChild(std::string(ZR_BIN_DIR) + "/draw_tests",
                            {"draw_tests", "--gtest_also_run_disabled_tests",
                             "--gtest_filter=DrawTablesFreshProcessTest.DISABLED_WithoutATableCheckingCallsDoNothing"},
                            &output);
  EXPECT_EQ(code, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace draw_tables_test
