// Measuring text: through the cached width table, the one width of a
// fixed-pitch font, and the OS.
#include <string>

#include "platform/gdi/gdi.h"
#include "tests/ui/fonts/font_fixture.h"

namespace font_widths_test {

std::string EveryByte() {
  std::string text;
  for (int c = 1; c < 256; ++c) text += char(c);
  return text;
}

// The widths in "ZrTest" are known from its glyphs: space 4, the letters
// and the asterisk drawn 6, every other byte the default character's (the
// space's).
TEST_F(FontTest, TheWidthTableHoldsEachBytesWidth) {
  const FontIndex font = Font("ZrTest", 10);
  ASSERT_TRUE(Measured(font).flags & kFontFlagWidthTable);
  const struct {
    const char *text;
    int32 width;
  } rows[] = {{"", 0}, {"A", 6}, {"AB W", 22}, {" ", 4}, {"*", 6}, {"\t", 4}, {"A\tB", 16}};
  for (const auto &row : rows) {
    EXPECT_EQ(Width(font, row.text), row.width) << row.text;
    EXPECT_EQ(WidthOS(font, row.text), row.width) << row.text;
  }
  TextSize size{};
  TTextSize(reinterpret_cast<const uInt8 *>("A"), 1, font, &size);
  EXPECT_EQ(size.height, 10);
  TDisposeFont(font);
}

// The table agrees with the OS for every byte and for text made of them
// (faces without kerning).
TEST_F(FontTest, TheWidthTableAgreesWithTheOS) {
  for (const char *face : {"Liberation Sans", "Liberation Serif", "DejaVu Sans"}) {
    const FontIndex font = Font(face, 15);
    ASSERT_TRUE(Measured(font).flags & kFontFlagWidthTable) << face;
    const std::string all = EveryByte();
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] == '\t') continue;  // measured as a space either way
      EXPECT_EQ(Width(font, all.substr(i, 1)), WidthOS(font, all.substr(i, 1))) << face << " byte " << i + 1;
    }
    const std::string line = "The quick brown fox, 0123456789 (\xE9t\xE9)!";
    EXPECT_EQ(Width(font, line), WidthOS(font, line)) << face;
    EXPECT_FALSE(Entry(font).flags & kFontFlagHexAsSpace) << face;
    TDisposeFont(font);
  }
}

// A font's widths are measured on the first text measured in it, not when
// it is made, and come out as each byte measured alone by the OS (a tab as
// the space); the Unicode variant keeps its flags through the measuring.
// Guards against a table left unmade, made from the wrong bytes, or made
// again at each measure.
TEST_F(FontTest, WidthsAreMeasuredOnTheFirstTextMeasured) {
  const FontIndex sans = Font("Liberation Sans", 15);
  const FontIndex mono = Font("Liberation Mono", 15);
  const FontIndex unicode = TUnicodeVariant(sans);
  const struct {
    FontIndex font;
    bool fixed;
  } rows[] = {{sans, false}, {mono, true}, {unicode, false}};
  for (const auto &row : rows) {
    const FontEntry &made = Entry(row.font);
    EXPECT_TRUE(made.flags & kFontFlagWidthsUnmeasured) << row.font;
    EXPECT_FALSE(made.flags & (kFontFlagWidthTable | kFontFlagHexAsSpace)) << row.font;
    EXPECT_EQ(made.fixedWidth, 0) << row.font;
    EXPECT_EQ(FontEntryName(made)[0] + 1, AZGetHandleSize(made.name)) << row.font;
  }
  EXPECT_GT(Width(sans, "A"), 0);
  EXPECT_FALSE(Entry(sans).flags & kFontFlagWidthsUnmeasured);
  EXPECT_TRUE(Entry(mono).flags & kFontFlagWidthsUnmeasured);  // only the font measured
  for (const auto &row : rows) {
    const FontEntry &entry = Measured(row.font);
    EXPECT_FALSE(entry.flags & kFontFlagWidthsUnmeasured) << row.font;
    FontMeasureDC screen;
    TSelectOSFont(screen.dc(), entry.osFont);
    int32 direct[256];
    for (int c = 0; c < 256; ++c) {
      const uInt8 byte = uInt8(c == '\t' ? ' ' : c);
      direct[c] = FontPlainExtent(screen.dc(), &byte, 1, false);
    }
    if (row.fixed) {
      EXPECT_FALSE(entry.flags & kFontFlagWidthTable);
      EXPECT_EQ(entry.fixedWidth, direct[0]);
      for (int c = 1; c < 256; ++c) EXPECT_EQ(direct[c], direct[0]) << "byte " << c;
      continue;
    }
    ASSERT_TRUE(entry.flags & kFontFlagWidthTable) << row.font;
    EXPECT_EQ(entry.fixedWidth, 0);
    const uInt8 *widths = FontEntryWidths(entry);
    for (int c = 0; c < 256; ++c) EXPECT_EQ(widths[c], direct[c]) << row.font << " byte " << c;
  }
  EXPECT_TRUE(Entry(unicode).flags & kFontFlagUnicode);
  EXPECT_FALSE(Entry(unicode).flags & kFontFlagNotWestern);
  // Measured once: later text is measured from the table alone.
  const uint64_t work = platform::GdiWorkCount();
  EXPECT_EQ(Width(sans, "AB W"), Width(sans, "AB") + Width(sans, " W"));
  EXPECT_EQ(platform::GdiWorkCount(), work);
  TDisposeFont(unicode);
  TDisposeFont(mono);
  TDisposeFont(sans);
}

