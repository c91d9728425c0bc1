// The text-style menus: the font, size and style menus filled for a
// selection's runs (what they share checked), the change font and mask of
// each choice, applied to every run of a styled text with
// TApplyFontChange and the font references balanced afterwards, and the
// menu words from the application strings.
#include "ui/fonts/font_menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/files/resources/rsrc_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/ui/fonts/font_fixture.h"
#include "tests/ui/text/text_record_kit.h"
#include "ui/menus/menu_item_text.h"
#include "zr/app.h"
#include "zr/text_style_runs.h"

namespace font_menus_test {

constexpr int32 kAny = 0x7FFF;

// Every reference the font table holds.
int32 AllReferences() {
  int32 total = 0;
  for (int32 i = 0; i < FontTableCount(); ++i) total += FontEntryAt(i)->refCount;
  return total;
}

class FontMenusTest : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    gAllowSetUnicodeStyle = 0;
    for (ListMenu **menu : {&font_, &size_, &style_}) ASSERT_EQ(ListMenu::Create(menu, nullptr, 1), kErrNone);
  }
  void TearDown() override {
    for (ListMenu *menu : {font_, size_, style_}) delete menu;
    gAllowSetUnicodeStyle = 0;
    FontTest::TearDown();
  }
  static std::string ItemName(ListMenu *menu, int32 item) {
    uInt8 name[256];
    menu->GetItemName(item, name);
    return std::string(reinterpret_cast<const char *>(name + 1), name[0]);
  }
  static std::vector<int32> Checked(ListMenu *menu) {
    std::vector<int32> items;
    for (int32 i = 1; i <= menu->CountItems(); ++i) {
      if (menu->ItemByte(i, kLIMark)) items.push_back(i);
    }
    return items;
  }
  static std::vector<std::string> Names(ListMenu *menu) {
    std::vector<std::string> names;
    for (int32 i = 1; i <= menu->CountItems(); ++i) names.push_back(ItemName(menu, i));
    return names;
  }
  // A record of "abcdef" with a run of each font from 0 and 3, all selected.
  static TextRecHandle TwoRuns(FontIndex first, FontIndex second) {
    const Rect view{0, 0, 40, 200};
    TextRecHandle record = textkit::MakeRecord("abcdef", 0, view, first, {{0, first, 0}, {3, second, 0}});
    TSelectText(record, 0, 6);
    return record;
  }
  MgErr Setup(TextRecHandle record, FontIndex font, Bool32 useRecord) {
    uInt8 name[256];
    name_ = FontMenuName{0, 0, name};
    const MgErr err = TSetupFontMenus(font_, 100, size_, style_, record, font, useRecord, &mixed_, &name_, &sizeOut_,
                                      &weight_, &styleOut_);
    commonName_ = name_.common ? std::string(reinterpret_cast<const char *>(name + 1), name[0]) : "";
    name_.name = nullptr;
    return err;
  }
  ListMenu *font_ = nullptr, *size_ = nullptr, *style_ = nullptr;
  Bool32 mixed_ = 0;
  FontMenuName name_{};
  FontMenuValue sizeOut_{}, weight_{}, styleOut_{};
  std::string commonName_;
};

// One font: its face and size checked; the size menu ends with a
// separator, "Smaller" and "Larger" on the menu key with '-' and '='; the
// font items are "__" + the face, keyed from the first id.
TEST_F(FontMenusTest, OneFontIsCheckedInEachMenu) {
  const FontIndex font = Font("Liberation Sans", 12, kFontItalic);
  ASSERT_EQ(Setup(nullptr, font, 0), kErrNone);
  EXPECT_EQ(mixed_, 0);
  EXPECT_EQ(name_.common, 1);
  EXPECT_EQ(commonName_, "Liberation Sans");
  ASSERT_GT(name_.item, 0);
  EXPECT_EQ(ItemName(font_, name_.item), "Liberation Sans");
  EXPECT_EQ(font_->ItemField(name_.item, kLIKey), 100 + name_.item - 1);
  EXPECT_EQ(Checked(font_), std::vector<int32>{name_.item});
  const std::vector<std::string> sizes = Names(size_);
  EXPECT_EQ(sizes, (std::vector<std::string>{"9", "12", "14", "18", "24", "36", "-", "Smaller", "Larger"}));
  EXPECT_EQ(sizeOut_.common, 1);
  EXPECT_EQ(sizeOut_.value, 12);
  EXPECT_EQ(sizeOut_.item, 2);
  EXPECT_EQ(Checked(size_), std::vector<int32>{2});
  for (int32 item : {8, 9}) {
    EXPECT_EQ(size_->ItemField(item, kLIShortcutMods), 32);
    EXPECT_EQ(int16(size_->ItemField(item, kLIShortcutCode) & 0xFFFF), kMenuKeyChar);
  }
  EXPECT_EQ(size_->ItemField(8, kLIShortcutChar), '-');
  EXPECT_EQ(size_->ItemField(9, kLIShortcutChar), '=');
  EXPECT_EQ(Checked(style_), std::vector<int32>{3}) << "Italic";
  EXPECT_EQ(styleOut_.common, 1);
  EXPECT_EQ(styleOut_.value, kFontItalic);
  TDisposeFont(font);
}

