// Drags and own scroll bars followed through the tracking loop with
// mouse input injected from another thread while the test clock stands
// still: a drag held below the text scrolls one line for every 100 ms of
// the clock and none without it; a press on the own vertical bar's down
// arrow scrolls while held; and the own bars drawn with the text's
// position match the scroll bar service drawn with the same numbers.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "manager/time_format/time_format_internal.h"
#include "platform/window/window.h"
#include "tests/support/test_clock.h"
#include "tests/ui/text/text_edit_fixture.h"
#include "zr/scroll_bar.h"
#include "zr/window_ops.h"

namespace text_track_test {
using text_edit_fixture::kEditable;
using text_edit_fixture::TextEditTest;

const std::string kTenLines = "A\nA\nA\nA\nA\nA\nA\nA\nA\nA";

// The test clock, counting its readers: the tracking loop reads it when
// it starts a wait (its deadline) and while it waits.
std::atomic<uint32_t> gClockReads{0};
uInt32 CountedNow() {
  ++gClockReads;
  return TestClock::Now();
}

class TextTrackTest : public TextEditTest {
 protected:
  void SetUp() override {
    TextEditTest::SetUp();
    MilliSecsSetSource(CountedNow);
  }
  // Waits until the tracking loop, having handled the last event, waits
  // for the next one: it has read the clock for its deadline and again
  // while waiting. Moving the clock before that would move its deadline.
  static void Settle() {
    const uint32_t reads = gClockReads.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (int i = 0; i < 2000 && gClockReads.load() < reads + 3; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Mouse input at the port's device pixel, queued for its OS window as
  // the system would deliver it.
  void Input(platform::UINT message, int x, int y) {
    const platform::HWND os = WGetHWND(WCurrentPortWindow());
    platform::POINT screen{x, y};
    platform::ClientToScreen(os, &screen);
    const platform::LPARAM lParam = platform::LPARAM((uint32_t(uint16_t(y)) << 16) | uint16_t(x));
    const platform::WPARAM buttons = message == platform::WM_LBUTTONUP ? 0 : platform::MK_LBUTTON;
    const platform::MSG msg{os, message, buttons, lParam, TestClock::Now(), screen};
    ASSERT_TRUE(platform::QueueInputMessage(&msg));
  }
  // Waits (in real time, at most two seconds) until the tracking thread
  // has moved the text to the hidden amount.
  static bool WaitForHidden(TextRecHandle record, int32 hidden) {
    for (int i = 0; i < 2000; ++i) {
      const int32 top = __atomic_load_n(&textrec::DestRect(record).top, __ATOMIC_ACQUIRE);
      if (textrec::ViewRect(record).top - top == hidden) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // True when the text stays at the hidden amount for a while.
  static bool StaysAt(TextRecHandle record, int32 hidden) {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    return textrec::ViewRect(record).top - __atomic_load_n(&textrec::DestRect(record).top, __ATOMIC_ACQUIRE) == hidden;
  }

  // Tracks as a panel does: inside a setup of the window, which keeps
  // the port through the messages the tracking loop dispatches.
  int32 SetUpTrack(TextRecHandle record, int x, int y) {
    WSetupRec setup{};
    WSetup(WCurrentPortWindow(), &setup);
    const int32 result = TTrack(record, At(x, y), 0);
    WRestore(&setup);
    return result;
  }

  TestClock clock_{7000};
};

TEST_F(TextTrackTest, AHeldDragBelowTheTextScrollsALineEvery100Ms) {
  TextRecHandle record = LaidOut(kTenLines, kTextKindHardBreaks | kEditable, 40, 40);
  std::vector<int32> seen;
  std::thread mouse([&] {
    Input(platform::WM_MOUSEMOVE, 10, 50);  // below the text, in the window
    seen.push_back(WaitForHidden(record, 10));
    Settle();
    seen.push_back(StaysAt(record, 10));
    clock_.Advance(99);
    seen.push_back(StaysAt(record, 10));
    clock_.Advance(1);
    seen.push_back(WaitForHidden(record, 20));
    Settle();
    clock_.Advance(100);
    seen.push_back(WaitForHidden(record, 30));
    seen.push_back(StaysAt(record, 30));
    Input(platform::WM_LBUTTONUP, 10, 20);
  });
  EXPECT_EQ(SetUpTrack(record, 3, 5), kTextTrackHandled);
  mouse.join();
  EXPECT_EQ(seen, (std::vector<int32>{1, 1, 1, 1, 1, 1}))
      << "a line at the move, none before 100 ms, one at 100 and at 200";
  EXPECT_EQ(HiddenAbove(record), 30);
  EXPECT_EQ(textrec::SelStart(record), 0);
  EXPECT_EQ(textrec::SelEnd(record), 11) << "released past the end of line 5 of the scrolled text";
  EXPECT_TRUE(textrec::Flags(record) & kTextRecHighlightShown);
}

// A press on the own vertical bar's down arrow moves the text a line at
// once, again at each step while the mouse stays on it and for each
// 100 ms it is held there; the release ends it.
TEST_F(TextTrackTest, AHeldArrowOfTheOwnBarScrollsTheText) {
  const uInt32 mode = kTextKindHardBreaks | kEditable | kTextModeVScrollBar | kTextModeSmallScrollBars;
  TextRecHandle record = LaidOut(kTenLines, mode, 51, 40);
  ASSERT_EQ(textrec::ViewRect(record).right - textrec::ViewRect(record).left, 40);
  std::vector<int32> seen;
  std::thread mouse([&] {
    seen.push_back(WaitForHidden(record, 10));
    Input(platform::WM_MOUSEMOVE, 45, 36);  // the mouse held on the arrow
    seen.push_back(WaitForHidden(record, 20));
    Settle();
    seen.push_back(StaysAt(record, 20));
    clock_.Advance(100);
    seen.push_back(WaitForHidden(record, 30));
    Input(platform::WM_LBUTTONUP, 45, 36);
  });
  EXPECT_EQ(SetUpTrack(record, 45, 36), kTextTrackVBar);
  mouse.join();
  EXPECT_EQ(seen, (std::vector<int32>{1, 1, 1, 1})) << "a line at the press, at the move and after 100 ms";
  EXPECT_EQ(HiddenAbove(record), 30);
  EXPECT_EQ(TIdle(record, At(45, 36)), kTextCursorVBar);
}

// The own bars are drawn with value = hidden part, page = the view's size
// and total = the laid-out size, beside and below the view, and again
// after a scroll.
TEST_F(TextTrackTest, TheOwnBarsShowTheTextsPosition) {
  const uInt32 mode =
      uInt32(kTextKindHardBreaks) | kTextModeVScrollBar | kTextModeHScrollBar | kTextModeSmallScrollBars;
  TextRecHandle record = LaidOut("AAAAAAAAAA\nA\nA\nA\nA\nA\nA\nA\nA\nA", mode, 51, 51);
  const Rect view = textrec::ViewRect(record);
  const LRect dest = textrec::DestRect(record);
  const auto expected = [&](int32 hiddenAbove) {
    FillDevice(0, 0, 60, 60, text_draw_fixture::kGreen);
    const Rect vBar{view.top, view.right, view.bottom, int16(view.right + 11)};
    DrawSBar(&vBar, hiddenAbove, 40, 100, nullptr, nullptr, 1, kSBarSystemLook);
    const Rect hBar{view.bottom, view.left, int16(view.bottom + 11), view.right};
    DrawSBar(&hBar, view.left - dest.left, 40, dest.right - dest.left, nullptr, nullptr, 0, kSBarSystemLook);
    return draw_fixture::ReadPixels(40, 0, 11, 51);
  };
  const auto bars = [&] {
    std::vector<uint32_t> pixels = draw_fixture::ReadPixels(40, 0, 11, 51);
    const std::vector<uint32_t> below = draw_fixture::ReadPixels(0, 40, 40, 11);
    pixels.insert(pixels.end(), below.begin(), below.end());
    return pixels;
  };
  std::vector<uint32_t> want = expected(0);
  const std::vector<uint32_t> wantBelow = draw_fixture::ReadPixels(0, 40, 40, 11);
  want.insert(want.end(), wantBelow.begin(), wantBelow.end());
  FillDevice(0, 0, 60, 60, text_draw_fixture::kGreen);
  TXDrawScrollBars(record);
  EXPECT_EQ(bars(), want) << "at rest";

  want = expected(30);
  const std::vector<uint32_t> wantBelow30 = draw_fixture::ReadPixels(0, 40, 40, 11);
  want.insert(want.end(), wantBelow30.begin(), wantBelow30.end());
  FillDevice(0, 0, 60, 60, text_draw_fixture::kGreen);
  TXDrawScrollBars(record);
  TScroll(record, kTextScrollPageDown);
  EXPECT_EQ(HiddenAbove(record), 30);
  EXPECT_EQ(bars(), want) << "after Page Down";
}

}  // namespace text_track_test
