// The engine palette: realized into a device context on request, realized
// by the root window when the system palette changes or the engine may
// take it (every shown window is then invalidated), handed on by engine
// windows to the OS windows inside them, and deleted when the window
// system ends.
#include "ui/windows/window_palette.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/window/window.h"
#include "tests/support/debug_capture.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"
#include "zr/draw.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace window_palette_test {
using platform::COLORREF;
using platform::HWND;
using platform::RGB;

int32 Ignore(WEventRec *, intptr_t) { return 0; }

platform::HPALETTE MakePalette(std::initializer_list<COLORREF> colours) {
  std::vector<uint8_t> block(sizeof(platform::LOGPALETTE) + colours.size() * sizeof(platform::PALETTEENTRY));
  auto *description = reinterpret_cast<platform::LOGPALETTE *>(block.data());
  description->palVersion = 0x300;
  description->palNumEntries = uint16_t(colours.size());
  int i = 0;
  for (COLORREF c : colours) description->palPalEntry[i++] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0};
  return platform::CreatePalette(description);
}

bool HasPendingUpdate(WindHandle window) {
  platform::RECT r{};
  return platform::GetUpdateRect(WGetHWND(window), &r, false);
}

// The messages the OS windows inside an engine window were sent.
struct Seen {
  HWND window;
  platform::UINT message;
  platform::WPARAM wParam;
  bool operator==(const Seen &) const = default;
};
std::vector<Seen> gSeen;

platform::LRESULT RecordingProc(HWND window, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (message == kPaletteChanged || message == kQueryNewPalette) gSeen.push_back({window, message, wParam});
  return platform::DefWindowProcA(window, message, wParam, lParam);
}

class WindowPaletteTest : public UiTest {
 protected:
  static constexpr const char *kInsideClass = "ZRPaletteTestInside";

  void SetUp() override {
    UiTest::SetUp();
    gSeen.clear();
    platform::WNDCLASSEXA wc{0, RecordingProc, 0, nullptr, 0, 0, 0, kInsideClass};
    ASSERT_NE(platform::RegisterClassExA(&wc), 0);
  }
  void TearDown() override {
    for (HWND h : made_)
      if (platform::IsWindow(h)) platform::DestroyWindow(h);
    EXPECT_TRUE(platform::UnregisterClassA(kInsideClass, nullptr));
    UiTest::TearDown();
    EXPECT_EQ(gDefaultWinPalette, 0u) << "the window system's end deletes the palette";
  }

  static WindHandle Make(bool visible) {
    const Rect place{20, 20, 60, 80};
    const WindHandle w = WCreate(kWStyleDocument, nullptr, Ignore, &place, 0, visible ? 1 : 0, 0);
    EXPECT_NE(w, 0);
    return w;
  }

  HWND MakeInside(HWND parent) {
    const HWND h = platform::CreateWindowExA(0, kInsideClass, "", platform::WS_CHILD | platform::WS_VISIBLE, 0, 0, 10,
                                             10, parent, 0, nullptr, nullptr);
    EXPECT_NE(h, 0u);
    made_.push_back(h);
    return h;
  }
  // An OS window of the engine's thread that is no engine window.
  HWND MakeOutside() {
    const HWND h =
        platform::CreateWindowExA(0, kInsideClass, "", platform::WS_POPUP, 0, 0, 10, 10, 0, 0, nullptr, nullptr);
    EXPECT_NE(h, 0u);
    made_.push_back(h);
    return h;
  }

  static platform::LRESULT SendToRoot(platform::UINT message, platform::WPARAM wParam) {
    return platform::SendMessage(WRootOSWindow(), message, wParam, 0);
  }

 private:
  std::vector<HWND> made_;
};

// On a screen of 8 bits a context's colours come from the realized engine
// palette; without one nothing is realized.
TEST_F(WindowPaletteTest, RealizingSelectsTheEnginePaletteIntoTheContext) {
  const platform::MonitorConfig monitor{{0, 0, 640, 480}, {0, 0, 640, 480}, 8, 96};
  ASSERT_TRUE(platform::SetMonitors(&monitor, 1));
  // A memory context starts on a one-bit bitmap, which shows only black
  // and white; a bitmap of the screen's kind shows the palette's colours.
  const platform::HDC dc = platform::CreateCompatibleDC(0);
  ASSERT_NE(dc, 0u);
  const platform::HBITMAP bitmap = platform::CreateBitmap(1, 1, 1, 32, nullptr);
  const platform::HGDIOBJ previous = platform::SelectObject(dc, bitmap);
  EXPECT_EQ(WRealizePalette(dc, 0), 0) << "no engine palette yet";
  EXPECT_EQ(platform::GetNearestColor(dc, RGB(250, 12, 3)), RGB(255, 0, 0)) << "the default palette stays";

  gDefaultWinPalette = MakePalette({RGB(0, 0, 0), RGB(200, 10, 10), RGB(10, 200, 10)});
  ASSERT_NE(gDefaultWinPalette, 0u);
  EXPECT_EQ(WRealizePalette(dc, 0), 3);
  EXPECT_EQ(platform::GetNearestColor(dc, RGB(250, 12, 3)), RGB(200, 10, 10));
  EXPECT_EQ(WRealizePalette(0, 0), 0) << "no context";

  (void)platform::SelectPalette(dc, platform::HPALETTE(platform::GetStockObject(platform::DEFAULT_PALETTE)), false);
  (void)platform::SelectObject(dc, previous);
  EXPECT_TRUE(platform::DeleteObject(bitmap));
  EXPECT_TRUE(platform::DeleteDC(dc));
  ASSERT_TRUE(platform::SetMonitors(nullptr, 0));
}