// Two sizes of one face: the face is checked, no size is.
TEST_F(FontMenusTest, TwoSizesOfOneFace) {
  const FontIndex a = Font("Liberation Sans", 12), b = Font("Liberation Sans", 14);
  TextRecHandle record = TwoRuns(a, b);
  ASSERT_EQ(Setup(record, -1, 1), kErrNone);
  EXPECT_EQ(mixed_, 1);
  EXPECT_EQ(name_.common, 1);
  EXPECT_EQ(Checked(font_).size(), 1u);
  EXPECT_EQ(ItemName(font_, Checked(font_)[0]), "Liberation Sans");
  EXPECT_EQ(sizeOut_.common, 0);
  EXPECT_TRUE(Checked(size_).empty());
  EXPECT_EQ(Checked(style_), std::vector<int32>{1}) << "Plain: no style, weight 0";
  TDispose(record);
  for (FontIndex f : {a, b}) TDisposeFont(f);
}

// A caret looks at the header run only; no record, nothing in common.
TEST_F(FontMenusTest, ACaretAndNoRecord) {
  const FontIndex a = Font("Liberation Sans", 12), b = Font("Liberation Serif", 14);
  TextRecHandle record = TwoRuns(a, b);
  TSelectText(record, 4, 4);
  ASSERT_EQ(Setup(record, -1, 1), kErrNone);
  EXPECT_EQ(mixed_, 0);
  EXPECT_EQ(name_.common, 1);
  ASSERT_EQ(Setup(nullptr, -1, 1), kErrNone);
  EXPECT_EQ(name_.common, 0);
  EXPECT_EQ(sizeOut_.common, 0);
  EXPECT_TRUE(Checked(font_).empty());
  EXPECT_TRUE(Checked(style_).empty());
  TDispose(record);
  for (FontIndex f : {a, b}) TDisposeFont(f);
}

TEST_F(FontMenusTest, ACommonNameNeedsABuffer) {
  const FontIndex font = Font("Liberation Sans", 12);
  FontMenuName name{0, 0, nullptr};
  std::string out = CaptureDebugOutput([&] {
    EXPECT_EQ(
        TSetupFontMenus(nullptr, 1, nullptr, nullptr, nullptr, font, 0, nullptr, &name, nullptr, nullptr, nullptr), 1);
  });
  EXPECT_NE(out.find("commonName is TRUE but name is NULL"), std::string::npos);
  TDisposeFont(font);
}

// Without allowSetUnicodeStyle the style menu has six items; with it the
// seventh, checked for a Unicode font.
TEST_F(FontMenusTest, TheUnicodeItemNeedsItsSetting) {
  const FontIndex font = Font("Liberation Sans", 12);
  ASSERT_EQ(Setup(nullptr, font, 0), kErrNone);
  EXPECT_EQ(Names(style_), (std::vector<std::string>{"Plain", "Bold", "Italic", "Underline", "Outline", "Strikeout"}));
  gAllowSetUnicodeStyle = 1;
  const FontIndex unicode = TUnicodeVariant(font);
  ASSERT_EQ(Setup(nullptr, unicode, 0), kErrNone);
  ASSERT_EQ(style_->CountItems(), 7);
  EXPECT_EQ(ItemName(style_, 7), "Interpret as Unicode");
  EXPECT_EQ(style_->ItemByte(7, kLIMark) != 0, true);
  FontIndex change = -1;
  int32 mask = 0;
  TProcessMenus(font_, size_, style_, style_, kStyleItemUnicode, &change, &mask);
  EXPECT_EQ(mask, kFontSetUnicode);
  int32 style = 0;
  ASSERT_TRUE(TGetFontInfo(change, nullptr, nullptr, &style, nullptr));
  EXPECT_EQ(style & kFontUnicodeRequest, 0) << "checked: back to the plain variant";
  for (FontIndex f : {font, unicode, change}) TDisposeFont(f);
}

