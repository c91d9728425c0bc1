// Selecting in text records: hit tests at character middles, past the end
// of a soft-wrapped line and above and below the text; clicks, double and
// triple clicks and drags by injected mouse events; the selection set by
// the caller; the highlight kept or taken at deactivation; the caret
// blinking on the test clock (on, then off, never inverted twice) and not
// blinking at edit level 0x200; and hand-drawn pictures of an active text
// with a caret and with a selection over two lines.
#include <chrono>
#include <thread>

#include "manager/occurrences/occurrence_internal.h"
#include "tests/support/debug_capture.h"
#include "tests/support/test_clock.h"
#include "tests/ui/text/text_edit_fixture.h"
#include "zr/thread.h"

namespace text_select_test {
using text_draw_fixture::kInk;
using text_edit_fixture::kEditable;
using text_edit_fixture::TextEditTest;

constexpr uInt32 kWordWrap = kTextKindWordWrap;
constexpr int32 kDoubleClick = 0x800, kTripleClick = 0x1000, kShift = 0x02;

// "AB AB" wrapped in a 20 x 20 view: "AB " on line 0 (offsets 0 to 3),
// "AB" on line 1, lines 10 pixels high. Offsets stand at dest left
// (device column 1) plus the widths before them (advances of 6); the
// glyphs are drawn one pixel left of that, from column 0.
constexpr const char *kPlain = R"(
    ....................
    ..#...####..........
    .#.#..#...#.........
    #...#.#...#.........
    #...#.####..........
    #####.#...#.........
    #...#.#...#.........
    #...#.####..........
    ....................
    ....................
    ....................
    ..#...####..........
    .#.#..#...#.........
    #...#.#...#.........
    #...#.####..........
    #####.#...#.........
    #...#.#...#.........
    #...#.####..........
    ....................
    ....................
)";
// The caret at offset 1: a bar two pixels wide ending at h 7 (columns 5
// and 6), the line's height, inverted.
constexpr const char *kCaretAfterA = R"(
    .....##.............
    ..#..#.###..........
    .#.#.#....#.........
    #...##....#.........
    #...##.###..........
    ######....#.........
    #...##....#.........
    #...##.###..........
    .....##.............
    .....##.............
    ....................
    ..#...####..........
    .#.#..#...#.........
    #...#.#...#.........
    #...#.####..........
    #####.#...#.........
    #...#.#...#.........
    #...#.####..........
    ....................
    ....................
)";
// The selection [1, 4]: line 0 from h 7 to the view's right, line 1 from
// the view's left edge (dest left less one) to h 7.
constexpr const char *kSelectedOverTwoLines = R"(
    .......#############
    ..#...#...##########
    .#.#..####.#########
    #...#.####.#########
    #...#.#...##########
    #####.####.#########
    #...#.####.#########
    #...#.#...##########
    .......#############
    .......#############
    #######.............
    ##.###.###..........
    #.#.##....#.........
    .###.#....#.........
    .###.#.###..........
    .....#....#.........
    .###.#....#.........
    .###.#.###..........
    #######.............
    #######.............
)";

class TextSelectTest : public TextEditTest {
 protected:
  TextRecHandle Wrapped(uInt32 editLevel = kEditable) { return LaidOut("AB AB", kWordWrap | editLevel, 20, 20); }
  // Moves the test clock on and runs the blink handler when it is due.
  void Advance(uint32_t ms) {
    clock_.Advance(ms);
    while (!OccurTimerRearm()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(ServiceOccurrences(ThThreadGetIndex(nullptr)), kErrNone);
  }
  ::testing::AssertionResult Shows(const char *what, const char *picture) const {
    return Matches(what, 20, 20, kInk, picture);
  }

  TestClock clock_{50000};
};

TEST_F(TextSelectTest, TheWrappedFixtureLaysOutAsThePicturesAssume) {
  TextRecHandle record = Wrapped();
  const std::vector<LineEntry> lines = textkit::LinesOf(record);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].start, 3);
  EXPECT_EQ(textrec::DestRect(record).left, textrec::ViewRect(record).left + 1);
  TDraw(record);
  EXPECT_TRUE(Shows("plain", kPlain));
}

