// Making fonts: what a request turns into in the table and in the OS's
// description of the font.
#include <cstring>

#include "tests/ui/fonts/font_fixture.h"

namespace font_find_test {

// Weights are clamped to -1000..1000 and reach the OS on its 100..900
// scale: three hundreds below normal, five above.
TEST_F(FontTest, WeightsAreClampedAndMappedToTheOSScale) {
  const struct {
    int32 asked, stored, os;
  } rows[] = {{5000, 1000, 900}, {1000, 1000, 900},   {600, 600, 700},    {0, 0, 400},
              {-500, -500, 300}, {-1000, -1000, 100}, {-5000, -1000, 100}};
  for (const auto &row : rows) {
    const FontIndex font = Font("Liberation Sans", 16, 0, row.asked);
    EXPECT_EQ(Entry(font).weight, row.stored) << row.asked;
    EXPECT_EQ(Logical(font).lfWeight, row.os) << row.asked;
    TDisposeFont(font);
  }
}

TEST_F(FontTest, TheRequestBecomesTheOSDescription) {
  const FontIndex font = Font("Liberation Serif", -19, kFontItalic | kFontUnderline | kFontStrikeOut);
  const platform::LOGFONTA logical = Logical(font);
  EXPECT_STREQ(logical.lfFaceName, "Liberation Serif");
  EXPECT_EQ(logical.lfHeight, -19);
  EXPECT_EQ(logical.lfWidth, 0);
  EXPECT_TRUE(logical.lfItalic && logical.lfUnderline && logical.lfStrikeOut);
  EXPECT_EQ(logical.lfOutPrecision, platform::OUT_TT_PRECIS);
  EXPECT_EQ(logical.lfCharSet, platform::ANSI_CHARSET);
  EXPECT_EQ(Name(font), "Liberation Serif");
  EXPECT_EQ(Entry(font).size, -19);
  TDisposeFont(font);
}

// Only the first 31 characters of a face name reach the OS; the entry
// keeps the whole name it was asked for.
TEST_F(FontTest, ALongFaceNameIsCutForTheOSOnly) {
  const std::string name = "Liberation Sans" + std::string(40, 'x');
  const FontIndex font = Font(name, 16);
  EXPECT_EQ(std::strlen(Logical(font).lfFaceName), size_t(platform::LF_FACESIZE - 1));
  EXPECT_EQ(Name(font), name);
  TDisposeFont(font);
}

// Metrics come from the OS font; together they are at least 3 pixels.
TEST_F(FontTest, MetricsAreTheOSFontsAndAtLeastThreePixelsHigh) {
  const FontIndex font = Font("Liberation Sans", 20);
  platform::TEXTMETRICA metrics{};
  FontMeasureDC screen;
  ASSERT_EQ(TGetFontTextMetrics(font, screen.dc(), &metrics), kErrNone);
  int16 ascent = 0, descent = 0, leading = 0;
  ASSERT_EQ(TGetFontMetrics(font, &ascent, &descent, &leading), 0);
  EXPECT_EQ(ascent, metrics.tmAscent);
  EXPECT_EQ(descent, metrics.tmDescent);
  EXPECT_EQ(leading, metrics.tmExternalLeading);
  TDisposeFont(font);

  const FontIndex tiny = Font("ZrTest", 1);
  ASSERT_EQ(TGetFontMetrics(tiny, &ascent, &descent, &leading), 0);
  EXPECT_GE(ascent + descent + leading, 3);
  TDisposeFont(tiny);
}

// The display names of the predefined fonts find them.
TEST_F(FontTest, DisplayNamesFindThePredefinedFonts) {
  const struct {
    const char *name;
    FontIndex *font;
  } rows[] = {{"App Font", &gAppFont}, {"Sys Font", &gSystemFont}, {"Dlg Font", &gDialogFont}};
  for (const auto &row : rows) {
    const FontIndex found = Font(row.name, Entry(*row.font).size, 0, Entry(*row.font).weight);
    EXPECT_EQ(found, *row.font) << row.name;
    TDisposeFont(found);
  }
}

TEST_F(FontTest, PredefinedNamesTranslateBothWays) {
  const struct {
    const char *display, *internal;
    int32 kind;
  } rows[] = {{"App Font", "0", 0}, {"Sys Font", "1", 1}, {"Dlg Font", "2", 2}, {"Courier New", "Courier New", -1}};
  for (const auto &row : rows) {
    uInt8 out[256];
    EXPECT_EQ(TDiagramFontNameToZR(K(P(row.display)), out), row.kind) << row.display;
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out + 1), out[0]), row.internal);
    EXPECT_EQ(TZRFontNameToDiagram(K(P(row.internal)), out), row.kind) << row.internal;
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out + 1), out[0]), row.display);
  }
  uInt8 out[256];
  EXPECT_EQ(TDiagramFontNameToZR(nullptr, out), -1);
  EXPECT_EQ(TZRFontNameToDiagram(K(P("0")), nullptr), -1);
}

// A transient font goes by the OS's own face name, has no width table,
// and is gone as soon as it is unreferenced.
TEST_F(FontTest, ATransientFontIsKilledWithItsLastReference) {
  const FontIndex font = Font("Arial", 16, kFontTransient);
  EXPECT_STREQ(Logical(font).lfFaceName, "Liberation Sans");
  EXPECT_FALSE(Entry(font).flags & kFontFlagWidthTable);
  const int live = platform::GdiLiveObjects(platform::OBJ_FONT);
  TDisposeFont(font);
  const FontEntry *gone = FontEntryAt(font);
  EXPECT_TRUE(!gone || !gone->name);
  EXPECT_EQ(platform::GdiLiveObjects(platform::OBJ_FONT), live - 1);
}

}  // namespace font_find_test
