// The printer resolution as drawing reads it: 600 x 600 with a warning
// until the print module sets it, then what was set, vertical first.
#include <gtest/gtest.h>

#include "editor/print_state.h"
#include "tests/support/debug_capture.h"

namespace {

TEST(PrintStateTest, PrinterResolutionIsWarnedAboutUntilSet) {
  SetPrinterResolution(0, 0);
  int32 v = 0, h = 0;
  const std::string log = CaptureDebugOutput([&] { GetPrinterResolution(&v, &h); });
  EXPECT_NE(log.find("Printer resolution not set."), std::string::npos) << log;
  EXPECT_EQ(v, 600);
  EXPECT_EQ(h, 600);

  SetPrinterResolution(300, 150);
  const std::string quiet = CaptureDebugOutput([&] { GetPrinterResolution(&v, &h); });
  EXPECT_EQ(quiet.find("Printer resolution"), std::string::npos) << quiet;
  EXPECT_EQ(v, 300);
  EXPECT_EQ(h, 150);
  SetPrinterResolution(0, 0);
}

}  // namespace
