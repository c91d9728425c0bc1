// Making text records: new ones from bytes, copies that share or own
// their text, and copies scaled between two rects.
#include <cstring>

#include "tests/ui/text/text_operations_fixture.h"
#include "zr/text_chars.h"

namespace text_record_create_test {

// The base fixture compares font reference counts in TearDown, so each test must dispose every
// record and font variant it makes before it ends.
class TextRecordCreateTest : public TextOperationsTest {};

// A leading FF FE is dropped and switches the record to the Unicode variant of the font only when
// text follows it. The two bytes alone are kept as ordinary text in the plain font.
TEST_F(TextRecordCreateTest, NewRecordsTakeTheBytesWithoutAByteOrderMarkAndTheFontsUnicodeVariant) {
  const FontIndex wide = TUnicodeVariant(plain_);
  struct Case {
    const char *what;
    std::string bytes;
    std::string text;
    FontIndex font;
  } cases[] = {
      {"plain bytes", "abc", "abc", plain_},
      {"a byte-order mark before text", "\xFF\xFE" + Wide(u"hi"), Wide(u"hi"), wide},
      {"a byte-order mark alone stays text", "\xFF\xFE", "\xFF\xFE", plain_},
      {"empty", "", "", plain_},
  };
  for (const Case &c : cases) {
    // Read inside the loop, after the wide variant was taken, so that the count already includes
    // the test's own reference and only the record's is left to see.
    const int32 held = Entry(c.font).refCount;
    TextRecHandle record = New(c.bytes, kTextKindWordWrap);
    ASSERT_NE(record, nullptr) << c.what;
    EXPECT_EQ(textkit::TextOf(record), c.text) << c.what;
    EXPECT_EQ(textrec::HeaderRun(record).font, c.font) << c.what;
    EXPECT_EQ(Entry(c.font).refCount, held + 1) << c.what << ": the header run holds one reference";
    EXPECT_EQ(textrec::RunCount(record), 0) << c.what;
    // A new record has not been laid out, so it has no line table yet.
    EXPECT_EQ(textrec::LineTable(record), nullptr) << c.what;
    TDispose(record);
  }
  TDisposeFont(wide);
}

// The 0x3000 bits are removed for the single-line and the two autosize kinds and kept for word
// wrap: 0x3003 is stored as the bare autosize kind, 0x3004 unchanged. Other mode bits, such as
// right justification, survive.
TEST_F(TextRecordCreateTest, NewRecordsStoreModeFlagsColoursAndRect) {
  struct Case {
    const char *what;
    uInt32 mode;
    DColor background;
    uInt32 storedMode;
    uInt32 flags;
    DColor storedBackground;
  } cases[] = {
      {"single line loses its own bars", 0x3000 | kTextModeJustifyRight, 0x123456, kTextModeJustifyRight, 0, 0x123456},
      {"autosize loses its own bars", 0x3003, 0x01000037, kTextKindAutosize, 0, kDTransparent},
      {"stacked autosize loses its own bars", 0x3006, 0, kTextKindStackedAutosize, 0, 0},
      {"word wrap keeps them", 0x3004, 0, 0x3004, 0, 0},
      {"kept highlight shows the selection", kTextModeKeepHighlight | 2, 0, kTextModeKeepHighlight | 2,
       kTextRecHighlightShown, 0},
  };
  for (const Case &c : cases) {
    const Rect rect{10, 20, 90, 220};
    TextRecHandle record = TNew(&rect, c.mode, B("ab"), 2, plain_, 0x00FF00, c.background);
    ASSERT_NE(record, nullptr) << c.what;
    EXPECT_EQ(textrec::Mode(record), c.storedMode) << c.what;
    EXPECT_EQ(textrec::Flags(record), c.flags) << c.what;
    EXPECT_EQ(textrec::Background(record), c.storedBackground) << c.what;
    EXPECT_EQ(textrec::HeaderRun(record).colour, DColor(0x00FF00)) << c.what;
    EXPECT_EQ(textrec::HeaderRun(record).start, 0) << c.what;
    EXPECT_EQ(textrec::SelStart(record), 0) << c.what;
    EXPECT_EQ(textrec::SelEnd(record), 0) << c.what;
    // The view is the rect as passed in every row, even where the 0x3000 bits are kept; they take
    // no room from it.
    const Rect whole = textrec::ViewRect(record);
    EXPECT_EQ(whole.top, rect.top) << c.what;
    EXPECT_EQ(whole.left, rect.left) << c.what;
    EXPECT_EQ(whole.bottom, rect.bottom) << c.what;
    EXPECT_EQ(whole.right, rect.right) << c.what;
    TDispose(record);
  }
}

TEST_F(TextRecordCreateTest, ABadFontBecomesTheAppFont) {
  // One index below the table and one past its end. Both still give a usable record, with the
  // error reported only through gTextStatus.
  for (FontIndex bad : {FontIndex(-3), FontIndex(FontTableCount() + 5)}) {
    const Rect rect{0, 0, 20, 100};
    TextRecHandle record = TNew(&rect, 0, B("x"), 1, bad, 0, 0);
    EXPECT_EQ(gTextStatus & kTextStatusBadFont, kTextStatusBadFont) << bad;
    EXPECT_EQ(textrec::HeaderRun(record).font, gAppFont) << bad;
    TDispose(record);
  }
}

TEST_F(TextRecordCreateTest, DuplicatesShareOrCopyTheTextAndHoldTheirOwnFontReferences) {
  for (const Bool32 share : {1, 0}) {
    TextRecHandle record = Record("abcdef", plain_, {{0, plain_, 1}, {2, bold_, 2}, {4, italic_, 3}});
    textrec::Mode(record) = uInt32(kTextKindWordWrap) | kTextModeKeepHighlight;
    // None of these flags may reach the copy; its flags are worked out anew from the mode and from
    // share.
    textrec::Flags(record) = kTextRecActive | kTextRecSuspended | kTextRecHexPending | kTextRecWordSelecting;
    ASSERT_EQ(TNLines(record), 1);
    const std::vector<int32> held = References({plain_, bold_, italic_});

    TextRecHandle copy = TDuplicate(record, share);
    ASSERT_NE(copy, nullptr);
    // The plain font gains two references because both the header run and the run at 0 use it;
    // bold and italic gain one each.
    EXPECT_EQ(References({plain_, bold_, italic_}), (std::vector<int32>{held[0] + 2, held[1] + 1, held[2] + 1}))
        << "the header run and each run take a reference";
    EXPECT_EQ(textrec::LineTable(copy), nullptr);
    // The highlight flag comes from the keep-highlight bit of the mode, not from the original's
    // flags, which lack it.
    EXPECT_EQ(textrec::Flags(copy), kTextRecHighlightShown | (share ? kTextRecSharedText : 0u));
    EXPECT_EQ(RunsOf(copy), RunsOf(record));
    EXPECT_EQ(textkit::TextOf(copy), "abcdef");
    if (share)
      EXPECT_EQ(textrec::Text(copy), textrec::Text(record));
    else
      EXPECT_NE(textrec::Text(copy), textrec::Text(record));
    // The copy goes first: a shared text must outlive it in the original.
    TDispose(copy);
    EXPECT_EQ(textkit::TextOf(record), "abcdef");
    // Disposing the copy gives back its four font references whether or not the text was shared.
    EXPECT_EQ(References({plain_, bold_, italic_}), held);
    textrec::Flags(record) = 0;
    TDispose(record);
  }
}

TEST_F(TextRecordCreateTest, ADuplicateWithoutKeptHighlightHidesItsSelection) {
  TextRecHandle record = Record("abc", plain_);
  // Both flags are set on the original but neither may be copied: the mode does not keep the
  // highlight, and the copy is asked to own its text.
  textrec::Flags(record) = kTextRecHighlightShown | kTextRecSharedText;
  TextRecHandle copy = TDuplicate(record, 0);
  EXPECT_EQ(textrec::Flags(copy), 0u) << "an owned copy of the text, no highlight shown";
  TDispose(copy);
  // The shared flag was set by hand on a record that owns its text, so it is cleared before
  // TDispose, which leaves a shared text in place.
  textrec::Flags(record) = 0;
  TDispose(record);
}

// Mapping from a 100 to a 200 square doubles every coordinate. The view's right edge is 120 - 11 =
// 109 and becomes 218, the text area's left edge is 20 + 1 = 21 and becomes 42, and the 11 pixels
// of the bar become 22.
TEST_F(TextRecordCreateTest, ScaledCopiesMapTheirRectsAndScrollBarsAndScaleTheirFonts) {
  const Rect rect{10, 20, 60, 120};
  TextRecHandle record = New("abc", uInt32(kTextKindWordWrap) | kTextModeVScrollBar | kTextModeSmallScrollBars, rect);
  // The view leaves 11 pixels for the small bar; the text area starts one
  // pixel in and is not laid out yet (no height).
  ASSERT_EQ(textrec::ViewRect(record).right, 109);
  const Rect from{0, 0, 100, 100}, to{0, 0, 200, 200};
  // The expected font is made with the same rects and text as the copy's. The call takes a
  // reference of its own, given back at the end.
  const FontIndex scaled = TScaleFont(plain_, &from, &to, B("abc"), 3);

  TextRecHandle copy = TScaleText(record, &from, &to);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(textrec::Flags(copy) & kTextRecScaledCopy, kTextRecScaledCopy);
  const Rect view = textrec::ViewRect(copy);
  EXPECT_EQ((std::vector<int32>{view.top, view.left, view.bottom, view.right}), (std::vector<int32>{20, 40, 120, 218}));
  const LRect dest = textrec::DestRect(copy);
  EXPECT_EQ((std::vector<int32>{dest.top, dest.left, dest.bottom, dest.right}), (std::vector<int32>{20, 42, 20, 218}));
  // In a scaled copy the selection fields hold bar sizes instead of offsets; 22 lies far past the
  // three characters of the text. Code that reads a selection must check kTextRecScaledCopy first.
  EXPECT_EQ(textrec::SelStart(copy), 22) << "the mapped width of a vertical bar";
  EXPECT_EQ(textrec::SelEnd(copy), 22) << "the mapped height of a horizontal bar";
  EXPECT_EQ(textrec::HeaderRun(copy).font, scaled);
  EXPECT_EQ(textrec::HeaderRun(record).font, plain_) << "the original keeps its font";
  TDispose(copy);
  TDisposeFont(scaled);
  TDispose(record);
}

// A rect without height or width makes the record collapsed. Its copy keeps the view's top at 10,
// where doubling would give 20, keeps the plain font and lacks the scaled flag, so its selection
// fields are not marked as bar sizes.
TEST_F(TextRecordCreateTest, ACollapsedRecordsScaledCopyIsNotScaled) {
  TextRecHandle record = New("abc", kTextKindWordWrap, Rect{10, 20, 10, 20});
  ASSERT_EQ(TIsCollapsed(record), 1);
  const Rect from{0, 0, 100, 100}, to{0, 0, 200, 200};
  TextRecHandle copy = TScaleText(record, &from, &to);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(textrec::Flags(copy) & kTextRecScaledCopy, 0u);
  EXPECT_EQ(textrec::ViewRect(copy).top, 10);
  EXPECT_EQ(textrec::HeaderRun(copy).font, plain_);
  TDispose(copy);
  TDispose(record);
}

TEST_F(TextRecordCreateTest, NullRecordsGiveTheirNullResults) {
  EXPECT_EQ(TDuplicate(nullptr, 0), nullptr);
  const Rect from{0, 0, 1, 1};
  EXPECT_EQ(TScaleText(nullptr, &from, &from), nullptr);
  // There is no result to compare; the call only has to return.
  TDispose(nullptr);
}

}  // namespace text_record_create_test
