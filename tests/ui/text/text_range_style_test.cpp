// Fonts and colours over a range of a live record, the typing style, the
// split of runs and run normalisation.
#include "tests/ui/text/text_style_edit_fixture.h"

namespace text_range_style_test {

// The record starts without runs, its header run standing for the whole text. Setting 2 to 5 bold
// needs runs at 0, 2 and 5; setting it back makes all three equal, so they merge into one, which
// equals the header run and goes too.
TEST_F(TextStyleEditTest, AFontOverTheMiddleMakesThreeRunsAndSettingItBackMergesThem) {
  // Counted before the record exists and again after its disposal, so that a reference lost or
  // kept by the splits and merges shows.
  const std::vector<int32> before = References({plain_, bold_});
  TextRecHandle record = Record("abcdefgh", plain_);
  Select(record, 2, 5);
  ASSERT_EQ(TXSetFontRange(record, bold_, kTextRunFontMask), kErrNone);
  EXPECT_EQ(RunsOf(record), (std::vector<Run>{{0, plain_, 0}, {2, bold_, 0}, {5, plain_, 0}}));
  EXPECT_EQ(HeaderOf(record).font, bold_) << "the typing font follows";
  ASSERT_EQ(TXSetFontRange(record, plain_, kTextRunFontMask), kErrNone);
  EXPECT_TRUE(RunsOf(record).empty());
  EXPECT_EQ(HeaderOf(record), (Run{0, plain_, 0}));
  // With no runs left the handle ends where the runs would begin.
  EXPECT_EQ(DSGetHandleSize(record), kTextRecRunsAt);
  TDispose(record);
  EXPECT_EQ(References({plain_, bold_}), before);
}

// When the range is the whole text and there are no runs, changing the header run is enough and no
// run has to be made.
TEST_F(TextStyleEditTest, AFontOverTheWholeUnstyledTextOnlyChangesTheHeaderRun) {
  TextRecHandle record = Record("abcdefgh", plain_);
  Select(record, 0, 8);
  ASSERT_EQ(TXSetFontRange(record, italic_, kTextRunFontMask), kErrNone);
  EXPECT_TRUE(RunsOf(record).empty());
  EXPECT_EQ(HeaderOf(record).font, italic_);
  TDispose(record);
}

TEST_F(TextStyleEditTest, AColourOverACaretChangesOnlyTheTypingColour) {
  // Without runs the text keeps its colour in a run of its own.
  TextRecHandle unstyled = Record("abcdef", plain_, {}, 0x112233);
  Select(unstyled, 3, 3);
  // The header run holds both the typing style and, without runs, the style of the text. Before it
  // turns to 0xFF0000 the old colour has to move into a run at 0, or the whole text would change
  // colour.
  ASSERT_EQ(TXSetColorRange(unstyled, 0xFF0000, 0), kErrNone);
  EXPECT_EQ(HeaderOf(unstyled), (Run{0, plain_, 0xFF0000}));
  EXPECT_EQ(RunsOf(unstyled), (std::vector<Run>{{0, plain_, 0x112233}}));
  TDispose(unstyled);

  TextRecHandle styled = Record("plainBOLD", plain_, {{0, plain_, 1}, {5, bold_, 2}});
  Select(styled, 5, 5);
  // Runs already cover the text here, so the header run can change alone and the run list stays as
  // it was.
  ASSERT_EQ(TXSetColorRange(styled, 0xFF0000, 0), kErrNone);
  EXPECT_EQ(HeaderOf(styled).colour, 0xFF0000u);
  EXPECT_EQ(RunsOf(styled), (std::vector<Run>{{0, plain_, 1}, {5, bold_, 2}}));
  TDispose(styled);
}

TEST_F(TextStyleEditTest, AColourOverRunsSplitsTheRunsAtTheRangeEnds) {
  TextRecHandle record = Record("aaaaBBBBcccc", plain_, {{0, plain_, 1}, {4, bold_, 2}, {8, italic_, 3}});
  Select(record, 2, 6);
  // The range 2 to 6 cuts the first run at 2 and the second at 6. The two pieces inside, 2 to 4
  // and 4 to 6, take colour 9 but keep their own fonts, so they stay separate runs.
  ASSERT_EQ(TXSetColorRange(record, 9, 0), kErrNone);
  EXPECT_EQ(RunsOf(record),
            (std::vector<Run>{{0, plain_, 1}, {2, plain_, 9}, {4, bold_, 9}, {6, bold_, 2}, {8, italic_, 3}}));
  TDispose(record);
}

TEST_F(TextStyleEditTest, AStyleToggleTurnsOffWhatTheWholeRangeHasAndOnOtherwise) {
  const int32 toggle = kFontAddStyle | kFontToggleStyle;
  // Every run and the typing font italic: the toggle turns italic off.
  TextRecHandle all = Record("aaaBBB", italic_, {{0, italic_, 0}, {3, italic_, 5}});
  Select(all, 0, 6);
  ASSERT_EQ(TXSetFontRange(all, italic_, toggle), kErrNone);
  // The fonts are equal now, but the colours 0 and 5 still keep the runs apart.
  EXPECT_EQ(RunsOf(all), (std::vector<Run>{{0, plain_, 0}, {3, plain_, 5}}));
  EXPECT_EQ(HeaderOf(all).font, plain_);
  TDispose(all);
  // One run not italic: the toggle makes the whole range italic.
  TextRecHandle mixed = Record("aaaBBB", italic_, {{0, italic_, 0}, {3, plain_, 5}});
  Select(mixed, 0, 6);
  // The same call as above turns italic on here, because the run at 3 lacks it; the run that was
  // italic already stays so.
  ASSERT_EQ(TXSetFontRange(mixed, italic_, toggle), kErrNone);
  EXPECT_EQ(RunsOf(mixed), (std::vector<Run>{{0, italic_, 0}, {3, italic_, 5}}));
  EXPECT_EQ(HeaderOf(mixed).font, italic_);
  TDispose(mixed);
}

// The first argument decides between the Unicode and the plain form, and the change font gives
// only the properties the mask names. So wide with bold gives wideBold, while plain with wideBold
// gives bold.
TEST_F(TextStyleEditTest, AWholeFontChangeKeepsTheUnicodeFormOfTheFontItReplaces) {
  const FontIndex wide = TUnicodeVariant(plain_);
  const FontIndex wideBold = TUnicodeVariant(bold_);
  const FontIndex changed = TApplyFontChange(wide, bold_, kTextRunFontMask, 0);
  EXPECT_EQ(changed, wideBold);
  const FontIndex back = TApplyFontChange(plain_, wideBold, kTextRunFontMask, 0);
  EXPECT_EQ(back, bold_) << "the change font's weight, the plain form";
  // A size change alone keeps everything else of the font.
  const FontIndex big = Font("Liberation Sans", 24);
  const FontIndex bigItalic = Font("Liberation Sans", 24, kFontItalic);
  const FontIndex sized = TApplyFontChange(italic_, big, kFontSetSize, 0);
  EXPECT_EQ(sized, bigItalic);
  // Each index came from a call that took a reference, so equal ones such as wideBold and changed
  // are disposed once for each call.
  for (FontIndex font : {wide, wideBold, changed, back, big, bigItalic, sized}) TDisposeFont(font);
}

TEST_F(TextStyleEditTest, TheTypingStyleFollowsTheSelection) {
  const struct {
    const char *what;
    int32 start, end;
    FontIndex font;
    DColor colour;
  } rows[] = {
      {"inside the second run", 6, 7, bold_, 2},
      {"a caret at a run start types as the run before", 5, 5, plain_, 1},
      {"a selection from a run start takes that run", 5, 7, bold_, 2},
      {"a caret at the text start", 0, 0, plain_, 1},
      {"a caret at the text end", 9, 9, bold_, 2},
  };
  for (const auto &row : rows) {
    // The header run starts italic, a font neither run uses, so a typing style that was not
    // updated cannot pass. The boundary at 5 is the case to watch: a caret there takes the run
    // that ends at 5, a selection the run that starts there.
    TextRecHandle record = Record("plainBOLD", italic_, {{0, plain_, 1}, {5, bold_, 2}});
    Select(record, row.start, row.end);
    TXTypingStyleFromSelection(record);
    EXPECT_EQ(HeaderOf(record), (Run{0, row.font, row.colour})) << row.what;
    EXPECT_EQ(RunsOf(record).size(), 2u) << row.what;
    TDispose(record);
  }
  // One run: it becomes the header run.
  const std::vector<int32> before = References({plain_, bold_});
  // A lone run says no more than the header run can, so it moves there and the run list empties.
  // The reference check below covers the plain font it replaces as well as the bold one that
  // moves.
  TextRecHandle single = Record("bold", plain_, {{0, bold_, 4}});
  TXTypingStyleFromSelection(single);
  EXPECT_TRUE(RunsOf(single).empty());
  EXPECT_EQ(HeaderOf(single), (Run{0, bold_, 4}));
  TDispose(single);
  EXPECT_EQ(References({plain_, bold_}), before);
}

// The split cuts runs only where a range end falls inside one, and first and last give the indexes
// of the runs that then cover the range. For 2 to 6 the starts 0, 4, 8 become 0, 2, 4, 6, 8 and
// the range is runs 1 to 2. An empty range at 6 still splits there, but last is first - 1, so a
// loop from first to last does nothing.
TEST_F(TextStyleEditTest, RunsSplitAtTheRangeEnds) {
  const struct {
    const char *what;
    int32 start, end;
    std::vector<int32> starts;
    int32 first, last;
  } rows[] = {
      {"inside one run", 1, 2, {0, 1, 2, 4, 8}, 1, 1},
      {"on run starts", 4, 8, {0, 4, 8}, 1, 1},
      {"across a start", 2, 6, {0, 2, 4, 6, 8}, 1, 2},
      {"to the text end", 6, 12, {0, 4, 6, 8}, 2, 3},
      {"empty", 6, 6, {0, 4, 6, 8}, 2, 1},
  };
  for (const auto &row : rows) {
    TextRecHandle record = Record("aaaaBBBBcccc", plain_, {{0, plain_, 0}, {4, bold_, 0}, {8, italic_, 0}});
    int32 first = -1, last = -1;
    ASSERT_EQ(CreateSpaceForFRs(record, 1, row.start, row.end, &first, &last), kErrNone) << row.what;
    std::vector<int32> starts;
    for (const Run &run : RunsOf(record)) starts.push_back(run.start);
    EXPECT_EQ(starts, row.starts) << row.what;
    EXPECT_EQ(first, row.first) << row.what;
    EXPECT_EQ(last, row.last) << row.what;
    // Room is kept for the three runs, the one extra asked for in the second argument and two
    // splits, even in the row where no split was needed.
    EXPECT_GE(DSGetHandleSize(record), int32(kTextRecRunsAt + sizeof(TextRun) * (3 + 1 + 2))) << row.what;
    TDispose(record);
  }
}

// Each row: runs (start and a font of the three), text length, the runs
// left. Colours stay 0 and the header run is italic unless said.
TEST_F(TextStyleEditTest, NormalisationRestoresTheRunInvariants) {
  const FontIndex P = plain_, Bo = bold_, I = italic_;
  const struct {
    const char *what;
    std::vector<textkit::RunSpec> runs;
    int32 length;
    std::vector<Run> left;
  } rows[] = {
      {"an empty text has no runs", {{0, P, 0}, {0, Bo, 0}}, 0, {}},
      {"runs before 0 go, the next starts at 0",
       {{-4, P, 0}, {-1, Bo, 0}, {3, P, 0}, {5, Bo, 0}},
       8,
       {{0, P, 0}, {5, Bo, 0}}},
      {"an emptied run goes", {{0, P, 0}, {3, Bo, 0}, {3, P, 1}, {6, Bo, 0}}, 8, {{0, P, 0}, {3, P, 1}, {6, Bo, 0}}},
      {"equal neighbours merge", {{0, P, 0}, {2, P, 0}, {4, Bo, 0}, {6, Bo, 0}}, 8, {{0, P, 0}, {4, Bo, 0}}},
      {"a different colour keeps a run", {{0, P, 0}, {2, P, 3}}, 8, {{0, P, 0}, {2, P, 3}}},
      {"runs at or past the end go", {{0, P, 0}, {4, Bo, 0}, {8, P, 0}, {9, Bo, 0}}, 8, {{0, P, 0}, {4, Bo, 0}}},
      {"a first run not at 0 moves there", {{2, P, 0}, {4, Bo, 0}}, 8, {{0, P, 0}, {4, Bo, 0}}},
      {"a single run equal to the header run goes", {{0, I, 0}, {5, I, 0}}, 8, {}},
      {"a single run unlike the header run stays", {{0, Bo, 0}, {5, Bo, 0}}, 8, {{0, Bo, 0}}},
  };
  const std::vector<int32> before = References({P, Bo, I});
  // In the second row the runs at -4 and -1 go and the run at 3 moves to 0. In the third, two runs
  // start at 3, so the earlier one covers no character and the later one stays. In the last two,
  // merging leaves a single run at 0, which goes only if it equals the italic header run.
  for (const auto &row : rows) {
    TextRecHandle record = Record(std::string(size_t(row.length), 'x'), I, row.runs);
    TXNormalizeRuns(record);
    EXPECT_EQ(RunsOf(record), row.left) << row.what;
    // Unlike the split, which leaves spare room, normalisation cuts the handle to exactly the runs
    // that remain.
    EXPECT_EQ(DSGetHandleSize(record), int32(kTextRecRunsAt + sizeof(TextRun) * row.left.size())) << row.what;
    TDispose(record);
    EXPECT_EQ(References({P, Bo, I}), before) << row.what << ": every removed run gave its reference back";
  }
}

}  // namespace text_range_style_test
