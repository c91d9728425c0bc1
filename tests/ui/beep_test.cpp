// The beep rings the display's bell and is counted.
#include "tests/support/desktop_kit.h"
#include "tests/ui/ui_fixture.h"
#include "zr/window_ops.h"

namespace beep_test {

class BeepTest : public UiTest {};

TEST_F(BeepTest, TheBeepRingsTheDisplaysBell) {
  desktop_kit::TestDesktop desktop(64, 48);
  const int32 before = WBeepCount();
  WBeep();
  WBeep();
  EXPECT_EQ(desktop.Display().Bells(), (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(WBeepCount(), before + 2);
}

}  // namespace beep_test