// Hit tests: a point in the middle of a character gives the offset after
// it; past the end of a soft-wrapped line, that line's end shown on it;
// above the text 0 (start of line) and below it the length.
TEST_F(TextSelectTest, PointsToOffsets) {
  TextRecHandle record = Wrapped();
  const int32 hit = kTXHitUpdateFlags | kTXHitAnchorFlag | kTXHitMovingFlag;
  const struct {
    const char *what;
    int x, y;
    int32 offset;
    bool atLineStart;
  } cases[] = {
      {"the middle of A (columns 1 to 6)", 4, 5, 1, false},
      {"left of A's middle", 3, 5, 0, true},
      {"right of B's middle", 11, 5, 2, false},
      {"past the end of the wrapped line", 19, 5, 3, false},
      {"the start of the second line", 1, 15, 3, true},
      {"the middle of the second line's B", 10, 15, 5, false},
      {"past the last line's end", 19, 15, 5, false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(TXPointToOffset(record, At(c.x, c.y), hit, nullptr), c.offset) << c.what;
    EXPECT_EQ((textrec::Flags(record) & kTextRecCaretAtLineStart) != 0, c.atLineStart) << c.what;
  }
  TXScroll(record, int32(kTextScrollDirect) | 5, 0);  // nothing: the text fits
  const Rect view = textrec::ViewRect(record);
  EXPECT_EQ(TXPointToOffset(record, PackedPoint(Point{int16(view.top - 5), int16(view.left + 10)}), hit, nullptr), 0)
      << "above";
  EXPECT_TRUE(textrec::Flags(record) & kTextRecCaretAtLineStart);
  EXPECT_EQ(TXPointToOffset(record, PackedPoint(Point{int16(view.bottom + 5), int16(view.left + 3)}), hit, nullptr), 5)
      << "below";
  EXPECT_FALSE(textrec::Flags(record) & kTextRecCaretAtLineStart);
}

// The end of a soft-wrapped line and the start of the next are one offset
// shown in two places, by the start-of-line flag.
TEST_F(TextSelectTest, AnOffsetAtASoftBreakShowsWhereItsFlagSays) {
  TextRecHandle record = Wrapped();
  const Rect view = textrec::ViewRect(record);
  LineEntry line{};
  const int32 atEnd = TXOffsetToPoint(record, 3, 0, &line);
  EXPECT_EQ(PointOfPacked(atEnd).v, view.top + 8);
  EXPECT_EQ(PointOfPacked(atEnd).h, view.left + 1 + 16);
  const int32 atStart = TXOffsetToPoint(record, 3, 1, &line);
  EXPECT_EQ(PointOfPacked(atStart).v, view.top + 18);
  EXPECT_EQ(PointOfPacked(atStart).h, view.left + 1);
  EXPECT_EQ(line.start, 3);
}

TEST_F(TextSelectTest, ClicksPlaceTheCaretOrSelectWordsOrEverything) {
  const struct {
    const char *what;
    int x, y;
    int32 modifiers;
    int32 result;
    std::pair<int32, int32> selection;
  } cases[] = {
      {"in the middle of a character", 4, 5, 0, kTextTrackDrag, {1, 1}},
      {"past the end of the wrapped line", 19, 5, 0, kTextTrackDrag, {3, 3}},
      {"double click on a word", 10, 15, kDoubleClick, kTextTrackDrag, {3, 5}},
      {"double click on the blank", 14, 5, kDoubleClick, kTextTrackDrag, {2, 2}},
      {"triple click", 4, 5, kTripleClick, kTextTrackHandled, {0, 5}},
  };
  for (const auto &c : cases) {
    TextRecHandle record = Wrapped();
    EXPECT_EQ(TXTrackStart(record, At(c.x, c.y), c.modifiers), c.result) << c.what;
    EXPECT_EQ(Selection(record), c.selection) << c.what;
    EXPECT_TRUE(TIsActive(record)) << c.what;
    TDeactivate(record, 0);
  }
}

// The activating click never extends; a shifted click on the active text
// extends from the anchor.
TEST_F(TextSelectTest, AShiftedClickExtendsOnlyAnActiveText) {
  TextRecHandle record = Wrapped();
  TSelectText(record, 1, 1);
  EXPECT_EQ(TXTrackStart(record, At(10, 15), kShift), kTextTrackDrag);
  EXPECT_EQ(Selection(record), (std::pair<int32, int32>{5, 5})) << "activating: a caret";
  EXPECT_EQ(TXTrackStart(record, At(4, 5), 0), kTextTrackDrag);
  EXPECT_EQ(TXTrackStart(record, At(10, 15), kShift), kTextTrackDrag);
  EXPECT_EQ(Selection(record), (std::pair<int32, int32>{1, 5}));
}

// A drag after a double click extends by whole words, keeping the word
// first selected.
TEST_F(TextSelectTest, ADragAfterADoubleClickExtendsByWords) {
  // "AB AB AB" on one line: words at 0-2, 3-5 and 6-8, the second word at
  // device columns 17 to 28.
  TextRecHandle record = LaidOut("AB AB AB", kWordWrap | kEditable, 60, 10);
  ASSERT_EQ(TXTrackStart(record, At(20, 5), kDoubleClick), kTextTrackDrag);
  EXPECT_EQ(Selection(record), (std::pair<int32, int32>{3, 5}));
  const struct {
    const char *what;
    int x;
    std::pair<int32, int32> selection;
    int16 activeEnd;
  } drags[] = {
      {"into the third word", 38, {3, 8}, 0},
      {"back into the second word", 22, {3, 5}, 0},
      {"into the first word", 4, {0, 5}, 1},
      {"left of everything", 0, {0, 5}, 1},
  };
  for (const auto &d : drags) {
    const WEventRec event = Mouse(kEvtMouseMoved, d.x, 5);
    TXTrackMove(record, &event);
    EXPECT_EQ(Selection(record), d.selection) << d.what;
    EXPECT_EQ(textrec::LineHeader(textrec::LineTable(record))->activeEnd, d.activeEnd) << d.what;
  }
}

// A plain drag extends by characters from where the click was; a drag
// above the text reaches offset 0 and below it the end.
TEST_F(TextSelectTest, APlainDragExtendsByCharactersToBothEnds) {
  TextRecHandle record = Wrapped();
  ASSERT_EQ(TXTrackStart(record, At(10, 5), 0), kTextTrackDrag);
  ASSERT_EQ(Selection(record), (std::pair<int32, int32>{2, 2}));
  WEventRec event = Mouse(kEvtMouseMoved, 10, 15);
  TXTrackMove(record, &event);
  EXPECT_EQ(Selection(record), (std::pair<int32, int32>{2, 5}));
  event = Mouse(kEvtMouseMoved, 10, -3);
  TXTrackMove(record, &event);
  EXPECT_EQ(Selection(record), (std::pair<int32, int32>{0, 2}));
  event = Mouse(kEvtMouseMoved, 3, 25);
  TXTrackMove(record, &event);
  EXPECT_EQ(Selection(record), (std::pair<int32, int32>{2, 5}));
}

TEST_F(TextSelectTest, SelectTextClampsItsEnds) {
  TextRecHandle record = Wrapped();
  TSelectText(record, 4, 2);
  EXPECT_EQ(Selection(record), (std::pair<int32, int32>{4, 4})) << "start > end: empty at the start";
  TSelectText(record, -3, 99);
  EXPECT_EQ(Selection(record), (std::pair<int32, int32>{0, 5}));
  TSelectText(record, 9, 1);
  EXPECT_EQ(Selection(record), (std::pair<int32, int32>{5, 5}));
  int32 start = -1, end = -1;
  EXPECT_EQ(TGetSelection(record, &start, &end), 0);
  EXPECT_EQ(TGetSelection(nullptr, &start, &end), 0);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);
}

