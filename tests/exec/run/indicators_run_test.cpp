// Values of a running VI on its panel, end to end: indicators.vi, written by
// the fixture builders (as zrvifix writes it), is opened from a folder with
// its panel in the headless display and run on an execution thread. Its
// compiled code writes its three indicators through the data space's
// copy-in procedure, as compiled code writes indicators; the main thread
// drains the VI's update queue and the panel window's capture equals the
// picture painted by hand from the drawing rules (a cluster's elements
// included). The next run starts with
// the indicators cleared to their defaults (that run writes nothing, so
// the panel keeps showing the defaults).
//
// indicator-writes.vi writes its numeric indicator 10,000 times in one run
// while the test clock moves on a millisecond at a time: the batching timer
// lets the panel show a value at most once a period ("FPUpdateRate"), and
// the last value written is the one left on the panel.
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/vi_builder_fixtures.h"
#include "tests/exec/exec_fixture.h"
#include "tests/support/desktop_kit.h"
#include "tests/support/test_clock.h"
#include "tests/support/test_fonts.h"
#include "zr/draw.h"
#include "zr/fonts.h"
#include "zr/fpdco.h"
#include "zr/linker.h"
#include "zr/main_event_services.h"
#include "zr/pens.h"
#include "zr/ui_services.h"
#include "zr/update_queue.h"
#include "zr/vi.h"
#include "zr/vi_run.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {

