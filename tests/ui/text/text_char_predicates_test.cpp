// Blanks, break-after characters and line ends: whole 16-bit units in a
// Unicode run, bytes in any other.
#include "tests/ui/text/text_char_fixture.h"
#include "tests/ui/text/text_record_kit.h"
#include "zr/text_chars.h"

namespace text_char_predicates_test {

struct PredicateRow {
  std::u16string unit;
  bool blank, breakAfter, cr, lf;
};

TEST_F(TextCharTest, PredicatesOfSingleBytes) {
  const struct {
    char c;
    bool blank, breakAfter, cr, lf;
  } rows[] = {{' ', true, false, false, false},  {'\t', true, false, false, false}, {'+', false, true, false, false},
              {',', false, true, false, false},  {'-', false, true, false, false},  {'/', false, true, false, false},
              {':', false, true, false, false},  {'\\', false, true, false, false}, {'\r', false, false, true, false},
              {'\n', false, false, false, true}, {'a', false, false, false, false}, {'.', false, false, false, false},
              {';', false, false, false, false}, {'\0', false, false, false, false}};
  for (const auto &row : rows) {
    const uInt8 *c = reinterpret_cast<const uInt8 *>(&row.c);
    for (FontIndex font : {single, dbcs}) {
      EXPECT_EQ(TXIsBlank(c, font), row.blank) << int(row.c);
      EXPECT_EQ(TXIsBreakAfter(c, font), row.breakAfter) << int(row.c);
      EXPECT_EQ(TXIsCR(c, font), row.cr) << int(row.c);
      EXPECT_EQ(TXIsLF(c, font), row.lf) << int(row.c);
      EXPECT_EQ(TXIsLineEnd(c, font), row.cr || row.lf) << int(row.c);
    }
  }
}

TEST_F(TextCharTest, PredicatesOfUnicodeCompareWholeUnits) {
  const PredicateRow rows[] = {
      {u" ", true, false, false, false},       {u"\t", true, false, false, false},
      {u"\u3000", true, false, false, false},  {u"-", false, true, false, false},
      {u"\\", false, true, false, false},      {u"\r", false, false, true, false},
      {u"\n", false, false, false, true},      {u"\u012B", false, false, false, false},  // low byte '+'
      {u"\u010D", false, false, false, false},                                           // low byte CR
      {u"\u0120", false, false, false, false},                                           // low byte space
  };
  for (const PredicateRow &row : rows) {
    const std::string bytes = U(row.unit);
    const int code = row.unit[0];
    EXPECT_EQ(TXIsBlank(B(bytes), unicode), row.blank) << code;
    EXPECT_EQ(TXIsBreakAfter(B(bytes), unicode), row.breakAfter) << code;
    EXPECT_EQ(TXIsCR(B(bytes), unicode), row.cr) << code;
    EXPECT_EQ(TXIsLF(B(bytes), unicode), row.lf) << code;
    EXPECT_EQ(TXIsLineEnd(B(bytes), unicode), row.cr || row.lf) << code;
  }
  // The same bytes read as single bytes are a blank, a '+' and a CR.
  EXPECT_TRUE(TXIsBlank(B(U(u"\u0120")), single));
  EXPECT_TRUE(TXIsBreakAfter(B(U(u"\u012B")), single));
  EXPECT_TRUE(TXIsCR(B(U(u"\u010D")), single));
  EXPECT_FALSE(TXIsBlank(B(U(u"\u3000")), single));
}

// In a record the run at the pointer decides: the unit U+010D is no line
// end in its Unicode run, while its first byte is a CR in a single-byte run.
TEST_F(TextCharTest, LineEndAtUsesTheRunAtThePointer) {
  const std::string text = "a\n" + U(u"\u010D\n");
  for (const bool unicodeRun : {true, false}) {
    TextRecHandle record = textkit::MakeRecord(text, 0, Rect{0, 0, 20, 100}, single,
                                               {{0, single, 0}, {2, unicodeRun ? unicode : dbcs, 0}});
    const uInt8 *bytes = textrec::TextBytes(record);
    EXPECT_FALSE(TXLineEndAt(record, bytes));
    EXPECT_TRUE(TXLineEndAt(record, bytes + 1));
    EXPECT_EQ(TXLineEndAt(record, bytes + 2), !unicodeRun);
    EXPECT_TRUE(TXLineEndAt(record, bytes + 4));
    TDispose(record);
  }
}

}  // namespace text_char_predicates_test
