// Fonts of the three ways a run reads, for the character tests: a
// single-byte font, its Unicode variant, and a double-byte (DBCS) font,
// which is a test font whose entry is marked as not western. Tests that
// read double-byte text select code page 932 through CodePageOf.
#pragma once

#include <string>

#include "platform/locale/codepage.h"
#include "tests/ui/fonts/font_fixture.h"

class TextCharTest : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    if (HasFatalFailure()) return;
    single = Font("Liberation Sans", 12);
    unicode = TUnicodeVariant(single);
    dbcs = Font("Liberation Serif", 12);
    FontEntryAt(dbcs)->flags |= kFontFlagNotWestern;
  }

  // Selects a code page for one test and brings back the default after it.
  class CodePageOf {
   public:
    explicit CodePageOf(const char *name) : selected(platform::CodePageSelect(name)) {}
    ~CodePageOf() { (void)platform::CodePageSelect("CP1252"); }
    const bool selected;
  };

  static const uInt8 *B(const std::string &text) { return reinterpret_cast<const uInt8 *>(text.data()); }
  // UTF-16 units in machine order, as a Unicode run holds them.
  static std::string U(const std::u16string &units) {
    return std::string(reinterpret_cast<const char *>(units.data()), units.size() * 2);
  }

  FontIndex single = -1, unicode = -1, dbcs = -1;
};