// Each choice's change font and mask.
TEST_F(FontMenusTest, EachChoiceMakesItsChange) {
  const FontIndex font = Font("Liberation Sans", 12);
  ASSERT_EQ(Setup(nullptr, font, 0), kErrNone);
  struct Case {
    const char *what;
    ListMenu *menu;
    int32 item;
    int32 mask;
    int32 size, style, weight;  // kAny: not looked at
  } cases[] = {
      {"size 18", size_, 4, kFontSetSize, 18, kAny, kAny},
      {"Larger", size_, 9, kFontAddSize, 1, kAny, kAny},
      {"Smaller", size_, 8, kFontAddSize, -1, kAny, kAny},
      {"Plain", style_, 1, kFontSetStyle | kFontSetWeight, kAny, 0, 0},
      {"Bold unchecked", style_, 2, kFontSetWeight, kAny, kAny, kFontWeightBold},
      {"Italic", style_, 3, kFontAddStyle | kFontToggleStyle, kAny, kFontItalic, kAny},
      {"Underline", style_, 4, kFontAddStyle | kFontToggleStyle, kAny, kFontUnderline, kAny},
      {"Outline", style_, 5, kFontAddStyle | kFontToggleStyle, kAny, kFontOutline, kAny},
      {"Strikeout", style_, 6, kFontAddStyle | kFontToggleStyle, kAny, kFontStrikeOut, kAny},
  };
  for (const Case &c : cases) {
    FontIndex change = -1;
    int32 mask = -1;
    TProcessMenus(font_, size_, style_, c.menu, c.item, &change, &mask);
    EXPECT_EQ(mask, c.mask) << c.what;
    int16 size = 0;
    int32 style = 0, weight = 0;
    ASSERT_TRUE(TGetFontInfo(change, nullptr, &size, &style, &weight)) << c.what;
    if (c.size != kAny) {
      EXPECT_EQ(size, c.size) << c.what;
    }
    if (c.style != kAny) {
      EXPECT_EQ(style & kFontLowStyles, c.style) << c.what;
    }
    if (c.weight != kAny) {
      EXPECT_EQ(weight, c.weight) << c.what;
    }
    TDisposeFont(change);
  }
  // A face of the font menu.
  FontIndex change = -1;
  int32 mask = 0;
  TProcessMenus(font_, size_, style_, font_, name_.item ? name_.item : 1, &change, &mask);
  EXPECT_EQ(mask, kFontChangeName);
  TDisposeFont(change);
  // A menu that is none of the three.
  ListMenu *other = nullptr;
  ASSERT_EQ(ListMenu::Create(&other, nullptr, 2), kErrNone);
  const std::string out = CaptureDebugOutput([&] { TProcessMenus(font_, size_, style_, other, 1, &change, &mask); });
  EXPECT_NE(out.find("Bogus call to TProcessMenus!!"), std::string::npos);
  EXPECT_EQ(mask, 0);
  EXPECT_EQ(TFontCompare(change, gAppFont, 0x1FF), 0);
  TDisposeFont(change);
  delete other;
  TDisposeFont(font);
}

// Bold: checked while every run is bold, and choosing it then gives weight
// 0; unchecked, weight 1000.
TEST_F(FontMenusTest, BoldToggles) {
  const FontIndex bold = Font("Liberation Sans", 12, 0, kFontWeightBold);
  const FontIndex plain = Font("Liberation Sans", 12);
  for (const auto &[font, checked, weight] :
       std::vector<std::tuple<FontIndex, bool, int32>>{{bold, true, 0}, {plain, false, kFontWeightBold}}) {
    ASSERT_EQ(Setup(nullptr, font, 0), kErrNone);
    EXPECT_EQ(style_->ItemByte(kStyleItemBold, kLIMark) != 0, checked);
    FontIndex change = -1;
    int32 mask = 0;
    TProcessMenus(font_, size_, style_, style_, kStyleItemBold, &change, &mask);
    EXPECT_EQ(mask, kFontSetWeight);
    int32 got = -1;
    ASSERT_TRUE(TGetFontInfo(change, nullptr, nullptr, nullptr, &got));
    EXPECT_EQ(got, weight);
    TDisposeFont(change);
  }
  TDisposeFont(bold);
  TDisposeFont(plain);
}