// Hand-drawn pictures: an active text shows its caret at once, and a
// selection over two lines as the rest of the first line and the start of
// the second.
TEST_F(TextSelectTest, AnActiveTextShowsItsCaretAndItsSelection) {
  TextRecHandle record = Wrapped();
  TSelectText(record, 1, 1);
  TDraw(record);
  TActivate(record, 0);
  EXPECT_TRUE(Shows("the caret", kCaretAfterA));
  ASSERT_EQ(TXTrackStart(record, At(4, 5), 0), kTextTrackDrag);
  const WEventRec event = Mouse(kEvtMouseUp, 4, 15);
  TXTrackMove(record, &event);
  EXPECT_EQ(Selection(record), (std::pair<int32, int32>{1, 4}));
  EXPECT_TRUE(Shows("the selection", kSelectedOverTwoLines));
  // The caller takes the highlight away around a change of the
  // selection; the blink's restart shows the new one.
  TXToggleSelection(record, 1);
  TSelectText(record, 4, 4);
  TXToggleSelection(record, 1);
  EXPECT_TRUE(Shows("nothing shown", kPlain));
  TSelectText(record, 1, 4);
  EXPECT_TRUE(Shows("the selection set by the caller", kSelectedOverTwoLines));
}

// The caret blinks on the test clock: on at activation, off 1000 ms
// later, then every 500 ms; each capture is the picture with or without
// the caret, never the caret inverted twice.
TEST_F(TextSelectTest, TheCaretBlinksOnTheTestClock) {
  TextRecHandle record = Wrapped();
  TSelectText(record, 1, 1);
  TDraw(record);
  TActivate(record, 0);
  EXPECT_EQ(TXCaretText(), record);
  EXPECT_TRUE(Shows("activated", kCaretAfterA));
  const struct {
    uint32_t ms;
    bool on;
  } steps[] = {{999, true}, {1, false}, {499, false}, {1, true}, {500, false}, {500, true}, {250, true}};
  uint32_t elapsed = 0;
  for (const auto &s : steps) {
    Advance(s.ms);
    elapsed += s.ms;
    const std::string what = std::to_string(elapsed) + " ms";
    EXPECT_TRUE(Shows(what.c_str(), s.on ? kCaretAfterA : kPlain));
    EXPECT_EQ((textrec::Flags(record) & kTextRecHighlightShown) != 0, s.on) << what;
  }
  // A key restarts it: shown at once, the first toggle a second later.
  TKey(record, kTextKeyRight, 0, 0, 1);
  EXPECT_EQ(Selection(record), (std::pair<int32, int32>{2, 2}));
  Advance(999);
  EXPECT_TRUE(textrec::Flags(record) & kTextRecHighlightShown);
  Advance(1);
  EXPECT_FALSE(textrec::Flags(record) & kTextRecHighlightShown);
  TDeactivate(record, 1);
  EXPECT_EQ(TXCaretText(), nullptr);
  Advance(2000);
  EXPECT_TRUE(Shows("deactivated", kPlain));
}

