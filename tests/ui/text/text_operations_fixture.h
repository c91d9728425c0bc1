// Fixture of the tests of the text record operations: the style-edit
// fixture's fonts, and a check that every test gives back each font
// reference it took (the table's reference counts as they were before
// the test, with its records disposed).
#pragma once

#include <string>
#include <vector>

#include "tests/ui/text/text_style_edit_fixture.h"
#include "zr/text_layout.h"
#include "zr/text_record.h"

class TextOperationsTest : public TextStyleEditTest {
 protected:
  void SetUp() override {
    TextStyleEditTest::SetUp();
    for (FontIndex i = 0; i < FontTableCount(); ++i) countsBefore_.push_back(FontEntryAt(i)->refCount);
  }
  void TearDown() override {
    for (FontIndex i = 0; i < FontTableCount(); ++i) {
      const int32 before = i < FontIndex(countsBefore_.size()) ? countsBefore_[size_t(i)] : 0;
      EXPECT_EQ(FontEntryAt(i)->refCount, before) << "font " << i << " keeps a reference the test's records took";
    }
    TextStyleEditTest::TearDown();
  }

  static const uInt8 *B(const std::string &text) { return reinterpret_cast<const uInt8 *>(text.data()); }
  // A record made by TNew with the fixture's plain font.
  TextRecHandle New(const std::string &text, uInt32 mode, Rect rect = Rect{10, 20, 60, 220}) {
    return TNew(&rect, mode, B(text), int32(text.size()), plain_, 0, 0xFFFFFF);
  }
  // Height of one line in the font: ascent + descent + leading.
  static int32 LineHeight(FontIndex font) {
    int16 ascent = 0, descent = 0, leading = 0;
    EXPECT_EQ(TGetFontMetrics(font, &ascent, &descent, &leading), 0);
    return ascent + descent + leading;
  }
  static std::string Wide(const std::u16string &units) {
    std::string bytes;
    for (char16_t unit : units) {  // machine order: little-endian on i386
      bytes.push_back(char(unit & 0xFF));
      bytes.push_back(char(unit >> 8));
    }
    return bytes;
  }

 private:
  std::vector<int32> countsBefore_;
};
