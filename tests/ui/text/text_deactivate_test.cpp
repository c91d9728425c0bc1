// An active text giving up activation on the screen: the highlight it
// showed goes, unless its mode keeps it; disposing an active text does the
// same first.
#include "tests/ui/text/text_draw_fixture.h"

namespace text_deactivate_test {
using text_draw_fixture::kInk;
using text_draw_fixture::TextDrawTest;

constexpr DColor kWhite = 0xFFFFFF, kGreen = text_draw_fixture::kGreen;

// "AB" in ZrTest without a highlight.
constexpr const char *kPlainAB = R"(
    ....................gg
    ..#...####..........gg
    .#.#..#...#.........gg
    #...#.#...#.........gg
    #...#.####..........gg
    #####.#...#.........gg
    #...#.#...#.........gg
    #...#.####..........gg
    ....................gg
    ....................gg
    gggggggggggggggggggggg
)";
// The same with "B" (device columns 7 to 12) highlighted.
constexpr const char *kSelectedB = R"(
    .......######.......gg
    ..#...#...###.......gg
    .#.#..####.##.......gg
    #...#.####.##.......gg
    #...#.#...###.......gg
    #####.####.##.......gg
    #...#.####.##.......gg
    #...#.#...###.......gg
    .......######.......gg
    .......######.......gg
    gggggggggggggggggggggg
)";

class TextDeactivateTest : public TextDrawTest {
 protected:
  // "AB" drawn active with "B" selected and its highlight shown.
  TextRecHandle DrawnActive(TextRecHandle record, uInt32 mode) {
    textrec::Mode(record) = mode;
    textrec::Flags(record) |= kTextRecActive | kTextRecHighlightShown;
    textrec::SelStart(record) = 1;
    textrec::SelEnd(record) = 2;
    TDraw(record);
    EXPECT_TRUE(Matches("drawn active", 22, 11, kInk, kSelectedB));
    return record;
  }
};

TEST_F(TextDeactivateTest, TheHighlightGoesUnlessTheModeKeepsIt) {
  const struct {
    const char *what;
    uInt32 mode;
    const char *picture;
    uInt32 shown;
  } cases[] = {
      {"not kept", 0, kPlainAB, 0},
      {"kept", kTextModeKeepHighlight, kSelectedB, kTextRecHighlightShown},
  };
  for (const auto &c : cases) {
    FillDevice(0, 0, 22, 11, kGreen);
    TextRecHandle record = DrawnActive(Record("AB", 0, Device(0, 0, 20, 10), kWhite), c.mode);
    TDeactivate(record, 1);
    EXPECT_TRUE(Matches(c.what, 22, 11, kInk, c.picture));
    EXPECT_EQ(textrec::Flags(record) & (kTextRecActive | kTextRecHighlightShown), c.shown) << c.what;
  }
}

TEST_F(TextDeactivateTest, DisposingAnActiveTextTakesItsHighlightAway) {
  FillDevice(0, 0, 22, 11, kGreen);
  const Rect view = Device(0, 0, 20, 10);
  TextRecHandle record = textkit::MakeRecord("AB", 0, view, font_);
  textrec::Background(record) = kWhite;
  TXSetViewRect(record, &view);
  TDispose(DrawnActive(record, 0));
  EXPECT_TRUE(Matches("disposed", 22, 11, kInk, kPlainAB));
}

}  // namespace text_deactivate_test
