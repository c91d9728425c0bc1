// Labels in the classic look, drawn from a record of "A" in the bitmap
// face "ZrTest" (capitals five pixels wide, seven rows above the baseline
// of a 10-pixel cell), on both colour looks: the text in colour 25 +
// state on a transparent background, shifted one pixel right and down for
// states 1 and 2, and the caller's record left as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/system_look.h"
#include "tests/draw/system_look_fixture.h"
#include "tests/support/leak_check.h"
#include "tests/ui/text/text_draw_fixture.h"
#include "ui/fonts/font_table.h"

namespace system_look_label_test {
using text_draw_fixture::kGreen;

constexpr DColor kWhite = 0xFFFFFF, kBlack = 0x000000;

class SystemLookLabelTest : public text_draw_fixture::TextDrawTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TextDrawTest::SetUp();
    look_ = system_look_fixture::OtherLook();
    if (GetParam()) platform::SystemLookSetFixture(&look_);
    DRefreshSystemColors();
  }
  void TearDown() override {
    platform::SystemLookSetFixture(nullptr);
    DRefreshSystemColors();
    TextDrawTest::TearDown();
  }
  // A record of "A" in the colour on white in the 8 x 10 view at the
  // device's top-left.
  TextRecHandle Label(DColor colour) {
    TextRecHandle record = Record("A", 0, Device(0, 0, 8, 10), kWhite);
    textrec::HeaderRun(record).colour = colour;
    return record;
  }
  // '.' white, '#' black, 'g' green, 'a' the system colour of the entry.
  static text_picture::Legend LegendWith(int32 entry) {
    return {{'.', kWhite}, {'#', kBlack}, {'g', kGreen}, {'a', SystemColorTable()[entry]}};
  }

  platform::SystemLook look_;
};

// "A" in 'a' on the green device, where a transparent label leaves it.
const char *const kTransparent = R"(
    gggggggggg
    ggaggggggg
    gagagggggg
    agggaggggg
    agggaggggg
    aaaaaggggg
    agggaggggg
    agggaggggg
    gggggggggg
    gggggggggg
    gggggggggg
)";
// The same one pixel right and down.
const char *const kTransparentShifted = R"(
    gggggggggg
    gggggggggg
    gggagggggg
    ggagaggggg
    gagggagggg
    gagggagggg
    gaaaaagggg
    gagggagggg
    gagggagggg
    gggggggggg
    gggggggggg
)";
// A label already in its colour is drawn as it is, on its white view.
const char *const kOwnBackground = R"(
    ........gg
    ..a.....gg
    .a.a....gg
    a...a...gg
    a...a...gg
    aaaaa...gg
    a...a...gg
    a...a...gg
    ........gg
    ........gg
    gggggggggg
)";
const char *const kOwnBackgroundShifted = R"(
    gggggggggg
    g........g
    g..a.....g
    g.a.a....g
    ga...a...g
    ga...a...g
    gaaaaa...g
    ga...a...g
    ga...a...g
    g........g
    g........g
)";

TEST_P(SystemLookLabelTest, ColourBackgroundAndShiftOfEachState) {
  const struct {
    const char *what;
    int32 state;
    DColor recordColour;
    int32 entry;
    const char *picture;
  } kCases[] = {
      {"normal", 0, kBlack, 25, kTransparent},
      {"state 1 shifts", 1, kBlack, 26, kTransparentShifted},
      {"state 2 shifts", 2, kBlack, 27, kTransparentShifted},
      {"state 3", 3, kBlack, 28, kTransparent},
      {"another state takes colour 25", 5, kBlack, 25, kTransparent},
      {"already in colour 25", 0, LookColor(25), 25, kOwnBackground},
      {"already in colour 26, shifted", 1, LookColor(26), 26, kOwnBackgroundShifted},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    FillDevice(0, 0, 10, 11, kGreen);
    TextRecHandle record = Label(c.recordColour);
    DrawSystemLabel(record, c.state);
    EXPECT_TRUE(Matches(c.what, 10, 11, LegendWith(c.entry), c.picture));
  }
}

// The copy is recoloured through a selection of its whole text. A copy
// of a record that keeps its highlight shows its selection when drawn, so
// it must show the record's own caret, not that whole selection: the
// label looks as the text drawing draws a record made in colour 25 on a
// transparent background with the same caret shown.
TEST_P(SystemLookLabelTest, AKeptHighlightShowsTheRecordsOwnSelection) {
  TextRecHandle made = Label(LookColor(25));
  textrec::Background(made) = kDTransparent;
  textrec::Mode(made) |= kTextModeKeepHighlight;
  textrec::Flags(made) |= kTextRecHighlightShown;
  FillDevice(0, 0, 10, 11, kGreen);
  TDraw(made);
  const std::vector<uint32_t> expected = draw_fixture::ReadPixels(0, 0, 10, 11);
  TextRecHandle label = Label(kBlack);
  textrec::Mode(label) |= kTextModeKeepHighlight;
  FillDevice(0, 0, 10, 11, kGreen);
  DrawSystemLabel(label, 0);
  EXPECT_EQ(draw_fixture::ReadPixels(0, 0, 10, 11), expected);
}

// What a caller can see of its record, written out: rects, colours,
// selection, runs, text and the font's references.
std::string Snapshot(TextRecHandle record, FontIndex font) {
  Rect view{};
  TGetRect(record, &view, nullptr);
  const LRect dest = textrec::DestRect(record);
  DColor text = 0, background = 0, run = 0;
  TGetColors(record, &text, &background);
  TGetStyleRun(record, 0, nullptr, &run, nullptr, nullptr);
  return testing::PrintToString(std::vector<int64_t>{
             view.top, view.left, view.bottom, view.right, dest.top, dest.left, dest.bottom, dest.right, text,
             background, run, textrec::SelStart(record), textrec::SelEnd(record), TGetNStyleRuns(record),
             int64_t(reinterpret_cast<uintptr_t>(TGetText(record))), FontEntryAt(font)->refCount}) +
         " " + textkit::TextOf(record);
}

TEST_P(SystemLookLabelTest, TheCallersRecordIsUnchangedAndNothingLeaks) {
  TextRecHandle record = Label(kBlack);
  TSelectText(record, 0, 1);
  const std::string before = Snapshot(record, font_);
  for (int32 state : {0, 1, 2, 3}) {
    SCOPED_TRACE(state);
    DrawSystemLabel(record, state);
    EXPECT_EQ(Snapshot(record, font_), before);
    ExpectNoLeak("label", [&] { DrawSystemLabel(record, state); });
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, SystemLookLabelTest, ::testing::Bool(), system_look_fixture::LookName);

}  // namespace system_look_label_test
