// The text of a record as a whole: replacing it (also from wide text),
// blank texts, the bytes of one line, and the escaped display form.
#include "tests/ui/text/text_operations_fixture.h"
#include "zr/memory.h"

namespace text_record_text_test {

// Checks the calls that replace or read a record's whole text, mostly by building a small record,
// making one call and comparing the bytes, selection, runs or line table afterwards. Replacement
// is followed through to its side effects: which style survives, where the selection lands and
// whether the lines are marked for a new layout. Several tests lay the record out first, since the
// dirty bit only tells something about a call if it was clear before. Records and handles are
// disposed by hand at the end of each round.
class TextRecordTextTest : public TextOperationsTest {
 protected:
  static LStrHandle String(const std::string &bytes) {
    // The block is a 4-byte count followed by the bytes, with no terminator, so zero bytes inside
    // the text survive.
    auto handle = reinterpret_cast<LStrHandle>(AZNewHandle(4 + bytes.size()));
    (**handle).cnt = int32(bytes.size());
    if (!bytes.empty()) std::memcpy((**handle).str, bytes.data(), bytes.size());
    return handle;
  }
};

TEST_F(TextRecordTextTest, ReplacingWithTheSameBytesKeepsTheLaidOutLines) {
  TextRecHandle record = New("one\rtwo", kTextKindHardBreaks);
  ASSERT_EQ(TNLines(record), 2);
  // Keeping the handle lets the test tell an untouched table from one rebuilt with equal contents.
  const UHandle table = textrec::LineTable(record);
  EXPECT_EQ(TReplaceText(record, B("one\rtwo"), 7), kErrNone);
  EXPECT_EQ(textrec::LineTable(record), table);
  EXPECT_EQ(textrec::LineHeader(table)->dirty & 1, 0) << "nothing waits for layout";

  EXPECT_EQ(TReplaceText(record, B("one\rtwo\rsix"), 11), kErrNone);
  // Read before TNLines, because asking for the line count lays the text out and would clear the
  // bit.
  EXPECT_EQ(textrec::LineHeader(textrec::LineTable(record))->dirty & 1, 1) << "a new text is laid out again";
  EXPECT_EQ(TNLines(record), 3);
  TDispose(record);
}

TEST_F(TextRecordTextTest, ReplacingGivesTheWholeTextTheFirstRunsStyleAndKeepsTheSelectionInside) {
  struct Case {
    const char *what;
    int32 selStart, selEnd;
    std::string text;
    int32 wantStart, wantEnd;
  } cases[] = {
      {"a range to the old end follows the longer text", 2, 6, "abcdefgh", 2, 8},
      {"a caret at the old end stays", 6, 6, "abcdefgh", 6, 6},
      {"a range short of the end stays", 1, 3, "abcdefgh", 1, 3},
      {"a shorter text cuts the selection", 2, 6, "abc", 2, 3},
      {"an empty text leaves a caret at 0", 2, 6, "", 0, 0},
  };
  for (const Case &c : cases) {
    // Counted before the record exists, and again in each round, so any difference later is what
    // this record holds.
    const std::vector<int32> held = References({plain_, bold_, italic_});
    TextRecHandle record = Record("abcdef", italic_, {{0, bold_, 7}, {2, plain_, 8}, {4, italic_, 9}});
    Select(record, c.selStart, c.selEnd);
    // Assigned rather than or-ed in, so exactly these two bits are set and the later comparison
    // with 0 proves both were cleared.
    textrec::Flags(record) = kTextRecHexPending | kTextRecWordSelecting;
    ASSERT_EQ(TReplaceText(record, B(c.text), int32(c.text.size())), kErrNone) << c.what;
    EXPECT_EQ(textkit::TextOf(record), c.text) << c.what;
    EXPECT_EQ(RunsOf(record), std::vector<Run>{}) << c.what;
    // The style comes from the run at offset 0 (bold_, colour 7), not from italic_, the font the
    // record was made with.
    EXPECT_EQ(HeaderOf(record), (Run{0, bold_, 7})) << c.what;
    EXPECT_EQ(References({plain_, bold_, italic_}), (std::vector<int32>{held[0], held[1] + 1, held[2]}))
        << c.what << ": only the header run holds a font";
    // In the first case the end 6 equals the old length, so it moves to 8, while the caret at 6
    // keeps its place. With "abc" the range 2..6 becomes 2..3.
    EXPECT_EQ(SelectionOf(record), std::make_pair(c.wantStart, c.wantEnd)) << c.what;
    EXPECT_EQ(textrec::Flags(record), 0u) << c.what;
    TDispose(record);
  }
}

TEST_F(TextRecordTextTest, ReplacingRefusesNullRecordsAndNegativeLengths) {
  EXPECT_EQ(TReplaceText(nullptr, B("a"), 1), kErrArg);
  TextRecHandle record = New("abc", 0);
  EXPECT_EQ(TReplaceText(record, B("a"), -1), kErrArg);
  EXPECT_EQ(textkit::TextOf(record), "abc");
  TDispose(record);
}

// Wide text from a block {i32 length in bytes, 2-byte characters in
// machine order} becomes the whole text in the code page: a character no
// page holds (the lone surrogate 0xD800) is '?', an odd last byte is no
// character; a null record or block or a negative length is refused and
// the text kept.
TEST_F(TextRecordTextTest, WideTextBecomesTheWholeTextInTheCodePage) {
  const auto block = [](const std::vector<uInt16> &units, int32 extraBytes = 0) {
    // The filler 'x' would show up in the result if an odd last byte were taken for a character.
    // For {'A', 'B'} with one extra byte the length is 5, and only the first 4 bytes make
    // characters.
    std::vector<uInt8> bytes(4 + 2 * units.size() + size_t(extraBytes), 'x');
    const int32 length = int32(2 * units.size()) + extraBytes;
    std::memcpy(bytes.data(), &length, 4);
    if (!units.empty()) std::memcpy(bytes.data() + 4, units.data(), 2 * units.size());
    return bytes;
  };
  const struct {
    const char *what;
    std::vector<uInt8> block;
    std::string text;
  } cases[] = {
      {"plain characters", block({'A', 'b', ' ', '7'}), "Ab 7"},
      {"a character no page holds", block({'A', 0xD800, 'B'}), "A?B"},
      {"an odd last byte", block({'A', 'B'}, 1), "AB"},
      {"no characters", block({}), ""},
  };
  for (const auto &c : cases) {
    // Starting from "old" makes the empty block prove that the text was really replaced.
    TextRecHandle record = New("old", 0);
    EXPECT_EQ(TSetWideText(record, c.block.data()), kErrNone) << c.what;
    EXPECT_EQ(textkit::TextOf(record), c.text) << c.what;
    TDispose(record);
  }
  TextRecHandle record = New("abc", 0);
  // Four 0xFF bytes read as -1 in either byte order.
  const std::vector<uInt8> negative = {0xFF, 0xFF, 0xFF, 0xFF, 'A', 0};
  EXPECT_EQ(TSetWideText(record, negative.data()), kErrArg);
  EXPECT_EQ(TSetWideText(record, nullptr), kErrArg);
  EXPECT_EQ(TSetWideText(nullptr, block({'A'}).data()), kErrArg);
  EXPECT_EQ(textkit::TextOf(record), "abc");
  TDispose(record);
}

// Backspace counts as blank here, but vertical tab and a zero byte do not, so this set differs
// from that of isspace.
TEST_F(TextRecordTextTest, BlankTexts) {
  struct Case {
    std::string text;
    Bool32 blank;
  } cases[] = {
      {"", 1}, {" \t\n\f\r\b", 1}, {"  a ", 0}, {"\v", 0}, {std::string(1, '\0'), 0},
  };
  for (const Case &c : cases) {
    TextRecHandle record = New(c.text, 0);
    EXPECT_EQ(TIsBlank(record), c.blank) << "'" << c.text << "'";
    TDispose(record);
  }
  // A null record counts as blank, so a result of 1 does not prove that there is a record.
  EXPECT_EQ(TIsBlank(nullptr), 1);
}

TEST_F(TextRecordTextTest, LineTextGivesTheBytesAndOffsetsOfOneLine) {
  TextRecHandle record = New("one\r\ntwo\r\n", kTextKindHardBreaks);
  struct Case {
    int32 line;
    MgErr err;
    std::string bytes;
    int32 start, end;
  } cases[] = {
      {0, kErrNone, "one\r\n", 0, 5}, {1, kErrNone, "two\r\n", 5, 10},
      {2, kErrNone, "", 10, 10},  // the empty line after the final line end
      {3, kErrArg, "", 0, 0},         {-1, kErrArg, "", 0, 0},
  };
  for (const Case &c : cases) {
    // The call takes over the handle passed in: on success it comes back holding the line, on an
    // error it is freed and set to null. Only the success branch may dispose it.
    UHandle handle = DSNewHandle(64);  // resized for the line, or freed
    // The value -7 is no possible offset, so the zeros expected for a refused line must have been
    // written by the call.
    int32 start = -7, end = -7;
    EXPECT_EQ(TGetLineText(record, c.line, &handle, &start, &end), c.err) << c.line;
    EXPECT_EQ(start, c.start) << c.line;
    EXPECT_EQ(end, c.end) << c.line;
    if (c.err == kErrNone) {
      ASSERT_NE(handle, nullptr);
      const LStr *line = reinterpret_cast<const LStr *>(*handle);
      EXPECT_EQ(std::string(reinterpret_cast<const char *>(line->str), size_t(line->cnt)), c.bytes) << c.line;
      DSDisposeHandle(handle);
    } else {
      EXPECT_EQ(handle, nullptr) << c.line;
    }
  }
  UHandle made = nullptr;
  // Both offset pointers may be null when only the bytes are wanted.
  ASSERT_EQ(TGetLineText(record, 1, &made, nullptr, nullptr), kErrNone);
  EXPECT_EQ(reinterpret_cast<const LStr *>(*made)->cnt, 5) << "a new handle is made";
  DSDisposeHandle(made);
  TDispose(record);
}

TEST_F(TextRecordTextTest, ACollapsedRecordGivesItsWholeTextAsItsLine) {
  TextRecHandle record = New("one two", kTextKindWordWrap, Rect{0, 0, 50, 1});
  ASSERT_EQ(TIsCollapsed(record), 1);
  int32 start = -1, end = -1;
  UHandle handle = nullptr;
  ASSERT_EQ(TGetLineText(record, 5, &handle, &start, &end), kErrNone);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 7);
  EXPECT_EQ(reinterpret_cast<const LStr *>(*handle)->cnt, 7);
  DSDisposeHandle(handle);
  TDispose(record);
}

