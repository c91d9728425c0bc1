// Start-up of the font manager: the predefined fonts from the desktop's
// fonts, or from the configuration keys that name others.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/support/child_process.h"
#include "tests/ui/fonts/font_fixture.h"
#include "zr/app.h"
#include "zr/config.h"

namespace font_startup_test {

class FontStartupTest : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    memcpy(savedName_, TheAppGlobals()->shortName, sizeof savedName_);
    strcpy(TheAppGlobals()->shortName, "fonttest");
    folder_ = MakeTempFolder();
  }
  void TearDown() override {
    UsePrefs("");
    memcpy(TheAppGlobals()->shortName, savedName_, sizeof savedName_);
    std::filesystem::remove_all(folder_);
    FontTest::TearDown();
  }
  static void UsePrefs(const std::string &path) {
    std::string app = "app", pref = "-pref", file = path;
    char *argv[] = {app.data(), pref.data(), file.data()};
    CfgSetPrefsPath(3, argv);
  }
  // Starts the font manager again with these lines in the configuration.
  void RestartWith(const std::string &lines) {
    const std::string path = folder_ + "/fonttest.ini";
    std::ofstream(path) << "[fonttest]\n" << lines;
    UsePrefs(path);
    TXFinishFonts();
    ASSERT_EQ(TXInitFonts(), kErrNone);
  }
  char savedName_[256];
  std::string folder_;
};

// Without keys each predefined font is the desktop's font of its kind:
// the icon-title and menu fonts, "Tahoma" at -11, which the font set binds
// to Liberation Sans. Its size is the OS's cell height.
TEST_F(FontStartupTest, WithoutKeysThePredefinedFontsAreTheDesktops) {
  RestartWith("");
  for (FontIndex font : {gAppFont, gSystemFont, gDialogFont}) {
    ASSERT_TRUE(FontIsLive(font));
    EXPECT_EQ(RealName(font), "Liberation Sans") << font;
    platform::TEXTMETRICA metrics{};
    FontMeasureDC screen;
    ASSERT_EQ(TGetFontTextMetrics(font, screen.dc(), &metrics), kErrNone);
    EXPECT_EQ(Entry(font).size, metrics.tmHeight) << font;
    EXPECT_EQ(Entry(font).weight, 0) << font;
  }
  EXPECT_EQ(Name(gAppFont), "0");
  EXPECT_EQ(Name(gSystemFont), "1");
  EXPECT_EQ(Name(gDialogFont), "2");
}

TEST_F(FontStartupTest, ConfiguredKeysChooseThePredefinedFonts) {
  RestartWith("appFont=\"Liberation Mono\" 13\nsystemFont=\"Liberation Serif\" 15 BI\n");
  const struct {
    FontIndex font;
    const char *name, *face;
    int16 size;
    int32 style, weight;
  } rows[] = {{gAppFont, "0", "Liberation Mono", 13, 0, 0},
              {gSystemFont, "1", "Liberation Serif", 15, kFontItalic, 1000},
              {gDialogFont, "2", "Liberation Sans", Entry(gDialogFont).size, 0, 0}};
  for (const auto &row : rows) {
    EXPECT_EQ(Name(row.font), row.name);
    EXPECT_EQ(RealName(row.font), row.face);
    EXPECT_EQ(Entry(row.font).size, row.size) << row.name;
    EXPECT_EQ(Entry(row.font).style & kFontLowStyles, row.style) << row.name;
    EXPECT_EQ(Entry(row.font).weight, row.weight) << row.name;
  }
  // The app font measures as what it now is: fixed pitch.
  EXPECT_GT(Measured(gAppFont).fixedWidth, 0);
  // A request for the predefined name finds the configured font.
  const FontIndex found = Font("App Font", 13);
  EXPECT_EQ(found, gAppFont);
  TDisposeFont(found);
}

// Fonts derived from the app font are held for the run: a request for
// the bold app font finds an entry without making an OS font.
TEST_F(FontStartupTest, TheDerivedFontsAreHeld) {
  RestartWith("");
  const uint64_t made = platform::GdiFontsMade();
  const FontIndex bold = TModifyFont(gAppFont, nullptr, 0, 0, kFontWeightBold, kFontSetWeight);
  const FontIndex italic = TModifyFont(gAppFont, nullptr, 0, kFontItalic, 0, kFontAddStyle);
  const FontIndex courier = Font("Courier New", Entry(gAppFont).size);
  const FontIndex small = Font("Small Fonts", 10);
  EXPECT_EQ(platform::GdiFontsMade(), made);
  for (FontIndex font : {bold, italic, courier, small}) {
    EXPECT_EQ(Entry(font).refCount, 2) << font;
    TDisposeFont(font);
  }
  int32 lazy = 0;
  for (FontIndex i = 0; i < FontTableCount(); ++i) lazy += Entry(i).name && Entry(i).refCount == 0;
  EXPECT_EQ(lazy, 0) << "start-up leaves no lazy entries";
}

}  // namespace font_startup_test