// The change of each choice applied to every run of a styled text with
// TApplyFontChange (through the style-run editing): "Larger" adds 1 to each
// run's size, Italic toggles, Bold sets the weight; afterwards, with the
// change fonts and the text released, the font references are as before.
TEST_F(FontMenusTest, ChangesApplyToEveryRunAndReferencesBalance) {
  const FontIndex a = Font("Liberation Sans", 12), b = Font("Liberation Serif", 14, kFontItalic);
  const int32 before = AllReferences();
  TextRecHandle record = TwoRuns(a, b);
  ASSERT_EQ(Setup(record, -1, 1), kErrNone);
  auto apply = [&](ListMenu *menu, int32 item) {
    FontIndex change = -1;
    int32 mask = 0;
    TProcessMenus(font_, size_, style_, menu, item, &change, &mask);
    EXPECT_EQ(TXSetFontRange(record, change, mask), kErrNone);
    TDisposeFont(change);
  };
  auto runs = [&] {
    std::vector<std::tuple<std::string, int32, int32, int32>> out;
    for (int32 i = 0; i < TGetNStyleRuns(record); ++i) {
      FontIndex f = -1;
      TGetStyleRun(record, i, &f, nullptr, nullptr, nullptr);
      uInt8 name[256];
      int16 size = 0;
      int32 style = 0, weight = 0;
      (void)TGetFontInfo(f, name, &size, &style, &weight);
      out.emplace_back(std::string(reinterpret_cast<char *>(name + 1), name[0]), size, style & kFontLowStyles, weight);
    }
    return out;
  };
  apply(size_, size_->CountItems());  // Larger
  using Run = std::tuple<std::string, int32, int32, int32>;
  EXPECT_EQ(runs(), (std::vector<Run>{{"Liberation Sans", 13, 0, 0}, {"Liberation Serif", 15, kFontItalic, 0}}));
  apply(style_, kStyleItemItalic);  // not every run is italic: on everywhere
  EXPECT_EQ(runs(),
            (std::vector<Run>{{"Liberation Sans", 13, kFontItalic, 0}, {"Liberation Serif", 15, kFontItalic, 0}}));
  apply(style_, kStyleItemBold);  // unchecked when the menus were set up
  EXPECT_EQ(runs(), (std::vector<Run>{{"Liberation Sans", 13, kFontItalic, kFontWeightBold},
                                      {"Liberation Serif", 15, kFontItalic, kFontWeightBold}}));
  TDispose(record);
  EXPECT_EQ(AllReferences(), before);
  for (FontIndex f : {a, b}) TDisposeFont(f);
}

// The menu words come from the application's string list 500 (items 1 to
// 9: the six styles, "Interpret as Unicode", "Smaller", "Larger"); a
// missing entry keeps its English word.
class FontMenuWordsTest : public RsrcTest {
 protected:
  void SetUp() override {
    RsrcTest::SetUp();
    ASSERT_TRUE(zrtest::PinTestFonts());
    ASSERT_EQ(TXInitFonts(), kErrNone);
  }
  void TearDown() override {
    CloseEngineResources();
    TXFinishFonts();
    RsrcTest::TearDown();
  }
};

TEST_F(FontMenuWordsTest, WordsFromTheApplicationStrings) {
  RsrcBuilder builder;
  builder.Add("STR#", 500,
              StringList({"Schlicht", "Fett", "Kursiv", "Unterstrichen", "Umriss", "Durch", "Unicode", "Kleiner"}));
  WriteBytes("zrapp.rsc", builder.Build());
  ASSERT_EQ(OpenEngineResourcesIn(P()), kErrNone);
  ListMenu *size = nullptr, *style = nullptr;
  ASSERT_EQ(ListMenu::Create(&size, nullptr, 1), kErrNone);
  ASSERT_EQ(ListMenu::Create(&style, nullptr, 2), kErrNone);
  gAllowSetUnicodeStyle = 1;
  const FontIndex font = TNewFont(reinterpret_cast<ConstPStr>("\x0FLiberation Sans"), 12, 0, 0);
  ASSERT_EQ(TSetupFontMenus(nullptr, 1, size, style, nullptr, font, 0, nullptr, nullptr, nullptr, nullptr, nullptr),
            kErrNone);
  gAllowSetUnicodeStyle = 0;
  std::vector<std::string> words;
  for (ListMenu *menu : {style, size}) {
    for (int32 i = 1; i <= menu->CountItems(); ++i) {
      uInt8 name[256];
      menu->GetItemName(i, name);
      words.emplace_back(reinterpret_cast<char *>(name + 1), name[0]);
    }
  }
  // Item 9 ("Larger") is missing: its English word.
  EXPECT_EQ(words, (std::vector<std::string>{"Schlicht", "Fett", "Kursiv", "Unterstrichen", "Umriss", "Durch",
                                             "Unicode", "9", "12", "14", "18", "24", "36", "-", "Kleiner", "Larger"}));
  TDisposeFont(font);
  delete size;
  delete style;
}

}  // namespace font_menus_test