TEST_F(TextRecordTextTest, EscapedTextWritesCodesAndMovesTheSelectionWithItsCharacters) {
  // a, space, b, backslash, tab, 0x01, 0xFF, CR, LF: escaped by hand.
  const std::string source = "a b\\\t\x01\xFF\r\n";
  // The 9 source bytes become 18: a and b stay single, the two control codes without a letter take
  // three each, and the other five take two.
  const std::string escaped = "a\\sb\\\\\\t\\01\\FF\\r\\n";
  struct Case {
    int32 selStart, selEnd;
    int32 wantStart, wantEnd;
  } cases[] = {
      {2, 4, 3, 6},     // b and the backslash
      {5, 6, 8, 11},    // 0x01
      {0, 9, 0, 18},    // all of it
      {9, 40, 18, 18},  // the end, and an end beyond the string
      {50, 60, 18, 18},
  };
  for (const Case &c : cases) {
    TextRecHandle record = New("old", kTextKindHardBreaks);
    // Counting the lines lays out "old", so the dirty bit found set below comes from
    // TSetEscapedText.
    ASSERT_EQ(TNLines(record), 1);
    // These offsets count in the source string, not in "old", and are mapped to the escaped text.
    // For 2..4, b moves to 3 and the tab after the backslash to 6, giving 3..6.
    Select(record, c.selStart, c.selEnd);
    LStrHandle string = String(source);
    ASSERT_EQ(TSetEscapedText(string, record), kErrNone);
    EXPECT_EQ(textkit::TextOf(record), escaped);
    EXPECT_EQ(SelectionOf(record), std::make_pair(c.wantStart, c.wantEnd)) << c.selStart << ".." << c.selEnd;
    EXPECT_EQ(textrec::LineHeader(textrec::LineTable(record))->dirty & 1, 1) << "laid out again at its next use";
    // TSetEscapedText leaves the string with its caller, which still has to dispose it.
    AZDisposeHandle(reinterpret_cast<UHandle>(string));
    TDispose(record);
  }
}

