// Keys applied to a text record: every key code with and without shift
// and control on a word-wrapped text of four lines and on the same text
// turned a quarter either way, with the selection, active end and text
// expected after each key; hex entry of two digits a byte; cut, copy and
// paste through a scrap record, from password and hex texts too; and
// Page Down scrolling without moving the caret.
#include <string>
#include <vector>

#include "tests/support/debug_capture.h"
#include "tests/ui/text/text_edit_fixture.h"
#include "zr/window_ops.h"

namespace text_keys_test {
using text_edit_fixture::kEditable;
using text_edit_fixture::TextEditTest;

// Bit masks that the cases pass on as the key's modifiers. Control picks how far the key goes and
// shift keeps the anchor: Right from offset 3 with kBoth leaves 3 to 5, where control alone leaves
// a caret at 5.
constexpr int32 kNone = 0, kShift = kTextKeyShift, kControl = kTextKeyControl, kBoth = kShift | kControl;

// Wrapped in a view 20 wide: "AB " (offsets 0-3), "AB " (3-6), "AB\n"
// (6-9) and "AB" (9-11). Offset 4 stands after the A of line 1, at the
// same h (7) as offset 1 on line 0 and offset 7 on line 2.
const std::string kText = "AB AB AB\nAB";

// One key pressed on a record of its own holding kText, so the offsets of a case count in kText
// and do not build on the case before.
struct KeyCase {
  const char *what;
  // activeEnd names the end that shift moves: 0 the end, 1 the start. Shift-Left from a caret at 4
  // gives 3 to 4 with 1, since 4 stays as the anchor.
  int32 start, end, activeEnd;  // the selection before the key
  int32 code, character, modifiers;
  int32 wantStart, wantEnd, wantActiveEnd;
  const char *wantText;  // null: unchanged
};

// The wanted active end is checked even for a caret, and Home leaves it at 1. Where a moving end
// passes its anchor, the range turns round: End with shift on 9 to 10 with the start active takes
// 9 to the text's end at 11, past the anchor 10, which gives 10 to 11 with the end active. Other
// tests borrow the first case for its caret at 4, so a new first entry changes their starting
// point, and the turned test picks its cases by code.
const KeyCase kCases[] = {
    // Left and Right, and their alternate codes.
    {"right", 4, 4, 0, kTextKeyRight, 0, kNone, 5, 5, 0, nullptr},
    {"right with shift", 4, 4, 0, kTextKeyRight, 0, kShift, 4, 5, 0, nullptr},
    {"right with control: to the word's end", 3, 3, 0, kTextKeyRight, 0, kControl, 5, 5, 0, nullptr},
    {"right with shift and control", 3, 3, 0, kTextKeyRight, 0, kBoth, 3, 5, 0, nullptr},
    {"right collapses a range to its end", 3, 6, 0, kTextKeyRight, 0, kNone, 6, 6, 0, nullptr},
    {"right at the end", 11, 11, 0, kTextKeyRight, 0, kNone, 11, 11, 0, nullptr},
    {"alternate right", 4, 4, 0, kTextKeyRightAlt, 0, kNone, 5, 5, 0, nullptr},
    {"left", 4, 4, 0, kTextKeyLeft, 0, kNone, 3, 3, 0, nullptr},
    {"left with shift", 4, 4, 0, kTextKeyLeft, 0, kShift, 3, 4, 1, nullptr},
    {"left with control: to the word's start", 5, 5, 0, kTextKeyLeft, 0, kControl, 3, 3, 0, nullptr},
    {"left with shift and control", 5, 5, 0, kTextKeyLeft, 0, kBoth, 3, 5, 1, nullptr},
    {"left collapses a range to its start", 3, 6, 0, kTextKeyLeft, 0, kNone, 3, 3, 0, nullptr},
    {"shift-left past the anchor of a forward range", 4, 4, 0, kTextKeyLeft, 0, kShift, 3, 4, 1, nullptr},
    {"shift-left shrinks a forward range", 3, 5, 0, kTextKeyLeft, 0, kShift, 3, 4, 0, nullptr},
    {"left at the start", 0, 0, 0, kTextKeyLeft, 0, kNone, 0, 0, 0, nullptr},
    {"alternate left", 4, 4, 0, kTextKeyLeftAlt, 0, kNone, 3, 3, 0, nullptr},
    // Up and Down keep the column.
    {"up", 4, 4, 0, kTextKeyUp, 0, kNone, 1, 1, 0, nullptr},
    {"up with shift", 4, 4, 0, kTextKeyUp, 0, kShift, 1, 4, 1, nullptr},
    {"up with control", 4, 4, 0, kTextKeyUp, 0, kControl, 1, 1, 0, nullptr},
    {"up with shift and control", 4, 4, 0, kTextKeyUp, 0, kBoth, 1, 4, 1, nullptr},
    {"up on the first line goes to 0", 1, 1, 0, kTextKeyUp, 0, kNone, 0, 0, 0, nullptr},
    {"up collapses a range to its start first", 4, 7, 0, kTextKeyUp, 0, kNone, 1, 1, 0, nullptr},
    {"down", 4, 4, 0, kTextKeyDown, 0, kNone, 7, 7, 0, nullptr},
    {"down with shift", 4, 4, 0, kTextKeyDown, 0, kShift, 4, 7, 0, nullptr},
    {"down with control", 4, 4, 0, kTextKeyDown, 0, kControl, 7, 7, 0, nullptr},
    {"down with shift and control", 4, 4, 0, kTextKeyDown, 0, kBoth, 4, 7, 0, nullptr},
    {"down on the last line goes to the end", 10, 10, 0, kTextKeyDown, 0, kNone, 11, 11, 0, nullptr},
    {"down collapses a range to its end first", 1, 4, 0, kTextKeyDown, 0, kNone, 7, 7, 0, nullptr},
    {"down with shift moves a backward range's start", 1, 4, 1, kTextKeyDown, 0, kShift, 4, 4, 0, nullptr},
    // Home and End.
    {"home", 4, 4, 0, kTextKeyHome, 0, kNone, 3, 3, 1, nullptr},
    {"home with shift", 4, 4, 0, kTextKeyHome, 0, kShift, 3, 4, 1, nullptr},
    {"home with control: the text's start", 7, 7, 0, kTextKeyHome, 0, kControl, 0, 0, 1, nullptr},
    {"home with shift and control", 7, 7, 0, kTextKeyHome, 0, kBoth, 0, 7, 1, nullptr},
    {"end stops in front of the blank of a wrapped line", 4, 4, 0, kTextKeyEnd, 0, kNone, 5, 5, 0, nullptr},
    {"end stops in front of a line end", 7, 7, 0, kTextKeyEnd, 0, kNone, 8, 8, 0, nullptr},
    {"end on the last line", 9, 9, 0, kTextKeyEnd, 0, kNone, 11, 11, 0, nullptr},
    {"end with shift", 4, 4, 0, kTextKeyEnd, 0, kShift, 4, 5, 0, nullptr},
    {"end with control: the text's end", 4, 4, 0, kTextKeyEnd, 0, kControl, 11, 11, 0, nullptr},
    {"end with shift and control", 4, 4, 0, kTextKeyEnd, 0, kBoth, 4, 11, 0, nullptr},
    {"end with shift passes a backward range's anchor", 9, 10, 1, kTextKeyEnd, 0, kShift, 10, 11, 0, nullptr},
    // Page Up and Page Down leave the selection (the text fits its view).
    {"page down", 4, 4, 0, kTextKeyPageDown, 0, kNone, 4, 4, 0, nullptr},
    {"page up with shift", 4, 6, 0, kTextKeyPageUp, 0, kShift, 4, 6, 0, nullptr},
    // Deletion.
    {"delete", 4, 4, 0, kTextKeyDelete, 0, kNone, 4, 4, 0, "AB A AB\nAB"},
    {"delete with control: a word forward", 3, 3, 0, kTextKeyDelete, 0, kControl, 3, 3, 0, "AB  AB\nAB"},
    {"delete a range", 3, 6, 0, kTextKeyDelete, 0, kShift, 3, 3, 0, "AB AB\nAB"},
    {"delete at the end", 11, 11, 0, kTextKeyDelete, 0, kNone, 11, 11, 0, nullptr},
    {"backspace", 4, 4, 0, kTextKeyChar, 8, kNone, 3, 3, 0, "AB B AB\nAB"},
    {"backspace with control: a word back", 5, 5, 0, kTextKeyChar, 8, kControl, 3, 3, 0, "AB  AB\nAB"},
    {"backspace at the start", 0, 0, 0, kTextKeyChar, 8, kNone, 0, 0, 0, nullptr},
    {"delete backward", 4, 4, 0, kTextKeyChar, 127, kNone, 3, 3, 0, "AB B AB\nAB"},
    {"delete backward with control: one character", 5, 5, 0, kTextKeyChar, 127, kControl, 4, 4, 0, "AB A AB\nAB"},
    {"clear", 3, 6, 0, kTextKeyClear, 0, kNone, 3, 3, 0, "AB AB\nAB"},
    {"clear with a caret", 4, 4, 0, kTextKeyClear, 0, kShift, 4, 4, 0, nullptr},
    // Characters.
    {"a character", 4, 4, 0, kTextKeyChar, 'W', kNone, 5, 5, 0, "AB AWB AB\nAB"},
    {"a character with shift and control", 4, 4, 0, kTextKeyChar, 'W', kBoth, 5, 5, 0, "AB AWB AB\nAB"},
    {"a character over a range", 3, 6, 0, kTextKeyChar, 'i', kNone, 4, 4, 0, "AB iAB\nAB"},
    {"two bytes: the low byte first", 0, 0, 0, kTextKeyTwoBytes, 'i' | 'l' << 8, kNone, 2, 2, 0, "ilAB AB AB\nAB"},
    {"a code without an action", 4, 6, 0, 2, 'W', kShift, 4, 6, 0, nullptr},
};

class TextKeysTest : public TextEditTest {
 protected:
  // Lays out kText with the extra mode bits and puts the case's selection in place without going
  // through a key or TSelectText, so that a backward range can be set up as well.
  TextRecHandle Prepared(uInt32 extraMode, const KeyCase &c) {
    const bool rotated = extraMode & (kTextModeRotatedCW | kTextModeRotatedCCW);
    // The rect's sides are swapped for turned text because its lines run along the height: 20 high
    // still wraps at the same offsets, and the four lines of 10 fill the 40 across.
    TextRecHandle record = rotated ? LaidOut(kText, kTextKindWordWrap | kEditable | extraMode, 40, 20)
                                   : LaidOut(kText, kTextKindWordWrap | kEditable | extraMode, 20, 40);
    // The offsets go straight into the record's fields, so whoever adds a case must keep them
    // ordered and within the 11 bytes of kText.
    textrec::SelStart(record) = c.start;
    textrec::SelEnd(record) = c.end;
    // The active end is stored in the header of the line table, so this has to come after LaidOut
    // has made the layout.
    textrec::LineHeader(textrec::LineTable(record))->activeEnd = int16(c.activeEnd);
    return record;
  }
  // Compares selection, active end and text after a key. The line table is fetched again here
  // instead of being kept from Prepared, as a key that edits the text may lay it out anew.
  void Check(const std::string &where, TextRecHandle record, const KeyCase &c) {
    EXPECT_EQ(Selection(record), (std::pair<int32, int32>{c.wantStart, c.wantEnd})) << where << c.what;
    EXPECT_EQ(textrec::LineHeader(textrec::LineTable(record))->activeEnd, c.wantActiveEnd) << where << c.what;
    // A null wantText has to be tested before a string is built from it, and it still compares the
    // whole text, so a caret key that altered a byte would fail.
    EXPECT_EQ(textkit::TextOf(record), c.wantText ? std::string(c.wantText) : kText) << where << c.what;
  }
};

TEST_F(TextKeysTest, EveryKeyOnAWrappedText) {
  // Every offset in the table relies on the wrap into four lines, so the test stops here if the
  // layout differs.
  ASSERT_EQ(textkit::LinesOf(Prepared(0, kCases[0])).size(), 4u);
  for (const KeyCase &c : kCases) {
    TextRecHandle record = Prepared(0, c);
    // The result is 0 for every case, the one whose code has no action included.
    EXPECT_EQ(TKey(record, c.code, c.character, c.modifiers, 0), 0) << c.what;
    Check("", record, c);
  }
}

// Turned text turns the arrows with it: clockwise, Up acts as Left, Down
// as Right, Left as Down and Right as Up; counter-clockwise the other
// way round. Vertical moves hit-test points turned back onto the port.
TEST_F(TextKeysTest, ArrowsFollowTheLinesOfATurnedText) {
  // Each row pairs an arrow on turned text with the arrow whose cases on upright text say what it
  // must do.
  const struct {
    uInt32 mode;
    int32 code;
    int32 actsAs;
  } turns[] = {
      {kTextModeRotatedCW, kTextKeyUp, kTextKeyLeft},   {kTextModeRotatedCW, kTextKeyDown, kTextKeyRight},
      {kTextModeRotatedCW, kTextKeyLeft, kTextKeyDown}, {kTextModeRotatedCW, kTextKeyRight, kTextKeyUp},
      {kTextModeRotatedCCW, kTextKeyUp, kTextKeyRight}, {kTextModeRotatedCCW, kTextKeyDown, kTextKeyLeft},
      {kTextModeRotatedCCW, kTextKeyLeft, kTextKeyUp},  {kTextModeRotatedCCW, kTextKeyRight, kTextKeyDown},
  };
  for (const auto &t : turns) {
    for (const KeyCase &c : kCases) {
      // Only the cases of the matching upright arrow are run. For clockwise Up these are the Left
      // cases, so a caret at 4 must go to 3 and, with control, one at 5 must go to 3.
      if (c.code != t.actsAs) continue;
      KeyCase turned = c;
      // Just the code is replaced; the wanted offsets stay those of the upright case, because
      // turning the text leaves its wrapping as it was.
      turned.code = t.code;
      TextRecHandle record = Prepared(t.mode, turned);
      TKey(record, turned.code, 0, turned.modifiers, 0);
      // The upright case is passed on, so a failure message names the move that was expected and
      // not the arrow that was pressed.
      Check(t.mode == kTextModeRotatedCW ? "clockwise: " : "counter-clockwise: ", record, c);
    }
  }
}

// Keys in a row: the column is kept across Up and Down, and shift-left
// past the anchor turns a forward range into a backward one.
TEST_F(TextKeysTest, KeysInARow) {
  TextRecHandle record = Prepared(0, kCases[0]);
  TSelectText(record, 4, 4);
  for (int32 code : {kTextKeyDown, kTextKeyDown, kTextKeyUp}) TKey(record, code, 0, 0, 0);
  EXPECT_EQ(Selection(record), (std::pair<int32, int32>{7, 7}));
  // The first shift-left shrinks 4 to 5 into a caret at 4, and the second passes the anchor at 4,
  // leaving 3 to 4 with the start active.
  TSelectText(record, 4, 5);
  TKey(record, kTextKeyLeft, 0, kShift, 0);
  TKey(record, kTextKeyLeft, 0, kShift, 0);
  EXPECT_EQ(Selection(record), (std::pair<int32, int32>{3, 4}));
  EXPECT_EQ(textrec::LineHeader(textrec::LineTable(record))->activeEnd, 1);
  // A null record is reported in the debug output, and the key still returns 0.
  const std::string output = CaptureDebugOutput([] { EXPECT_EQ(TKey(nullptr, kTextKeyLeft, 0, 0, 0), 0); });
  EXPECT_NE(output.find("passed null Text parameter"), std::string::npos);
}

// Backspace at 0 changes nothing but still forgets the kept column.
TEST_F(TextKeysTest, BackspaceAtTheStartForgetsTheColumn) {
  TextRecHandle record = Prepared(0, kCases[0]);
  TSelectText(record, 0, 0);
  // A column is planted by hand, since no Up or Down has run to keep one. With nothing to delete
  // at 0, the reset seen below cannot come from a change of the text.
  textrec::LineHeader(textrec::LineTable(record))->goalH = 40;
  TKey(record, kTextKeyChar, 8, 0, 0);
  EXPECT_EQ(textrec::LineHeader(textrec::LineTable(record))->goalH, kNoGoalH);
  EXPECT_EQ(textkit::TextOf(record), kText);
}

// Page Down scrolls by a page and leaves the caret where it was.
TEST_F(TextKeysTest, PageDownLeavesTheCaret) {
  // Ten lines of 10 make a text 100 high in a view of 40, so at most 60 can be hidden above it.
  TextRecHandle record = LaidOut("A\nA\nA\nA\nA\nA\nA\nA\nA\nA", kTextKindHardBreaks | kEditable, 40, 40);
  TSelectText(record, 2, 2);
  TKey(record, kTextKeyPageDown, 0, 0, 1);
  // A page is the view less one line, 40 - 10, so the last line shown before stays in view at the
  // top.
  EXPECT_EQ(HiddenAbove(record), 30);
  EXPECT_EQ(Selection(record), (std::pair<int32, int32>{2, 2}));
  TKey(record, kTextKeyPageUp, 0, 0, 1);
  EXPECT_EQ(HiddenAbove(record), 0);
  TKey(record, kTextKeyEnd, 0, kControl, 1);
  EXPECT_EQ(HiddenAbove(record), 60) << "control-End shows the text's bottom";
  TKey(record, kTextKeyHome, 0, kControl, 1);
  EXPECT_EQ(HiddenAbove(record), 0);
}

// Copies the stored bytes by their length, so zero or unprintable bytes are kept and the result
// can be compared after later keys have changed the record.
std::vector<uInt8> BytesOf(TextRecHandle record) {
  const uInt8 *bytes = textrec::TextBytes(record);
  return std::vector<uInt8>(bytes, bytes + textrec::TextLength(record));
}

// Hex display: two typed digits make one byte; one waits for the next.
TEST_F(TextKeysTest, HexEntryTakesTwoDigitsAByte) {
  TextRecHandle record = LaidOut("", uInt32(kTextKindSingleLine) | kTextModeHex | kEditable, 60, 10);
  // The first digit is stored at once as a byte of its own, 0x04, and the flag marks it as
  // waiting. The next digit moves it up: 4 * 16 + 1 is 0x41.
  TKey(record, kTextKeyChar, '4', 0, 0);
  EXPECT_EQ(BytesOf(record), std::vector<uInt8>{0x04}) << "4 alone";
  EXPECT_TRUE(textrec::Flags(record) & kTextRecHexPending);
  TKey(record, kTextKeyChar, '1', 0, 0);
  EXPECT_EQ(BytesOf(record), std::vector<uInt8>{0x41}) << "4 then 1";
  EXPECT_FALSE(textrec::Flags(record) & kTextRecHexPending);
  // 0xFF10 is the full-width digit zero in Unicode. The wide 7 pairs with the plain 'e' to make
  // 0x7E, so the two kinds of digit can share a byte.
  TKey(record, kTextKeyWideChar, 0xFF10 + 7, 0, 0);  // a full-width 7
  TKey(record, kTextKeyChar, 'e', 0, 0);
  EXPECT_EQ(BytesOf(record), (std::vector<uInt8>{0x41, 0x7E}));
  // The beeps are counted from here on, so earlier ones do not matter.
  const int32 beeps = WBeepCount();
  TKey(record, kTextKeyChar, 'W', 0, 0);
  EXPECT_EQ(WBeepCount(), beeps + 1);
  EXPECT_EQ(BytesOf(record), (std::vector<uInt8>{0x41, 0x7E})) << "not a digit: nothing";
  TKey(record, kTextKeyChar, '5', 0, 0);
  // Left steps in front of the 0x05 and ends the wait, so the 6 goes in as 0x06 before it. Had the
  // digit still waited, the two would have made 0x56.
  TKey(record, kTextKeyLeft, 0, 0, 0);
  TKey(record, kTextKeyChar, '6', 0, 0);
  EXPECT_EQ(BytesOf(record), (std::vector<uInt8>{0x41, 0x7E, 0x06, 0x05})) << "another key drops the waiting digit";
}

TEST_F(TextKeysTest, PastingDigitsIntoHexDisplay) {
  TextRecHandle record = LaidOut("", uInt32(kTextKindSingleLine) | kTextModeHex | kEditable, 60, 10);
  // The blank and the tab between the digits are skipped: 1 and 2 pair to 0x12, and the 3 is left
  // over as 0x03 until the 'f' makes it 0x3F.
  TextRecHandle scrap = LaidOut("1 2\t3", kTextKindSingleLine, 60, 10);
  TPaste(scrap, record, 0, 0);
  EXPECT_EQ(BytesOf(record), (std::vector<uInt8>{0x12, 0x03}));
  EXPECT_TRUE(textrec::Flags(record) & kTextRecHexPending) << "the odd digit waits";
  TKey(record, kTextKeyChar, 'f', 0, 0);
  EXPECT_EQ(BytesOf(record), (std::vector<uInt8>{0x12, 0x3F}));
  TextRecHandle notHex = LaidOut("12G", kTextKindSingleLine, 60, 10);
  const int32 beeps = WBeepCount();
  // The selection covers both bytes, so a paste that deleted first, or took the 12 before meeting
  // the G, would show in the bytes.
  TSelectText(record, 0, 2);
  TPaste(notHex, record, 0, 0);
  EXPECT_EQ(WBeepCount(), beeps + 1);
  EXPECT_EQ(BytesOf(record), (std::vector<uInt8>{0x12, 0x3F})) << "not hex text: no change at all";
}

TEST_F(TextKeysTest, CopyCutAndPasteThroughAScrap) {
  TextRecHandle record =
      LaidOut("AB WAB", kTextKindWordWrap | kEditable, 60, 10, {{0, font_, 0x000000}, {3, tall_, 0xFF0000}});
  TextRecHandle scrap = LaidOut("old", kTextKindSingleLine, 60, 10);
  // The range 2 to 5 takes the blank from the first run and "WA" from the second, so the style
  // change at 3 in the record falls at 1 in the scrap.
  TSelectText(record, 2, 5);
  TCopy(record, scrap);
  EXPECT_EQ(textkit::TextOf(scrap), " WA");
  ASSERT_EQ(TGetNStyleRuns(scrap), 2);
  // Start values that no run can have, so a call that left them unset would fail the checks.
  int32 start = -1, end = -1;
  DColor colour = 0;
  TGetStyleRun(scrap, 1, nullptr, &colour, &start, &end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 3);
  EXPECT_EQ(colour, 0xFF0000u);

  // With no scrap given the cut only deletes, so the scrap keeps " WA" and the paste below can
  // restore the text. The caret then stands at 2 + 3 = 5.
  TCut(record, nullptr, 0);
  EXPECT_EQ(textkit::TextOf(record), "ABB");
  EXPECT_EQ(Selection(record), (std::pair<int32, int32>{2, 2}));
  TPaste(scrap, record, 0, 1);
  EXPECT_EQ(textkit::TextOf(record), "AB WAB");
  EXPECT_EQ(Selection(record), (std::pair<int32, int32>{5, 5}));
  // Looks up the run that holds the W at 3; its red shows that the paste brought the styles along
  // with the bytes.
  TGetStyleRun(record, GetFontRunIndex(record, 3), nullptr, &colour, &start, nullptr);
  EXPECT_EQ(colour, 0xFF0000u) << "kept styles";
  EXPECT_LE(start, 3);

  TSelectText(record, 0, 2);
  // A cut into a scrap replaces what it held: " WA" gives way to "AB".
  TCut(record, scrap, 0);
  EXPECT_EQ(textkit::TextOf(scrap), "AB");
  EXPECT_EQ(textkit::TextOf(record), " WAB");
}

// A password text copies nothing, though a cut still removes the
// selection; a hex display text copies its digits, not its bytes.
TEST_F(TextKeysTest, CopiesFromPasswordAndHexTexts) {
  TextRecHandle password = LaidOut("secret", uInt32(kTextKindSingleLine) | kTextModePassword | kEditable, 60, 10);
  TextRecHandle scrap = LaidOut("old", kTextKindSingleLine, 60, 10);
  // The range 1 to 4 is "ecr". Copying it empties the scrap of "old" instead of leaving that
  // there, and the cut then leaves "set".
  TSelectText(password, 1, 4);
  TCopy(password, scrap);
  EXPECT_EQ(textkit::TextOf(scrap), "");
  TCut(password, scrap, 0);
  EXPECT_EQ(textkit::TextOf(scrap), "");
  EXPECT_EQ(textkit::TextOf(password), "set");

  // The two bytes are 0x41 and 0x42, which come out as four digits and a closing blank, so the
  // scrap holds five characters for two bytes.
  TextRecHandle hex = LaidOut("AB", uInt32(kTextKindSingleLine) | kTextModeHex | kEditable, 60, 10);
  TSelectText(hex, 0, 2);
  TCopy(hex, scrap);
  EXPECT_EQ(textkit::TextOf(scrap), "4142 ") << "the digits as hex display shows them";
}

}  // namespace text_keys_test