// The root window realizes the palette in its own context. At 32 bits
// nothing changes, so only the engine being offered the palette
// invalidates the shown windows; a change the root made itself is no news.
TEST_F(WindowPaletteTest, TheRootWindowInvalidatesTheShownWindowsWhenOfferedThePalette) {
  const WindHandle shown = Make(true);
  const WindHandle hidden = Make(false);
  gDefaultWinPalette = MakePalette({RGB(0, 0, 0), RGB(255, 255, 255)});
  const int palettes = platform::GdiLiveObjects(platform::OBJ_PAL);
  const HWND outside = MakeOutside();
  const struct {
    const char *name;
    platform::UINT message;
    platform::WPARAM changing;
    bool invalidates;
  } cases[] = {
      {"changed by another window", kPaletteChanged, outside, false},
      {"changed by the root window", kPaletteChanged, WRootOSWindow(), false},
      {"offered to the engine", kQueryNewPalette, 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    platform::ValidateRect(WGetHWND(shown), nullptr);
    platform::ValidateRect(WGetHWND(hidden), nullptr);
    EXPECT_EQ(SendToRoot(c.message, c.changing), 0) << "no colour changed";
    EXPECT_EQ(HasPendingUpdate(shown), c.invalidates);
    EXPECT_FALSE(HasPendingUpdate(hidden));
    EXPECT_EQ(WPaletteRealized(), 0) << "nothing changed, so nothing was realized";
  }
  EXPECT_EQ(platform::GdiLiveObjects(platform::OBJ_PAL), palettes) << "the root's context gave the palette back";
  const platform::HDC rootDC = platform::GetDC(WRootOSWindow());
  EXPECT_EQ(platform::GetCurrentObject(rootDC, platform::OBJ_PAL), platform::GetStockObject(platform::DEFAULT_PALETTE))
      << "the old palette is selected again";
  EXPECT_EQ(platform::ReleaseDC(WRootOSWindow(), rootDC), 1);
}

TEST_F(WindowPaletteTest, WithoutAnEnginePaletteTheRootWindowReportsIt) {
  const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(SendToRoot(kQueryNewPalette, 0), 0); });
  EXPECT_NE(out.find("ZRFrameProc: WM_PALETTECHANGED but no gDefaultWinPalette !!"), std::string::npos) << out;
}

// An engine window hands both messages to the OS windows inside it, but
// not a change it made itself.
TEST_F(WindowPaletteTest, EngineWindowsHandThePaletteMessagesToTheWindowsInside) {
  const WindHandle w = Make(true);
  const HWND os = WGetHWND(w);
  const HWND first = MakeInside(os);
  const HWND second = MakeInside(os);
  const HWND outside = MakeOutside();
  (void)platform::SendMessage(os, kPaletteChanged, outside, 0);
  (void)platform::SendMessage(os, kPaletteChanged, os, 0);
  (void)platform::SendMessage(os, kQueryNewPalette, 0, 0);
  std::vector<Seen> inside;
  for (const Seen &s : gSeen)
    if (s.window != outside) inside.push_back(s);
  EXPECT_EQ(inside.size(), 4u);
  for (HWND child : {first, second}) {
    SCOPED_TRACE(child);
    EXPECT_EQ(std::count(inside.begin(), inside.end(), Seen{child, kPaletteChanged, outside}), 1);
    EXPECT_EQ(std::count(inside.begin(), inside.end(), Seen{child, kQueryNewPalette, 0}), 1);
  }
}

TEST_F(WindowPaletteTest, TheWindowSystemsEndDeletesThePalette) {
  const int palettes = platform::GdiLiveObjects(platform::OBJ_PAL);
  gDefaultWinPalette = MakePalette({RGB(1, 2, 3)});
  ASSERT_EQ(platform::GdiLiveObjects(platform::OBJ_PAL), palettes + 1);
  WTermWindowSystem();
  EXPECT_EQ(platform::GdiLiveObjects(platform::OBJ_PAL), palettes);
  EXPECT_EQ(gDefaultWinPalette, 0u);
  ASSERT_EQ(WInitWindowSystem(), kErrNone);  // for the fixture's own ending
}
}  // namespace window_palette_test
