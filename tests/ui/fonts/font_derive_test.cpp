// Fonts made from fonts: TModifyFont's change mask, and the Unicode and
// plain variants.
#include "tests/ui/fonts/font_fixture.h"

namespace font_derive_test {

// The fields that TGetFontInfo reports. The size is an int16 because the call writes straight
// through its address.
struct Described {
  std::string name;
  int16 size;
  int32 style;
  int32 weight;
};

Described Describe(FontIndex font) {
  // A name is a length byte followed by its characters, so 256 bytes hold the longest one, 1 +
  // 255.
  uInt8 name[256];
  Described d{};
  EXPECT_EQ(TGetFontInfo(font, name, &d.size, &d.style, &d.weight), 1);
  d.name.assign(reinterpret_cast<char *>(name + 1), name[0]);
  return d;
}

// The source is "Liberation Sans" 12, italic, weight 0.
TEST_F(FontTest, ModifyChangesWhatTheMaskNames) {
  // Columns that a mask does not name often hold values unlike the source's, such as 30 or 600 in
  // the first row, so a field changed without its bit shows up. Toggling italic and strike-out on
  // an italic source leaves strike-out alone. Adding -20 to size 12 would give -8 and is raised to
  // 2, and adding 4000 to weight 0 stops at 1000.
  const struct {
    const char *what;
    int32 mask;
    const char *name;
    int32 size, style, weight;
    Described want;
  } rows[] = {
      {"name", kFontChangeName, "DejaVu Sans", 30, kFontUnderline, 600, {"DejaVu Sans", 12, kFontItalic, 0}},
      {"name not asked for", 0x200, "DejaVu Sans", 30, 0, 0, {"Liberation Sans", 12, kFontItalic, 0}},
      {"add style", kFontAddStyle, "", 0, kFontUnderline, 0, {"Liberation Sans", 12, kFontItalic | kFontUnderline, 0}},
      {"toggle style",
       kFontAddStyle | kFontToggleStyle,
       "",
       0,
       kFontItalic | kFontStrikeOut,
       0,
       {"Liberation Sans", 12, kFontStrikeOut, 0}},
      {"replace style", kFontSetStyle, "", 0, kFontOutline, 0, {"Liberation Sans", 12, kFontOutline, 0}},
      {"add wins over replace",
       kFontAddStyle | kFontSetStyle,
       "",
       0,
       kFontUnderline,
       0,
       {"Liberation Sans", 12, kFontItalic | kFontUnderline, 0}},
      {"replace size", kFontSetSize, "", 20, 0, 0, {"Liberation Sans", 20, kFontItalic, 0}},
      {"add size", kFontAddSize, "", 3, 0, 0, {"Liberation Sans", 15, kFontItalic, 0}},
      {"add size, at least 2", kFontAddSize, "", -20, 0, 0, {"Liberation Sans", 2, kFontItalic, 0}},
      {"replace weight", kFontSetWeight, "", 0, 0, 1000, {"Liberation Sans", 12, kFontItalic, 1000}},
      {"add weight", kFontAddWeight, "", 0, 0, -300, {"Liberation Sans", 12, kFontItalic, -300}},
      {"add weight, clamped", kFontAddWeight, "", 0, 0, 4000, {"Liberation Sans", 12, kFontItalic, 1000}},
      {"everything",
       kFontChangeName | kFontSetStyle | kFontSetSize | kFontSetWeight,
       "Liberation Mono",
       14,
       kFontUnderline,
       600,
       {"Liberation Mono", 14, kFontUnderline, 600}},
  };
  const FontIndex source = Font("Liberation Sans", 12, kFontItalic);
  for (const auto &row : rows) {
    // K only points into the string that P returns. That temporary lives until the end of this
    // full expression, so the call may read the name, but the pointer must not be stored for
    // later.
    const FontIndex made = TModifyFont(source, K(P(row.name)), row.size, row.style, row.weight, row.mask);
    const Described got = Describe(made);
    EXPECT_EQ(got.name, row.want.name) << row.what;
    EXPECT_EQ(got.size, row.want.size) << row.what;
    EXPECT_EQ(got.style, row.want.style) << row.what;
    EXPECT_EQ(got.weight, row.want.weight) << row.what;
    // Giving back each result inside the loop lets the count checked afterwards show whether
    // TModifyFont took or dropped a reference of the source.
    TDisposeFont(made);
  }
  EXPECT_EQ(Entry(source).refCount, 1) << "the source's reference stays the caller's";
  TDisposeFont(source);
}

TEST_F(FontTest, AnEmptyMaskDuplicates) {
  const FontIndex source = Font("Liberation Sans", 12);
  const FontIndex copy = TDupFont(source);
  // Duplicating makes no new entry. It returns the same index with one more reference, so two
  // disposals follow for one font.
  EXPECT_EQ(copy, source);
  EXPECT_EQ(Entry(source).refCount, 2);
  TDisposeFont(copy);
  TDisposeFont(source);

  // The app font has references besides this test's, so the check is on the growth by one and not
  // on a fixed count.
  const int32 appReferences = Entry(gAppFont).refCount;
  gTextStatus = 0;
  // A bad source is answered with the app font and a status, not with a bad index, and the caller
  // owns a reference to it like any other result.
  const FontIndex fromBad = TModifyFont(-3, nullptr, 0, 0, 0, 0);
  EXPECT_EQ(fromBad, gAppFont);
  EXPECT_EQ(gTextStatus, kTextStatusBadFont);
  EXPECT_EQ(Entry(gAppFont).refCount, appReferences + 1);
  TDisposeFont(fromBad);
}

// Without kFontSetUnicode a Unicode source stays Unicode; with it the
// given style's kFontUnicodeRequest decides, and the intermediate font of
// a plain result is given back.
TEST_F(FontTest, ModifyKeepsOrSetsTheUnicodeVariant) {
  const FontIndex plain = Font("Liberation Sans", 13);
  const FontIndex unicode = TUnicodeVariant(plain);
  const struct {
    const char *what;
    FontIndex source;
    int32 style, mask;
    bool unicode;
  } rows[] = {
      {"plain stays plain", plain, 0, kFontSetSize, false},
      {"Unicode stays Unicode", unicode, 0, kFontSetSize, true},
      {"made Unicode", plain, kFontUnicodeRequest, kFontSetUnicode, true},
      {"made plain", unicode, 0, kFontSetUnicode, false},
  };
  for (const auto &row : rows) {
    // Size 13 is what both sources already have, so the rows with kFontSetSize change nothing and
    // must come back as the very entry they started from.
    const FontIndex made = TModifyFont(row.source, nullptr, 13, row.style, 0, row.mask);
    EXPECT_EQ(bool(Entry(made).flags & kFontFlagUnicode), row.unicode) << row.what;
    EXPECT_EQ(made, row.unicode ? unicode : plain) << row.what;
    TDisposeFont(made);
  }
  // Counts of 1 show that no row left a reference behind, neither on its result nor on a font made
  // along the way.
  EXPECT_EQ(Entry(plain).refCount, 1);
  EXPECT_EQ(Entry(unicode).refCount, 1);
  TDisposeFont(unicode);
  TDisposeFont(plain);
}

TEST_F(FontTest, TheVariantsAreTwoEntriesOfOneDescription) {
  const FontIndex plain = Font("Liberation Serif", 13, kFontUnderline, 600);
  const FontIndex unicode = TUnicodeVariant(plain);
  ASSERT_NE(unicode, plain);
  EXPECT_TRUE(Entry(unicode).flags & kFontFlagUnicode);
  EXPECT_FALSE(Entry(unicode).flags & kFontFlagNotWestern);
  EXPECT_TRUE(Entry(unicode).style & kFontUnicodeVariant);
  EXPECT_EQ(TFontCompare(plain, unicode, kFontDiffName | kFontDiffSize | kFontDiffWeight | kFontDiffStyle), 0);
  // The Unicode difference is reported only under its own bit. The row above finds the styles
  // equal although the variant's entry carries kFontUnicodeVariant.
  EXPECT_EQ(TFontCompare(plain, unicode, kFontDiffUnicode), kFontDiffUnicode);
  int32 style = 0;
  EXPECT_EQ(TGetFontInfo(unicode, nullptr, nullptr, &style, nullptr), 1);
  // The entry marks the variant with kFontUnicodeVariant, but TGetFontInfo reports it as
  // kFontUnicodeRequest. The outputs passed as null are skipped.
  EXPECT_EQ(style, kFontUnderline | kFontUnicodeRequest);

  const FontIndex back = TPlainVariant(unicode);
  EXPECT_EQ(back, plain);
  EXPECT_EQ(TSetFontUnicode(plain, 1), unicode);
  EXPECT_EQ(Entry(unicode).refCount, 2);
  // Four references on two entries: back is the same index as plain, and unicode was handed out by
  // both TUnicodeVariant and TSetFontUnicode.
  for (FontIndex font : {back, unicode, unicode, plain}) TDisposeFont(font);
}

}  // namespace font_derive_test