// The glyphs of ZrTest, drawn by hand from its bitmap font: each glyph's
// rows from its first row in the 10-row line, and its advance.
struct Glyph {
  std::vector<std::string> rows;
  int firstRow;
  int advance;
};
const Glyph &GlyphOf(char c) {
  static const Glyph a{{"..#..", ".#.#.", "#...#", "#...#", "#####", "#...#", "#...#"}, 1, 6};
  static const Glyph b{{"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}, 1, 6};
  static const Glyph w{{"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}, 1, 6};
  static const Glyph i{{"#", ".", "#", "#", "#", "#", "#"}, 1, 2};
  static const Glyph l{{"#", "#", "#", "#", "#", "#", "#", "#"}, 0, 2};
  static const Glyph blank{{}, 0, 4};
  switch (c) {
    case 'A': return a;
    case 'B': return b;
    case 'W': return w;
    case 'i': return i;
    case 'l': return l;
    default: return blank;
  }
}

// White paper of width x height with texts painted from their rects'
// top-left corners.
std::string Painted(int width, int height, const std::vector<std::pair<std::pair<int, int>, std::string>> &texts) {
  std::vector<std::string> rows(size_t(height), std::string(size_t(width), '.'));
  for (const auto &[at, text] : texts) {
    int x = at.first;
    for (const char c : text) {
      const Glyph &glyph = GlyphOf(c);
      for (size_t row = 0; row < glyph.rows.size(); ++row)
        for (size_t column = 0; column < glyph.rows[row].size(); ++column)
          if (glyph.rows[row][column] == '#') rows[size_t(at.second + glyph.firstRow) + row][size_t(x) + column] = '#';
      x += glyph.advance;
    }
  }
  std::string picture = "\n";
  for (const std::string &row : rows) picture += row + "\n";
  return picture;
}

class IndicatorsRunTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    ASSERT_TRUE(zrtest::PinTestFonts());
    ASSERT_EQ(TXInitFonts(), kErrNone);
    desktop_.emplace(320, 240);
    ASSERT_NO_FATAL_FAILURE(StartForVIs());
    ASSERT_EQ(WReserveWindowImage(), kErrNone);
    ASSERT_EQ(DInitDrawMgr(), kErrNone);
    viFolder_ = MakeTempFolder();
    ASSERT_FALSE(viFolder_.empty());
  }
  void TearDown() override {
    WSetPort(0);
    EndForVIs();
    DDisposeDrawMgr();
    WForgetWindowImage();
    ExecTest::TearDown();
    desktop_.reset();
    TXFinishFonts();
  }
  static bool RunsToIdle(const VI *vi) {
    return ServeEventsUntil([vi] { return (vi->execState & 0xF) == kVIStateIdle; });
  }
  // What the main thread does when the run's updates wake it: the VI's
  // update queue is drained, then the window's changes are drawn.
  desktop_kit::Capture DrainAndCapture(VI *vi) {
    ProcessUpdateQueue(vi->dataSpace, vi, true);
    desktop_->PumpUntilIdle();
    return desktop_->Window(WGetHWND(vi->panelWindow), true);
  }

  // Opens the fixture written to the VI folder, its panel open; kOpenRun
  // in extra also starts a run.
  VI *Open(const std::string &name, const Bytes &bytes, int32 extra) {
    const std::string file = viFolder_ + "/" + name;
    WriteFile(file, std::string(bytes.begin(), bytes.end()));
    Path path = nullptr;
    if (FTextToPath(reinterpret_cast<const uInt8 *>(file.data()), int32(file.size()), &path) != kErrNone)
      return nullptr;
    VI *vi = nullptr;
    return OpenInstrument(&path, &vi, kOpenPanel | kOpenQuiet | extra) == kErrNone ? vi : nullptr;
  }

  std::optional<desktop_kit::TestDesktop> desktop_;
  std::string viFolder_;
};

TEST_F(IndicatorsRunTest, ARunsValuesAppearOnItsPanelAndTheNextRunStartsCleared) {
  VI *vi = Open("indicators.vi", vifix::IndicatorsVI(), kOpenRun);
  ASSERT_NE(vi, nullptr);
  ASSERT_NE(vi->panelWindow, 0) << "its panel window opened";
  ASSERT_TRUE(RunsToIdle(vi)) << "the run ended";
  const text_picture::Legend legend{{'.', 0xFFFFFF}, {'#', 0x000000}};
  // 171 in "%x", the string, true (the face's item "W"), the cluster
  // {11, "A"}.
  desktop_kit::Capture capture = DrainAndCapture(vi);
  ASSERT_EQ(capture.width, 44);
  ASSERT_EQ(capture.height, 28);
  EXPECT_TRUE(desktop_kit::Matches(
      "after the first run", capture, legend,
      Painted(44, 28, {{{2, 2}, "AB"}, {{18, 2}, "Wil"}, {{34, 2}, "W"}, {{4, 15}, "B"}, {{16, 15}, "A"}}).c_str()));

  // The next run clears the indicators when it starts and writes nothing:
  // 0 (drawn in a glyph the face lacks, blank), the empty string, false
  // (the face's item "l"), the cluster {0, ""}.
  ASSERT_EQ(DoRunCommand(*vi->dataSpace, 0, 0), kErrNone);
  ASSERT_TRUE(RunsToIdle(vi)) << "the second run ended";
  capture = DrainAndCapture(vi);
  EXPECT_TRUE(desktop_kit::Matches("after the second run", capture, legend, Painted(44, 28, {{{34, 2}, "l"}}).c_str()));
  EXPECT_EQ(*reinterpret_cast<int32 *>(*vi->dataSpace + vifix::kIndicatorsCounter), 2) << "both runs ran";
}

TEST_F(IndicatorsRunTest, TenThousandWritesShowTheLastValueAtMostOnceAPeriod) {
  constexpr int32 kLastWritten = 171;
  TestClock clock(1000);
  // The window timers, which the main loop's start makes, on the test
  // clock.
  struct Timers {
    Timers() { made = WTimerInit() == kErrNone; }
    ~Timers() { WTimerTerm(); }
    bool made;
  } timers;
  ASSERT_TRUE(timers.made);
  const int32 period = PanelTransfer().updateRate;
  ASSERT_EQ(period, 10) << "the default batching period";
  VI *vi = Open("indicator-writes.vi", vifix::IndicatorWritesVI(), 0);
  ASSERT_NE(vi, nullptr);
  ASSERT_NE(vi->panelWindow, 0) << "its panel window opened";
  desktop_->PumpUntilIdle();
  ResetUpdateDrainReport();
  const uInt32 start = TestClock::Now();
  ASSERT_EQ(DoRunCommand(*vi->dataSpace, 0, 0), kErrNone);

  // The main loop: every waiting event is handled, and time moves on by a
  // millisecond for every 100 values the run writes (after the last one,
  // or when the run makes no progress, at every turn), so that the 10,000
  // writes span about a hundred milliseconds, ten periods; due timers then
  // post their events. A display is an event whose handling showed values
  // (a drain shows every control waiting in it); each is stamped with the
  // time it happened at.
  HeapUpdateQueue *queue = DSField<HeapUpdateQueue *>(*vi->dataSpace, ZR_DS_UPDATE_QUEUE);
  ASSERT_NE(queue, nullptr);
  const auto waiting = [queue] {
    ThMutexLock lock(queue->lock);
    return queue->count;
  };
  std::vector<uInt32> shownAt;
  int32 *written = reinterpret_cast<int32 *>(*vi->dataSpace + vifix::kIndicatorsNumberSource);
  int32 tickedAt = __atomic_load_n(written, __ATOMIC_RELAXED), idle = 0;
  const auto serve = [&] {
    const int32 now = __atomic_load_n(written, __ATOMIC_RELAXED);
    if (now - tickedAt >= 100 || now == kLastWritten || ++idle >= 1000) {
      tickedAt = now;
      idle = 0;
      clock.Advance(1);
      (void)WCheckTimers();
    }
    WEventRec event;
    bool any = false;
    while (WGetNextEvent(&event)) {
      const int32 before = UpdateDrainReportCounts().shown;
      (void)ZRMainEventProc(&event, 0);
      if (UpdateDrainReportCounts().shown != before) shownAt.push_back(TestClock::Now());
      any = true;
    }
    if (!any) std::this_thread::yield();  // lets the execution thread on
  };
  const auto settled = [&] {
    return (vi->execState & 0xF) == kVIStateIdle && DeferredUpdateCount() == 0 && waiting() == 0;
  };
  int32 steps = 0;
  for (; steps < 2000000 && !settled(); ++steps) serve();
  ASSERT_TRUE(settled()) << "the run ended and its updates were drained: state " << (vi->execState & 0xF) << ", "
                         << DeferredUpdateCount() << " registered, " << waiting() << " waiting, run "
                         << *reinterpret_cast<int32 *>(*vi->dataSpace + vifix::kIndicatorsCounter) << ", value "
                         << *reinterpret_cast<int32 *>(*vi->dataSpace + vifix::kIndicatorsNumberSource) << ", "
                         << shownAt.size() << " shown";
  EXPECT_EQ(*reinterpret_cast<int32 *>(*vi->dataSpace + vifix::kIndicatorsCounter), 1) << "one run";
  EXPECT_EQ(UpdateDrainReportCounts().dropped, 0);

  // At most one display a period: every two displays lie a period apart
  // at least, so the 10,000 writes made no more displays than periods
  // passed (plus the first).
  ASSERT_FALSE(shownAt.empty()) << "the panel showed a value";
  for (size_t i = 1; i < shownAt.size(); ++i)
    EXPECT_GE(shownAt[i] - shownAt[i - 1], uInt32(period)) << "displays " << i - 1 << " and " << i;
  const uInt32 elapsed = TestClock::Now() - start;
  EXPECT_LE(shownAt.size(), size_t(elapsed / uInt32(period) + 1)) << elapsed << " ms";
  EXPECT_LT(shownAt.size(), size_t(vifix::kIndicatorWrites));

  // The panel shows the last value written, 171 in "%x"; the others keep
  // the defaults the run cleared them to (false: the face's item "l").
  const desktop_kit::Capture capture = DrainAndCapture(vi);
  const text_picture::Legend legend{{'.', 0xFFFFFF}, {'#', 0x000000}};
  EXPECT_TRUE(desktop_kit::Matches("after 10,000 writes", capture, legend,
                                   Painted(44, 28, {{{2, 2}, "AB"}, {{34, 2}, "l"}}).c_str()));
}

}  // namespace
