// Setting the view rect, scroll pinning after edits, and edit marking.
#include "tests/ui/text/text_layout_fixture.h"
#include "zr/support.h"

namespace text_layout_view_rect_test {

// Checks how setting a view rect and marking edits act on a record's line table and dest rect. The
// tests share one sequence: set a view rect or mark a change, read the pending state in the line
// table's header, lay out, then read lines and dest rect again. Setting the rect and laying out
// are separate steps here, so a test can look between them. Records come from the fixture's
// LaidOut or are added to records_ by hand, and TearDown disposes both sorts.
class TextViewRectTest : public TextLayoutTest {
 protected:
  // Only bit 0 says that a layout is pending, so the other bits are masked off. The record needs a
  // line table, which a collapsed or never laid-out record lacks.
  static bool Dirty(TextRecHandle record) { return textrec::LineHeader(textrec::LineTable(record))->dirty & 1; }
};

TEST_F(TextViewRectTest, TheSameWidthMovesTheTextWithoutLayingItOut) {
  const int32 width = Width(sans_, "aa b");
  TextRecHandle record = LaidOut("aa bb cc", kTextKindWordWrap, ViewForWidth(width), sans_);
  const std::vector<int32> before = Starts(record);
  // Any value but kNoGoalH serves: the check below shows that setting the rect resets it even when
  // no layout follows.
  textrec::LineHeader(textrec::LineTable(record))->goalH = 17;
  Rect moved = ViewForWidth(width);
  // Left and right move together, so the width is unchanged. The bottom moves 45 pixels further
  // than the top, which shows that a new height alone asks for no layout.
  moved.left += 30, moved.right += 30, moved.top += 5, moved.bottom += 50;
  TXSetViewRect(record, &moved);
  EXPECT_FALSE(Dirty(record));
  EXPECT_EQ(textrec::LineHeader(textrec::LineTable(record))->goalH, kNoGoalH);
  const LRect dest = textrec::DestRect(record);
  EXPECT_EQ(dest.top, moved.top);
  EXPECT_EQ(dest.left, moved.left + 1);
  EXPECT_EQ(dest.right - dest.left, width);
  EXPECT_EQ(Starts(record), before);

  Rect wider = moved;
  // The added pixel is the one the dest starts inside the view. There is room for one c of "cc"
  // but not both, so the whole word goes to the second line.
  wider.right = int16(wider.left + 1 + Width(sans_, "aa bb c"));
  TXSetViewRect(record, &wider);
  EXPECT_TRUE(Dirty(record));
  TXEnsureLayout(record);
  EXPECT_FALSE(Dirty(record));
  EXPECT_EQ(LineTexts(record), (std::vector<std::string>{"aa bb ", "cc"}));
}

TEST_F(TextViewRectTest, SidewaysScrollingTextKeepsTheWidthOfItsWidestLine) {
  const int32 widest = Width(sans_, "a line wider than its view");
  const Rect view = ViewForWidth(widest / 2);
  for (uInt32 justify : {0u, uInt32(kTextModeJustifyRight), uInt32(kTextModeJustifyCentre)}) {
    TextRecHandle record = LaidOut("a line wider than its view\rab", kTextKindHardBreaks | justify, view, sans_);
    EXPECT_EQ(textrec::DestRect(record).right - textrec::DestRect(record).left, widest) << justify;
    // The second pass starts from what the first left behind, so a width lost or gained by setting
    // the same rect again would show.
    for (int32 again = 0; again < 2; ++again) {
      TXSetViewRect(record, &view);
      TXEnsureLayout(record);
      const LRect dest = textrec::DestRect(record);
      EXPECT_EQ(dest.right - dest.left, widest) << justify;
      EXPECT_EQ(dest.top, view.top);
      // Centred text is checked for width and top only.
      if (justify == 0) {
        EXPECT_EQ(dest.left, view.left + 1);
      } else if (justify == kTextModeJustifyRight) {
        EXPECT_EQ(dest.right, view.right);
      }
    }
  }
}

TEST_F(TextViewRectTest, OwnScrollBarsTakeTheirRoomFromTheView) {
  const ScrollBarMetrics *system = SystemScrollBarMetrics();
  const struct {
    uInt32 mode;
    int32 right, bottom;  // taken from the view's right and bottom
  } rows[] = {
      {kTextModeVScrollBar | kTextModeSmallScrollBars, 11, 0},
      {kTextModeHScrollBar | kTextModeSmallScrollBars, 0, 11},
      {kTextModeVScrollBar | kTextModeHScrollBar, system->vBarWidth, system->hBarHeight},
  };
  // Rect fields run top, left, bottom, right: this one is 100 high and 200 wide.
  const Rect rect = {0, 0, 100, 200};
  for (const auto &row : rows) {
    TextRecHandle record = LaidOut("ab", uInt32(kTextKindWordWrap) | row.mode, rect, sans_);
    const Rect view = textrec::ViewRect(record);
    EXPECT_EQ(view.right, 200 - row.right) << row.mode;
    EXPECT_EQ(view.bottom, 100 - row.bottom) << row.mode;
    EXPECT_EQ(textrec::DestRect(record).right, 200 - row.right) << row.mode;
    EXPECT_FALSE(textrec::Flags(record) & kTextRecCollapsed);
  }
}

TEST_F(TextViewRectTest, AViewBelowItsMinimumCollapsesAndIsNotWrapped) {
  const uInt32 bars = kTextModeVScrollBar | kTextModeHScrollBar | kTextModeSmallScrollBars;
  // Without bars a width of 1 collapses and 2 does not. Small bars take 11 pixels each way, so the
  // width limit becomes 11 + 2 = 13, while a height of 11 is already enough.
  const struct {
    uInt32 mode;
    Rect rect;
    bool collapsed;
  } rows[] = {
      {0, {0, 0, 50, 1}, true},      {0, {0, 0, 50, 2}, false},    {bars, {0, 0, 50, 12}, true},
      {bars, {0, 0, 50, 13}, false}, {bars, {0, 0, 10, 40}, true}, {bars, {0, 0, 11, 40}, false},
  };
  for (const auto &row : rows) {
    // Made without LaidOut, because the flag is read after the rect is set but before any layout.
    TextRecHandle record = textkit::MakeRecord("ab cd", uInt32(kTextKindWordWrap) | row.mode, row.rect, sans_);
    records_.push_back(record);
    TXSetViewRect(record, &row.rect);
    EXPECT_EQ(bool(textrec::Flags(record) & kTextRecCollapsed), row.collapsed)
        << row.rect.right << "x" << row.rect.bottom;
    TXEnsureLayout(record);
    // A collapsed record gets no line table at all, so code that reads its lines must allow for
    // null.
    EXPECT_EQ(textrec::LineTable(record) == nullptr, row.collapsed);
  }
}

TEST_F(TextViewRectTest, AShortenedScrolledTextSlidesBackDown) {
  // Ten lines in a view three lines high, scrolled to the end.
  const int32 h = Height(sans_);
  const Rect view = {0, 0, int16(3 * h), 200};
  TextRecHandle record = LaidOut("0\r1\r2\r3\r4\r5\r6\r7\r8\r9", kTextKindWordWrap, view, sans_);
  // The dest is ten lines high; moved up by seven, its bottom lands at 10h - 7h = 3h, the view's
  // bottom.
  LOffsetRect(&textrec::DestRect(record), 0, -7 * h);
  ASSERT_EQ(textrec::DestRect(record).bottom, view.bottom);
  // Delete the last four lines: the text slides so that its end meets the view's bottom.
  textrec::SelStart(record) = 11, textrec::SelEnd(record) = 19;
  // Offset 11 is the line end after "5", so it goes as well and 11 characters in six lines remain.
  // Left at -7h, the text would end at -h, above the view; it slides to a top of 3h - 6h = -3h.
  TXDeleteSelection(record);
  TXEnsureLayout(record);
  EXPECT_EQ(textkit::LinesOf(record).size(), 6u);
  EXPECT_EQ(textrec::DestRect(record).bottom, view.bottom);
  EXPECT_EQ(textrec::DestRect(record).top, view.bottom - 6 * h);
  // Shorter than the view: its top stays at the view's top.
  textrec::SelStart(record) = 1, textrec::SelEnd(record) = 11;
  TXDeleteSelection(record);
  TXEnsureLayout(record);
  EXPECT_EQ(textkit::LinesOf(record).size(), 1u);
  EXPECT_EQ(textrec::DestRect(record).top, view.top);
  EXPECT_EQ(textrec::DestRect(record).bottom, view.top + h);
}

TEST_F(TextViewRectTest, EditsWidenOnePendingRangeOfTheCurrentText) {
  // Each row: edits after a layout, then the change start, length and delta.
  struct Edit {
    int32 offset, removed, inserted;
  };
  // Start and length are offsets in the text after all edits of the row; delta is bytes inserted
  // less bytes removed. In the fourth row the first edit gives 5 to 8, then one byte put in at 2
  // moves the end to 9, so the range is 2 with length 7 and delta 4.
  const struct {
    std::vector<Edit> edits;
    int32 start, length, delta;
    bool dirty;
  } rows[] = {
      {{{5, 0, 3}}, 5, 3, 3, true},
      {{{5, 2, 0}}, 5, 0, -2, true},
      {{{5, 0, 0}}, 0, 0, 0, false},                         // nothing changed: ignored
      {{{5, 0, 3}, {2, 0, 1}}, 2, 7, 4, true},               // before the range: it starts there
      {{{5, 0, 3}, {6, 1, 0}}, 5, 2, 2, true},               // inside: it shrinks
      {{{5, 0, 3}, {20, 0, 2}}, 5, 17, 5, true},             // after it: stretched to cover the edit
      {{{5, 0, 3}, {3, 10, 0}}, 3, 0, -7, true},             // a removal that swallows it
      {{{5, 0, 3}, {-1, 0, 0}, {9, 0, 1}}, -1, 3, 3, true},  // everything stays asked for
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    TextRecHandle record = LaidOut(std::string(40, 'x'), kTextKindWordWrap, ViewForWidth(100), sans_);
    // Only the marking is exercised: the record's 40 characters stay as they are, and no layout
    // runs between edits, so the ranges must merge.
    for (const Edit &edit : rows[i].edits) TXMarkChanged(record, edit.offset, edit.removed, edit.inserted);
    const LineTableHeader header = *textrec::LineHeader(textrec::LineTable(record));
    EXPECT_EQ(bool(header.dirty & 1), rows[i].dirty) << i;
    if (!rows[i].dirty) continue;
    EXPECT_EQ(header.changeStart, rows[i].start) << i;
    // A negative start asks for everything, so length and delta are not compared for it.
    if (header.changeStart < 0) continue;
    EXPECT_EQ(header.changeLength, rows[i].length) << i;
    EXPECT_EQ(header.delta, rows[i].delta) << i;
  }
  // Without a line table nothing is recorded.
  TextRecHandle fresh = textkit::MakeRecord("ab", kTextKindWordWrap, ViewForWidth(100), sans_);
  // Registered by hand so that TearDown disposes it, since LaidOut would have given it a line
  // table.
  records_.push_back(fresh);
  TXMarkChanged(fresh, 0, 0, 1);
  EXPECT_EQ(textrec::LineTable(fresh), nullptr);
}

}  // namespace text_layout_view_rect_test
