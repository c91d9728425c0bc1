// The system colour table, the scroll-bar metrics, version texts and the
// user's name.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <string>

#include "platform/system/system_look.h"
#include "zr/support.h"

namespace {

// Version texts, the colour table, the scroll-bar metrics and the process owner's name are checked
// against known inputs. Text converts a Pascal string, whose first byte is its length, so that
// results compare as ordinary strings. The colour tests install a made-up system look, refresh,
// and then read the table and metrics; the refresh has to come after the fixture is set. The look
// is a local of the test and the fixture takes its address, so TearDown clears it before another
// test runs.
std::string Text(ConstPStr p) { return std::string(reinterpret_cast<const char *>(p + 1), p[0]); }

// The digits are read as hex digits, not converted: 0x07158001 gives 07, 1 and 5, hence 7.1.5, and
// the final 010 of 0x08506010 prints as 10, not 16. A zero third digit is dropped, as in 8.5b10,
// and so is a zero number after the letter, as in 8.0b.
TEST(SupportVersionTest, VersionTexts) {
  struct {
    uInt32 version;
    const char *text;
  } const cases[] = {
      {0x07158001, "7.1.5"}, {0x12002003, "12.0d3"}, {0x08504012, "8.5a12"},
      {0x08006000, "8.0b"},  {0x08506010, "8.5b10"}, {0x10000000, "10.0"},
  };
  for (const auto &c : cases) {
    uInt8 text[256];
    VersionToText(c.version, text);
    EXPECT_EQ(Text(text), c.text);
  }
}

// A look whose colours are all different, so each entry shows its source.
platform::SystemLook DistinctLook(bool flatMenus) {
  platform::SystemLook look = {};
  // Index 0 gives 0x0A0101, index 1 gives 0x0A0202 and so on. An entry filled from the wrong
  // source therefore cannot match by chance, and these values stay clear of the reserved ones from
  // 0x01000000 up.
  for (int i = 0; i < platform::kSysColorCount; ++i) look.colors[i] = 0x0A0000u + 0x0101u * uInt32(i + 1);
  look.flatMenus = flatMenus;
  // Two of the four sizes are deliberately tiny, to show that the metrics have a lower bound.
  look.hScrollArrowWidth = 3;
  look.vScrollArrowHeight = 19;
  look.hScrollBarHeight = 5;
  look.vScrollBarWidth = 20;
  return look;
}

class SystemColorsTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::SystemLookSetFixture(nullptr); }
};

TEST_F(SystemColorsTest, EntriesComeFromTheirSystemColours) {
  const platform::SystemLook look = DistinctLook(false);
  platform::SystemLookSetFixture(&look);
  EXPECT_EQ(DRefreshSystemColorsInit(), kErrNone);
  const uInt32 *table = SystemColorTable();
  using namespace platform;
  // Several entries share one source, such as 11, 49 and 52 with the button face. Entry 48 follows
  // the menu colour only because this look has flatMenus off.
  const struct {
    int32 entry;
    uInt32 color;
  } expected[] = {
      {0, 0x01000000},
      {1, 0x01000001},
      {2, 0x01000002},
      {3, look.colors[kSysColorWindowFrame]},
      {4, look.colors[kSysColorButtonHighlight]},
      {33, look.colors[kSysColorButtonHighlight]},
      {5, look.colors[kSysColorButtonShadow]},
      {6, look.colors[kSysColorButtonText]},
      {28, look.colors[kSysColorButtonText]},
      {38, look.colors[kSysColorButtonText]},
      {7, look.colors[kSysColorGrayText]},
      {19, look.colors[kSysColorHighlight]},
      {9, look.colors[kSysColorHighlightText]},
      {20, look.colors[kSysColorWindow]},
      {11, look.colors[kSysColorButtonFace]},
      {49, look.colors[kSysColorButtonFace]},
      {52, look.colors[kSysColorButtonFace]},
      {42, look.colors[kSysColorWindowText]},
      {43, look.colors[kSysColorInfoBackground]},
      {44, look.colors[kSysColorInfoText]},
      {47, look.colors[kSysColorMenuText]},
      {46, look.colors[kSysColorMenu]},
      {48, look.colors[kSysColorMenu]},
      {50, look.colors[kSysColorScrollBar]},
      {51, 0},
      {53, look.colors[kSysColorDarkShadow]},
      {54, look.colors[kSysColorLight]},
      {55, 0x01000000},
  };
  for (const auto &e : expected) EXPECT_EQ(table[e.entry], e.color) << "entry " << e.entry;
  // Every entry is a plain colour or one of the reserved ones.
  for (int32 i = 0; i < kSystemColorCount; ++i) EXPECT_LE(table[i], 0x01000002u) << "entry " << i;

  const ScrollBarMetrics *metrics = SystemScrollBarMetrics();
  // The look's width of 3 is raised to 6, and its bar height of 5 to 8 below. The larger 19 and 20
  // pass through unchanged.
  EXPECT_EQ(metrics->hArrowWidth, 6);
  EXPECT_EQ(metrics->vArrowHeight, 19);
  EXPECT_EQ(metrics->hBarHeight, 8);
  EXPECT_EQ(metrics->vBarWidth, 20);
  EXPECT_EQ(metrics->edge, 2);
  EXPECT_EQ(metrics->arrowInset, 0);  // (6 - 4) / 3
}

TEST_F(SystemColorsTest, FlatMenusUseTheMenuBarColour) {
  const platform::SystemLook look = DistinctLook(true);
  platform::SystemLookSetFixture(&look);
  DRefreshSystemColors();
  EXPECT_EQ(SystemColorTable()[48], look.colors[platform::kSysColorMenuBar]);
  // Flat menus move entry 48 alone to the menu bar's colour; entry 46 must not follow. The check
  // works because the look's colours all differ.
  EXPECT_NE(SystemColorTable()[48], SystemColorTable()[46]);
}

TEST(SupportUserNameTest, NameOfTheProcessOwner) {
  uInt8 name[256];
  GetUserNamePStr(name);
  // The effective user counts, not the real one. The lookup comes after GetUserNamePStr because
  // getpwuid may return a static buffer that another lookup overwrites.
  const passwd *entry = getpwuid(geteuid());
  if (!entry) GTEST_SKIP() << "no user entry for this process";
  EXPECT_EQ(Text(name), entry->pw_name);
}

}  // namespace
