// The platform's character types: the C library's classes under a UTF-8
// locale object, and the tables of number separators and East Asian blocks.
#include "platform/char_type.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/locale/codepage.h"

namespace char_type_test {

using platform::CharTypes;

// Checks the three class sets the library gives to characters, read either from UTF-16 units or
// from the bytes of a code page. Of() types a single unit, which lets the first test compare exact
// sets row by row. The later tests pass arrays instead, because there the neighbouring unit or
// byte decides the result. Byte calls take no page argument, so CodePageSelect must run before
// them, and their last argument decides whether a two-byte character yields one entry or two.
CharTypes Of(char16_t unit) {
  CharTypes types{};
  platform::CharTypesOfWide(&unit, 1, &types);
  return types;
}

TEST(CharTypeTest, SetsOfSampleCharacters) {
  using namespace platform;
  const struct {
    const char *what;
    char16_t unit;
    uint16_t type1, type2, type3;
  } rows[] = {
      {"capital", u'A', kCharTypeUpper | kCharTypeAlpha | kCharTypeHexDigit, kCharBidiOther, kCharExtAlpha},
      {"small letter", u'g', kCharTypeLower | kCharTypeAlpha, kCharBidiOther, kCharExtAlpha},
      {"digit", u'7', kCharTypeDigit | kCharTypeHexDigit, kCharBidiOther, 0},
      {"tab", u'\t', kCharTypeControl | kCharTypeBlank | kCharTypeSpace, kCharBidiOther, 0},
      {"space", u' ', kCharTypeBlank | kCharTypeSpace, kCharBidiOther, 0},
      {"LF", u'\n', kCharTypeControl | kCharTypeSpace, kCharBidiOther, 0},
      {"hyphen-minus", u'-', kCharTypePunct, kCharBidiEuropeanSeparator, 0},
      {"dollar", u'$', kCharTypePunct, kCharBidiEuropeanTerminator, 0},
      {"solidus", u'/', kCharTypePunct, kCharBidiCommonSeparator, 0},
      {"underscore", u'_', kCharTypePunct, kCharBidiOther, kCharExtLexical},
      {"katakana", u'\u30AB', kCharTypeAlpha, kCharBidiOther, kCharExtKatakana | kCharExtAlpha},
      {"hiragana", u'\u304B', kCharTypeAlpha, kCharBidiOther, kCharExtHiragana | kCharExtAlpha},
      {"half-width katakana", u'\uFF76', kCharTypeAlpha, kCharBidiOther,
       kCharExtKatakana | kCharExtHalfWidth | kCharExtAlpha},
      // The C library counts combining marks as punctuation.
      {"combining acute", u'\u0301', kCharTypePunct, kCharBidiOther, kCharExtNonSpacing},
  };
  // The sets are compared for equality, so an extra bit fails a row just as a missing one does.
  // The lines after the loop test a single bit and leave the rest of the set open.
  for (const auto &row : rows) {
    const CharTypes types = Of(row.unit);
    EXPECT_EQ(types.type1, row.type1) << row.what;
    EXPECT_EQ(types.type2, row.type2) << row.what;
    EXPECT_EQ(types.type3, row.type3) << row.what;
  }
  EXPECT_TRUE(Of(u'\u4E00').type3 & kCharExtIdeograph);
  EXPECT_TRUE(Of(u'\uFF21').type3 & kCharExtFullWidth);
  EXPECT_TRUE(Of(u'\u20AC').type3 & kCharExtSymbol);
}

TEST(CharTypeTest, SurrogatePairsShareTheirCharacterAndLoneOnesHaveNone) {
  // The first two units combine to 0x10000 + (0x35 << 10) + 0 = U+1D400. The third repeats the low
  // half with no high half before it, so the same unit value is typed once as a letter and once as
  // nothing.
  const char16_t units[] = {0xD835, 0xDC00, 0xDC00};  // MATHEMATICAL BOLD CAPITAL A, then a lone half
  CharTypes types[3];
  platform::CharTypesOfWide(units, 3, types);
  EXPECT_TRUE(types[0].type1 & platform::kCharTypeAlpha);
  EXPECT_EQ(types[1].type1, types[0].type1);
  EXPECT_EQ(types[2].type1, 0);
  EXPECT_EQ(types[2].type3, 0);
}

TEST(CharTypeTest, CodePageTextIsTypedPerCharacterOfThePage) {
  ASSERT_TRUE(platform::CodePageSelect("CP932"));
  const std::string text =
      "\x82\xA9"
      "a\x83\x4A";  // hiragana KA, a, katakana KA
  // Five entries cover the largest result: the text is 2 + 1 + 2 bytes, giving three entries per
  // character and five per byte.
  CharTypes types[5] = {};
  const auto *bytes = reinterpret_cast<const uint8_t *>(text.data());
  EXPECT_EQ(platform::CharTypesOfCodePage(bytes, text.size(), types, 4, false), 3u);
  EXPECT_TRUE(types[0].type3 & platform::kCharExtHiragana);
  EXPECT_TRUE(types[1].type1 & platform::kCharTypeLower);
  EXPECT_TRUE(types[2].type3 & platform::kCharExtKatakana);
  // With room for two, the count is what was written, not the three characters the text holds.
  EXPECT_EQ(platform::CharTypesOfCodePage(bytes, text.size(), types, 2, false), 2u) << "no more than room";
  // Read byte by byte, a lead byte alone is no character; A9 alone is a
  // half-width katakana, 4A is 'J'.
  EXPECT_EQ(platform::CharTypesOfCodePage(bytes, text.size(), types, 5, true), 5u);
  // Or-ing the two sets checks in one comparison that both are empty.
  EXPECT_EQ(types[0].type1 | types[0].type3, 0);
  EXPECT_TRUE(types[1].type3 & platform::kCharExtHalfWidth);
  EXPECT_TRUE(types[4].type1 & platform::kCharTypeUpper);
  ASSERT_TRUE(platform::CodePageSelect("CP1252"));
  const uint8_t western[] = {0xE9, 0x80};  // e acute, euro sign
  EXPECT_EQ(platform::CharTypesOfCodePage(western, 2, types, 4, false), 2u);
  EXPECT_TRUE(types[0].type1 & platform::kCharTypeLower);
  EXPECT_EQ(types[1].type2, platform::kCharBidiEuropeanTerminator);
}

}  // namespace char_type_test
