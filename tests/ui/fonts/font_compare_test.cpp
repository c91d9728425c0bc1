// How two fonts differ, as far as the mask asks.
#include "tests/ui/fonts/font_fixture.h"

namespace font_compare_test {

TEST_F(FontTest, CompareReportsOnlyTheDifferencesTheMaskAsksFor) {
  const FontIndex base = Font("Liberation Sans", 12);
  const FontIndex unicode = TUnicodeVariant(base);
  // The result is the asked bits that really differ. Size 12 against 14 gives kFontDiffSize when
  // the size is asked for and 0 when only the name is. The upper-case row is also italic, which
  // its mask leaves out, so it gives 0 as well.
  const struct {
    const char *what;
    FontIndex other;
    int32 mask, want;
  } rows[] = {
      {"itself, every bit", base, -1, 0},
      {"size, asked", Font("Liberation Sans", 14), kFontDiffSize, kFontDiffSize},
      {"size, name asked", Font("Liberation Sans", 14), kFontDiffName, 0},
      {"name ignoring case", Font("LIBERATION SANS", 12, kFontItalic), kFontDiffName, 0},
      {"name", Font("Liberation Serif", 12), kFontDiffName | kFontDiffSize, kFontDiffName},
      {"style", Font("Liberation Sans", 12, kFontItalic), kFontDiffStyle | kFontDiffSize, kFontDiffStyle},
      {"weight", Font("Liberation Sans", 12, 0, 1000), kFontDiffWeight | kFontDiffStyle, kFontDiffWeight},
      {"Unicode", unicode, kFontDiffUnicode | kFontDiffStyle, kFontDiffUnicode},
      {"everything", Font("Liberation Mono", 20, kFontUnderline, -1000),
       kFontDiffName | kFontDiffSize | kFontDiffWeight | kFontDiffStyle,
       kFontDiffName | kFontDiffSize | kFontDiffWeight | kFontDiffStyle},
      {"a mask without compared bits", Font("Liberation Mono", 20), 0x72, 0},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(TFontCompare(base, row.other, row.mask), row.want) << row.what;
    EXPECT_EQ(TFontCompare(row.other, base, row.mask), row.want) << row.what << ", swapped";
  }
  // Each font made inside the table holds a reference of its own. The base and the Unicode variant
  // are skipped here because their single references are given back just below.
  for (const auto &row : rows)
    if (row.other != base && row.other != unicode) TDisposeFont(row.other);
  TDisposeFont(unicode);
  TDisposeFont(base);
}

TEST_F(FontTest, CompareRefusesBadFonts) {
  const FontIndex font = Font("Liberation Sans", 12);
  gTextStatus = 0;
  // Indexes are refused on both sides of the range, -1 here and FontTableCount(), one past the
  // last entry, below, and in either argument.
  EXPECT_EQ(TFontCompare(font, -1, kFontDiffSize), -1);
  EXPECT_EQ(gTextStatus, kTextStatusBadFont);
  EXPECT_EQ(TFontCompare(FontTableCount(), font, kFontDiffSize), -1);
  TDisposeFont(font);
}

}  // namespace font_compare_test
