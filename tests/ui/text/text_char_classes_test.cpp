// Word classes of sample characters of each class, through Unicode,
// single-byte and double-byte runs.
#include "tests/ui/text/text_char_fixture.h"
#include "tests/ui/text/text_record_kit.h"
#include "zr/text_chars.h"

namespace text_char_classes_test {

// Puts the units of the table into one Unicode record and classifies them in a single call, so
// result i belongs to row i. This holds because each row is exactly one 16-bit unit.
TEST_F(TextCharTest, ClassesOfUnicodeCharacters) {
  const struct {
    const char *what;
    // A lone surrogate cannot be written as a character literal, so its row converts the number
    // 0xD800 instead.
    char16_t unit;
    int32 want;
  } rows[] = {
      {"letter", u'a', kCharClassLetter},
      {"capital", u'Z', kCharClassLetter},
      {"accented letter", u'\u00E9', kCharClassLetter},
      {"Cyrillic letter", u'\u0416', kCharClassLetter},
      {"digit", u'7', kCharClassDigit},
      {"space", u' ', kCharClassBlank},
      {"ideographic space", u'\u3000', kCharClassBlank},
      {"tab", u'\t', kCharClassBlankControl},
      {"CR", u'\r', kCharClassControl},
      {"control", u'\x01', kCharClassControl},
      {"full stop: common separator", u'.', kCharClassNumberSeparator},
      {"comma: common separator", u',', kCharClassNumberSeparator},
      {"plus: European separator", u'+', kCharClassNumberSeparator},
      {"minus sign: European separator", u'\u2212', kCharClassNumberSeparator},
      {"percent: European terminator", u'%', kCharClassNumberSeparator},
      {"euro sign: European terminator", u'\u20AC', kCharClassNumberSeparator},
      {"colon: separator, never lexical", u':', kCharClassNumberSeparator},
      {"exclamation mark", u'!', kCharClassPunctuation},
      {"parenthesis", u'(', kCharClassPunctuation},
      {"backslash", u'\\', kCharClassPunctuation},
      {"underscore: lexical", u'_', kCharClassLetter},
      {"apostrophe: lexical", u'\'', kCharClassLetter},
      {"katakana A", u'\u30A2', kCharClassKatakana},
      {"hiragana A", u'\u3042', kCharClassHiragana},
      {"half-width katakana A", u'\uFF71', kCharClassHalfWidthKatakana},
      {"unassigned", u'\u0378', kCharClassOther},
      {"lone surrogate", char16_t(0xD800), kCharClassOther},
  };
  std::u16string units;
  for (const auto &row : rows) units.push_back(row.unit);
  TextRecHandle record = textkit::MakeRecord(U(units), 0, Rect{0, 0, 20, 100}, unicode);
  std::vector<int32> classes(units.size(), -1);
  ASSERT_EQ(TXCharClasses(record, 0, int32(units.size()), classes.data()), int32(units.size()));
  for (size_t i = 0; i < units.size(); ++i) EXPECT_EQ(classes[i], rows[i].want) << rows[i].what;
  // From the second unit on: Z, then the e acute.
  int32 two[2] = {-1, -1};
  // The start is a byte offset, while the count and the result are in characters: byte 2 is where
  // the second unit begins.
  ASSERT_EQ(TXCharClasses(record, 2, 2, two), 2);
  EXPECT_EQ(two[0], kCharClassLetter);
  EXPECT_EQ(two[1], kCharClassLetter);
  TDispose(record);
}

TEST_F(TextCharTest, ClassesOfCodePageTextComeOnePerCharacter) {
  // Windows-1252: e acute (E9), euro sign (80), pound sign (A3), digit.
  TextRecHandle western = textkit::MakeRecord(
      "\xE9\x80\xA3"
      "5 ",
      0, Rect{0, 0, 20, 100}, single);
  int32 classes[8];
  // The text is five bytes long, so a request for eight gives five. Its literal is split after
  // \xA3 because "\xA35" would be read as one hex escape.
  ASSERT_EQ(TXCharClasses(western, 0, 8, classes), 5) << "no more than the text holds";
  const int32 wantWestern[] = {kCharClassLetter, kCharClassNumberSeparator, kCharClassNumberSeparator, kCharClassDigit,
                               kCharClassBlank};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(classes[i], wantWestern[i]) << i;
  // Byte 4 is the blank, the last character, so one of the three asked for is left.
  EXPECT_EQ(TXCharClasses(western, 4, 3, classes), 1);
  EXPECT_EQ(TXCharClasses(western, 5, 3, classes), 0) << "at the end";
  TDispose(western);

  // Selected after the western part, which reads its bytes as Windows-1252. The destructor goes
  // back to CP1252 when the test ends, also when an assert returns early.
  CodePageOf page("CP932");
  ASSERT_TRUE(page.selected);
  // Hiragana A, katakana A, half-width katakana A (one byte), ideograph, 'x'.
  TextRecHandle japanese = textkit::MakeRecord(
      "\x82\xA0\x83\x41\xB1\x88\x9F"
      "x",
      0, Rect{0, 0, 20, 100}, dbcs);
  // Eight bytes make five characters: 82 A0, 83 41, B1, 88 9F and 78. Results are stored per
  // character, so the 'x' of byte 7 is at index 4.
  ASSERT_EQ(TXCharClasses(japanese, 0, 8, classes), 5);
  EXPECT_EQ(classes[0], kCharClassHiragana);
  EXPECT_EQ(classes[1], kCharClassKatakana);
  EXPECT_EQ(classes[2], kCharClassHalfWidthKatakana);
  EXPECT_EQ(classes[4], kCharClassLetter);
  TDispose(japanese);
}

// More characters than the stack buffers hold go through heap blocks.
TEST_F(TextCharTest, ManyCharactersAreClassifiedThroughTheHeap) {
  std::string text(300, 'a');
  // The one different character stands last, so its class at index 299 shows that results still
  // line up with the text at the end of a long run.
  text[299] = '!';
  TextRecHandle record = textkit::MakeRecord(text, 0, Rect{0, 0, 20, 100}, single);
  std::vector<int32> classes(300, -1);
  ASSERT_EQ(TXCharClasses(record, 0, 300, classes.data()), 300);
  EXPECT_EQ(classes[0], kCharClassLetter);
  EXPECT_EQ(classes[298], kCharClassLetter);
  EXPECT_EQ(classes[299], kCharClassPunctuation);
  TDispose(record);
}

}  // namespace text_char_classes_test
