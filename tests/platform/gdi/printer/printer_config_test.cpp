// Printers as the configuration names them: what a printer context tells
// of its device, and configurations that name no usable printer.
#include "platform/printer.h"
#include "tests/platform/gdi/gdi_test_kit.h"
#include "tests/platform/gdi/printer/printer_test_kit.h"

namespace printer_config_test {
using namespace platform;
using PrinterConfigTest = gdi_test_kit::GdiTest;
using printer_test_kit::PrinterSetup;

struct Caps {
  int index;
  int value;
};

// Expected values worked out by hand: a length of t tenths of a millimetre
// is t * dpi / 254 dots, rounded; a size of d dots is d * 25.4 / dpi mm.
TEST_F(PrinterConfigTest, DeviceCapsDescribeTheSheetAndItsPrintableArea) {
  PrinterSetup setup;
  setup.Configure(
      "[Plain A4]\nFolder=@PAGES@\n"
      "[Letter]\nFolder=@PAGES@\nResolution=600\nPaperWidth=2159\nPaperHeight=2794\n"
      "MarginLeft=0\nMarginTop=0\nMarginRight=0\nMarginBottom=0\n"
      "[Odd margins]\nFolder=@PAGES@\nResolution=100\nPaperWidth=1000\nPaperHeight=500\n"
      "MarginLeft=30\nMarginTop=100\nMarginRight=70\nMarginBottom=0\n");
  struct Printer {
    const char *name;
    std::vector<Caps> caps;
  } printers[] = {
      // A4 at 300 dpi: 2480.3 x 3507.9 dots; 5 mm margins of 59.06 dots.
      {"Plain A4",
       {{TECHNOLOGY, DT_RASPRINTER},
        {LOGPIXELSX, 300},
        {LOGPIXELSY, 300},
        {PHYSICALWIDTH, 2480},
        {PHYSICALHEIGHT, 3508},
        {PHYSICALOFFSETX, 59},
        {PHYSICALOFFSETY, 59},
        {HORZRES, 2362},
        {VERTRES, 3390},
        {HORZSIZE, 200},  // 199.98 mm
        {VERTSIZE, 287},  // 287.02 mm
        {BITSPIXEL, 24},
        {PLANES, 1},
        {NUMCOLORS, -1},
        {RASTERCAPS, RC_BITBLT}}},
      // Letter at 600 dpi without margins: 5100 x 6600 dots, 215.9 x 279.4 mm.
      {"letter",  // names compare without regard to case
       {{LOGPIXELSX, 600},
        {PHYSICALWIDTH, 5100},
        {PHYSICALHEIGHT, 6600},
        {PHYSICALOFFSETX, 0},
        {PHYSICALOFFSETY, 0},
        {HORZRES, 5100},
        {VERTRES, 6600},
        {HORZSIZE, 216},
        {VERTSIZE, 279}}},
      // 100 dpi: 393.7 x 196.9 dots; margins 11.8, 39.4, 27.6 and 0 dots.
      {"Odd margins",
       {{PHYSICALWIDTH, 394},
        {PHYSICALHEIGHT, 197},
        {PHYSICALOFFSETX, 12},
        {PHYSICALOFFSETY, 39},
        {HORZRES, 354},  // 394 - 12 - 28
        {VERTRES, 158},  // 197 - 39
        {HORZSIZE, 90},  // 89.9 mm
        {VERTSIZE, 40}}},
  };
  for (const Printer &printer : printers) {
    SCOPED_TRACE(printer.name);
    const HDC dc = CreateDCA("WINSPOOL", printer.name, nullptr, nullptr);
    ASSERT_NE(dc, 0u);
    EXPECT_EQ(GetObjectType(dc), OBJ_DC);
    for (const Caps &c : printer.caps) EXPECT_EQ(GetDeviceCaps(dc, c.index), c.value) << "index " << c.index;
    EXPECT_TRUE(DeleteDC(dc));
  }
}

TEST_F(PrinterConfigTest, ScreenContextsAreNoPrinters) {
  const HDC memory = CreateCompatibleDC(0);
  EXPECT_EQ(GetDeviceCaps(memory, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_EQ(GetDeviceCaps(memory, PHYSICALWIDTH), 0);
  EXPECT_TRUE(DeleteDC(memory));
}

TEST_F(PrinterConfigTest, AMissingOrFaultyPrinterGivesNoContext) {
  PrinterSetup setup;
  setup.Configure(
      "[Good]\nFolder=@PAGES@\n"
      "[No folder]\nResolution=300\n"
      "[Empty folder]\nFolder=\n"
      "[Relative folder]\nFolder=pages\n"
      "[Coarse]\nFolder=@PAGES@\nResolution=49\n"
      "[Fine]\nFolder=@PAGES@\nResolution=2401\n"
      "[Words]\nFolder=@PAGES@\nResolution=high\n"
      "[Unit]\nFolder=@PAGES@\nResolution=300dpi\n"
      "[Signed]\nFolder=@PAGES@\nMarginLeft=-5\n"
      "[Plus]\nFolder=@PAGES@\nMarginLeft=+5\n"
      "[Blank number]\nFolder=@PAGES@\nPaperWidth=\n"
      "[Overflow]\nFolder=@PAGES@\nPaperWidth=99999999999999999999\n"
      "[Narrow]\nFolder=@PAGES@\nPaperWidth=9\n"
      "[Wide]\nFolder=@PAGES@\nPaperWidth=20001\n"
      "[Deep margin]\nFolder=@PAGES@\nMarginBottom=20001\n"
      // Margins that leave no dot: 2100 tenths less 1050 and 1050.
      "[All margin]\nFolder=@PAGES@\nMarginLeft=1050\nMarginRight=1050\n"
      // 2 m square at 2400 dpi: 188976 dots a side, far past 2^26 dots.
      "[Huge]\nFolder=@PAGES@\nResolution=2400\nPaperWidth=20000\nPaperHeight=20000\n");
  const HDC good = CreateDCA(nullptr, "Good", nullptr, nullptr);
  ASSERT_NE(good, 0u) << "the file is read at all";
  EXPECT_TRUE(DeleteDC(good));
  for (const char *name :
       {"No folder", "Empty folder", "Relative folder", "Coarse", "Fine", "Words", "Unit", "Signed", "Plus",
        "Blank number", "Overflow", "Narrow", "Wide", "Deep margin", "All margin", "Huge", "Missing", ""}) {
    EXPECT_EQ(CreateDCA(nullptr, name, nullptr, nullptr), 0u) << name;
  }
  const int settings = 0;
  EXPECT_EQ(CreateDCA(nullptr, nullptr, nullptr, nullptr), 0u) << "no printer named";
  EXPECT_EQ(CreateDCA("DISPLAY", "Good", nullptr, nullptr), 0u) << "another driver";
  EXPECT_EQ(CreateDCA(nullptr, "Good", nullptr, &settings), 0u) << "settings of a dialog";
}

TEST_F(PrinterConfigTest, WithoutAConfigurationThereIsNoPrinter) {
  PrinterSetup setup;
  setup.Configure("[Good]\nFolder=@PAGES@\n");
  EnvOverrides env;
  env.Set("ZR_PRINTERS", std::nullopt);
  EXPECT_EQ(CreateDCA(nullptr, "Good", nullptr, nullptr), 0u);
  env.Set("ZR_PRINTERS", setup.Root() + "/missing.ini");
  EXPECT_EQ(CreateDCA(nullptr, "Good", nullptr, nullptr), 0u);
}
}  // namespace printer_config_test
