// Fixture of the font-manager tests: the pinned test font set, the font
// manager started before each test and finished after it, and readers of
// the table's entries.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/fonts.h"
#include "tests/support/engine_setup.h"
#include "tests/support/test_fonts.h"
#include "ui/fonts/font_table.h"
#include "zr/fonts.h"

class FontTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    ASSERT_TRUE(zrtest::PinTestFonts());
    ASSERT_EQ(TXInitFonts(), kErrNone);
  }
  void TearDown() override { TXFinishFonts(); }

  static std::string P(const std::string &text) { return std::string(1, char(text.size())) + text; }
  static ConstPStr K(const std::string &p) { return reinterpret_cast<ConstPStr>(p.data()); }
  static FontIndex Font(const std::string &face, int32 size, int32 style = 0, int32 weight = 0) {
    return TNewFont(K(P(face)), size, style, weight);
  }
  static const FontEntry &Entry(FontIndex font) { return *FontEntryAt(font); }
  // The entry once its widths are measured, as text measuring sees it.
  static const FontEntry &Measured(FontIndex font) {
    FontMeasureWidths(font);
    return *FontEntryAt(font);
  }
  static std::string Name(FontIndex font) {
    ConstPStr name = FontEntryName(Entry(font));
    return std::string(reinterpret_cast<const char *>(name + 1), name[0]);
  }
  static std::string RealName(FontIndex font) {
    uInt8 name[256];
    GetRealName(font, name);
    return std::string(reinterpret_cast<const char *>(name + 1), name[0]);
  }
  // The description the OS font was made from.
  static platform::LOGFONTA Logical(FontIndex font) {
    platform::LOGFONTA logical{};
    EXPECT_NE(platform::GetObject(Entry(font).osFont, sizeof logical, &logical), 0);
    return logical;
  }
  static int32 Width(FontIndex font, const std::string &text) {
    TextSize size{};
    TTextSize(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), font, &size);
    return size.width;
  }
  static int32 WidthOS(FontIndex font, const std::string &text) {
    TextSize size{};
    TMeasureTextOS(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), font, &size);
    return size.width;
  }
};