// The fonts made at start-up measure nothing until text is measured in
// them.
TEST_F(FontTest, TheFontsMadeAtStartUpAreNotMeasured) {
  for (FontIndex font = 0; font < FontTableCount(); ++font) {
    if (FontIsLive(font) && !(Entry(font).style & kFontTransient)) {
      EXPECT_TRUE(Entry(font).flags & kFontFlagWidthsUnmeasured) << Name(font);
    }
  }
}

// A fixed-pitch font keeps one width and measures with one
// multiplication; the OS is not asked.
TEST_F(FontTest, AFixedPitchFontMeasuresWithoutTheOS) {
  const FontIndex font = Font("Liberation Mono", 15);
  const int32 fixed = Measured(font).fixedWidth;
  ASSERT_GT(fixed, 0);
  EXPECT_FALSE(Entry(font).flags & kFontFlagWidthTable);
  EXPECT_TRUE(Entry(font).flags & kFontFlagHexAsSpace);
  const uint64_t work = platform::GdiWorkCount();
  EXPECT_EQ(Width(font, "abc"), 3 * fixed);
  EXPECT_EQ(platform::GdiWorkCount(), work);
  EXPECT_EQ(WidthOS(font, "abc"), 3 * fixed);
  TDisposeFont(font);
}

// A width past what a text size holds is cut, never wrapped.
TEST_F(FontTest, LongTextMeasuresAtMostTheLargestWidth) {
  const FontIndex font = Font("Liberation Mono", 40);
  const std::string text(5000, 'm');
  EXPECT_EQ(Width(font, text), 0x7FFF);
  TDisposeFont(font);
}

// Unicode text is UTF-16, two bytes a character, measured by the OS.
TEST_F(FontTest, TheUnicodeVariantMeasuresUnitsThroughTheOS) {
  const FontIndex plain = Font("ZrTest", 10);
  const FontIndex unicode = TUnicodeVariant(plain);
  const char16_t text[] = u"AB W";
  EXPECT_EQ(Width(unicode, std::string(reinterpret_cast<const char *>(text), 8)), 22);
  // The same units at an odd address.
  std::string odd(1, 'x');
  odd.append(reinterpret_cast<const char *>(text), 8);
  TextSize size{};
  TTextSize(reinterpret_cast<const uInt8 *>(odd.data() + 1), 8, unicode, &size);
  EXPECT_EQ(size.width, 22);
  TDisposeFont(unicode);
  TDisposeFont(plain);
}

TEST_F(FontTest, TabsAndNulsBecomeSpaces) {
  const uInt8 bytes[] = {'a', '\t', 0, 'b'};
  UPtr spaced = TXTabsToSpaces(bytes, 4);
  ASSERT_NE(spaced, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(spaced), 4), "a  b");
  DSDisposePtr(spaced);
}

}  // namespace font_widths_test