TEST_F(TextRecordTextTest, EscapedTextReadsUnicodeRunsInUnitsAndMovesTheRuns) {
  const FontIndex wide = TUnicodeVariant(plain_);
  // "xy" in the plain font, then the units a, LF, backslash and e-acute in
  // the wide one.
  const std::string source = "x\x01" + Wide(u"a\n\\\u00E9");
  // The runs describe the source string: the wide one starts at byte 2, after x and 0x01. Read
  // byte by byte, the zero half of each unit would be escaped as well.
  TextRecHandle record = Record("placeholder", plain_, {{0, plain_, 0}, {2, wide, 0}});
  Select(record, 3, 6);  // from inside the unit a to the backslash
  LStrHandle string = String(source);
  ASSERT_EQ(TSetEscapedText(string, record), kErrNone);
  const std::string want = "x\\01" + Wide(u"a\\n\\\\\u00E9");
  EXPECT_EQ(textkit::TextOf(record), want);
  EXPECT_EQ(RunsOf(record), (std::vector<Run>{{0, plain_, 0}, {4, wide, 0}})) << "the wide run starts at a";
  // Start 3 falls inside the unit a and goes back to its beginning, now at 4. The units a,
  // backslash and n then fill bytes 4 to 9, so the end, at the source backslash, becomes 10.
  EXPECT_EQ(SelectionOf(record), std::make_pair(4, 10));
  AZDisposeHandle(reinterpret_cast<UHandle>(string));
  TDispose(record);
  TDisposeFont(wide);
}

}  // namespace text_record_text_test
