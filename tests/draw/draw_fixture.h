// Drawing tests over the window system: the image table and the shared
// window image made for each test, windows made on request, and every
// port, table and colour table given back after it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/window/window.h"
#include "tests/support/debug_capture.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"
#include "zr/colors.h"
#include "zr/draw.h"
#include "zr/draw_port.h"
#include "zr/memory.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace draw_fixture {

inline int32 IgnoreEvents(WEventRec *, intptr_t) { return 0; }

inline DColor Rgb(uInt32 r, uInt32 g, uInt32 b) { return r << 16 | g << 8 | b; }
inline DColor Grey(uInt32 v) { return Rgb(v, v, v); }

// The application palette of the tests: per index {4-bit, 8-bit}, the
// cubes in index order and the greys after them, after a leading word.
inline UHandle TestPalette() {
  const uInt32 six[] = {0, 51, 102, 153, 204, 255}, five[] = {0, 64, 128, 192, 255};
  std::vector<uInt32> words{221};
  for (uInt32 i = 0; i < 221; ++i) {
    words.push_back(i < 125   ? Rgb(five[i / 25], five[i / 5 % 5], five[i % 5])
                    : i < 129 ? Grey(32 + 64 * (i - 125))
                              : 0);
    words.push_back(i < 216 ? Rgb(six[i / 36], six[i / 6 % 6], six[i % 6]) : Grey(25 + 51 * (i - 216)));
  }
  UHandle h = nullptr;
  EXPECT_EQ(AZNewHandleFromPtr(words.data(), &h, int32(words.size() * 4)), kErrNone);
  return h;
}

// The test palette as the application palette (the default palette is
// deleted by the window system's end).
inline void LoadTestPalette() {
  const uInt32 count = 0;
  UHandle list = nullptr;
  ASSERT_EQ(AZNewHandleFromPtr(&count, &list, 4), kErrNone);
  ASSERT_EQ(DSetAppColors(list, TestPalette()), kErrNone);
}

class DrawTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    WSetApplicationInactive(0);
    ASSERT_EQ(IInitImages(64), kErrNone);
    ASSERT_EQ(WReserveWindowImage(), kErrNone);
  }
  void TearDown() override {
    WSetLazyPort(0);
    WSetLazyPort(1);
    WSetPort(0);
    for (WindHandle w : windows_)
      if (WIsListedWindow(w)) WDestroy(w);
    WForgetWindowImage();
    IShutdownImages();
    DDisposeAppColors();
    (void)platform::SetMonitors(nullptr, 0);
    UiTest::TearDown();
  }

  // A window of the style at the global content rect, made the port.
  WindHandle MakePort(const Rect &global, bool visible = true, int32 style = kWStyleDocument) {
    const WindHandle w = WCreate(style, nullptr, IgnoreEvents, &global, 0, visible ? 1 : 0, 0);
    EXPECT_NE(w, 0);
    windows_.push_back(w);
    WSetPort(w);
    return w;
  }

  static void DeclareScreen(int32 depth) {
    const platform::MonitorConfig monitor{{0, 0, 1024, 768}, {0, 0, 1024, 768}, depth, 96};
    ASSERT_TRUE(platform::SetMonitors(&monitor, 1));
  }

  std::vector<WindHandle> windows_;
};

// The w x h device pixels of the port from (x, y), as 0x00RRGGBB words
// row by row (what text pictures compare).
inline std::vector<uint32_t> ReadPixels(int x, int y, int w, int h) {
  std::vector<uint32_t> pixels;
  for (int row = y; row < y + h; ++row) {
    for (int column = x; column < x + w; ++column) {
      const platform::COLORREF c = platform::GetPixel(platform::HDC(gPort.hdc), column, row);
      pixels.push_back((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
    }
  }
  return pixels;
}

// How often the text occurs in the output.
inline int Count(const std::string &output, const std::string &text) {
  int n = 0;
  for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
  return n;
}

}  // namespace draw_fixture