// Edit level 0x200 shows the caret but never blinks it; a range never
// blinks either.
TEST_F(TextSelectTest, ACaretAtEditLevel0x200AndARangeDoNotBlink) {
  TextRecHandle record = Wrapped(0x200);
  TSelectText(record, 1, 1);
  TDraw(record);
  TActivate(record, 0);
  for (int i = 0; i < 4; ++i) {
    Advance(600);
    EXPECT_TRUE(Shows("edit level 0x200", kCaretAfterA));
  }
  TDeactivate(record, 1);
  TextRecHandle ranged = Wrapped();
  TSelectText(ranged, 1, 4);
  TDraw(ranged);
  TActivate(ranged, 0);
  for (int i = 0; i < 4; ++i) {
    Advance(600);
    EXPECT_TRUE(Shows("a range", kSelectedOverTwoLines));
  }
}

// Deactivation takes the highlight away unless mode 0x8000 keeps it.
TEST_F(TextSelectTest, Mode0x8000KeepsTheHighlightOfAnInactiveText) {
  for (const bool keep : {false, true}) {
    TextRecHandle record = Wrapped(kEditable | (keep ? uInt32(kTextModeKeepHighlight) : 0u));
    TSelectText(record, 1, 4);
    TDraw(record);
    TActivate(record, 0);
    TDeactivate(record, 1);
    EXPECT_TRUE(Shows(keep ? "kept" : "taken", keep ? kSelectedOverTwoLines : kPlain));
    EXPECT_EQ((textrec::Flags(record) & kTextRecHighlightShown) != 0, keep);
  }
}

// Texts at edit levels 0x000 and 0x100 are not selectable; a point
// outside the text is not handled.
TEST_F(TextSelectTest, ClicksThatAreNotTaken) {
  TextRecHandle fixed = LaidOut("AB AB", kWordWrap, 20, 20);
  EXPECT_EQ(TXTrackStart(fixed, At(4, 5), 0), kTextTrackNotSelectable);
  EXPECT_EQ(TIdle(fixed, At(4, 5)), kTextCursorArrow);
  TextRecHandle record = Wrapped();
  EXPECT_EQ(TXTrackStart(record, At(25, 5), 0), kTextTrackNotHandled);
  EXPECT_EQ(TIdle(record, At(25, 5)), kTextCursorNone);
  EXPECT_EQ(TIdle(record, At(4, 5)), kTextCursorText);
  EXPECT_FALSE(TIsActive(record));
}

// The drop caret shows where a drop would land, moves with the point and
// goes without leaving a trace.
TEST_F(TextSelectTest, TheDropCaretShowsMovesAndGoes) {
  TextRecHandle record = Wrapped();
  TDraw(record);
  EXPECT_EQ(TXShowDropCaret(record, At(4, 5), WCurrentPortWindow()), 0);
  EXPECT_EQ(TXGetDropOffset(), 1);
  EXPECT_TRUE(Shows("drop caret", kCaretAfterA));
  TXMoveDropCaret(record, At(4, 5));
  EXPECT_TRUE(Shows("not moved", kCaretAfterA));
  TXMoveDropCaret(record, At(10, 15));
  EXPECT_EQ(TXGetDropOffset(), 5);
  EXPECT_EQ(TXHideDropCaret(), 0);
  EXPECT_TRUE(Shows("hidden", kPlain));
}

}  // namespace text_select_test
