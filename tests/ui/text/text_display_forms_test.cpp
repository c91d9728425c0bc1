// Password and hex display forms, written out by hand from their rules:
// a star per character with CR and LF kept; two upper-case digits per
// byte with a space after every second byte.
#include "tests/support/debug_capture.h"
#include "tests/ui/text/text_char_fixture.h"
#include "zr/memory.h"
#include "zr/text_chars.h"
#include "zr/text_record.h"

namespace text_display_forms_test {

// The form, as bytes of its display length; the block is freed.
std::string Taken(UPtr form, int32 length) {
  // EXPECT_NE records the failure but lets the test go on, so the null check below is still
  // needed: it returns a marker that matches no wanted form instead of reading through null.
  EXPECT_NE(form, nullptr);
  if (!form) return "<none>";
  // The length is passed because Unicode forms hold zero bytes, at which a C-string constructor
  // would stop.
  std::string bytes(reinterpret_cast<const char *>(form), size_t(length));
  DSDisposePtr(form);
  return bytes;
}

TEST_F(TextCharTest, PasswordShowsAStarPerCharacterAndKeepsLineEnds) {
  // The double-byte row depends on this code page: there \x82\xA0 is one character and so gives
  // one star, not two.
  CodePageOf page("CP932");
  ASSERT_TRUE(page.selected);
  const struct {
    const char *what;
    std::string bytes;
    FontIndex *font;
    std::string want;
  } rows[] = {
      {"single-byte", "ab\r\nc", &single, "**\r\n*"},
      {"a tab and a NUL are stars too", std::string("\t\0", 2), &single, "**"},
      {"double-byte: one star per character", "\x82\xA0\x82\xA2\r\nx", &dbcs, "**\r\n*"},
      {"Unicode: a star unit per unit", U(u"\u3042b\r\n"), &unicode, U(u"**\r\n")},
      {"Unicode: a unit whose low byte is CR is a star", U(u"\u010D"), &unicode, U(u"*")},
      {"empty", "", &single, ""},
  };
  for (const auto &row : rows) {
    // Length goes in as the byte count of the text and comes back as that of the form: the
    // double-byte row enters with 7 and leaves with 5.
    int32 length = int32(row.bytes.size());
    UPtr form = TXPassWordStr(B(row.bytes), &length, *row.font);
    EXPECT_EQ(length, int32(row.want.size())) << row.what;
    EXPECT_EQ(Taken(form, length), row.want) << row.what;
  }
}

TEST_F(TextCharTest, PasswordWithoutBytesIsLengthStars) {
  for (FontIndex font : {single, dbcs}) {
    int32 length = 3;
    UPtr form = TXPassWordStr(nullptr, &length, font);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(Taken(form, length), "***");
  }
  // The length counts bytes for a Unicode font too, so 4 gives two stars of two bytes each.
  int32 length = 4;
  UPtr form = TXPassWordStr(nullptr, &length, unicode);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(Taken(form, length), U(u"**")) << "stars of a Unicode font are 16-bit units";
}

TEST_F(TextCharTest, PasswordInABogusFontWarnsAndUsesTheAppFont) {
  int32 length = 2;
  UPtr form = nullptr;
  // The lambda captures by reference, so the form and its length outlive the capture and can be
  // checked and freed below.
  const std::string out = CaptureDebugOutput([&] { form = TXPassWordStr(B("a\r"), &length, 9999); });
  EXPECT_NE(out.find("Bogus font in TXPassWordStr"), std::string::npos) << out;
  EXPECT_EQ(length, 2);
  EXPECT_EQ(Taken(form, length), "*\r");
}

TEST_F(TextCharTest, HexShowsTwoDigitsPerByteAndASpaceAfterEverySecond) {
  const struct {
    std::string bytes, want;
  } rows[] = {
      {"\x0A\x1B\x2C\x3D", "0A1B 2C3D "}, {"\x01\x02\x03", "0102 03"}, {"\x01\x02", "0102 "}, {"\xFF", "FF"}, {"", ""},
  };
  for (const auto &row : rows) {
    int32 length = int32(row.bytes.size());
    UPtr form = TXHexStr(B(row.bytes), &length, single);
    EXPECT_EQ(length, int32(row.want.size())) << row.want;
    EXPECT_EQ(Taken(form, length), row.want);
    // Each ASCII character widens to one 16-bit unit: four bytes show as 10 characters, which take
    // 20 bytes here.
    std::u16string units(row.want.begin(), row.want.end());
    // The first call replaced the length with that of its form, so the byte count is set again.
    length = int32(row.bytes.size());
    form = TXHexStr(B(row.bytes), &length, unicode);
    EXPECT_EQ(length, int32(units.size() * 2)) << row.want;
    EXPECT_EQ(Taken(form, length), U(units)) << "as units for a Unicode font";
  }
}

TEST_F(TextCharTest, DisplayFormFollowsTheMode) {
  const std::string bytes = "\x01\x02\x03";
  int32 length = 3;
  // A mode that asks for neither form gives null and leaves the length alone, so the password call
  // can use it as it stands.
  EXPECT_EQ(TXDisplayStr(kTextModeKindMask, B(bytes), &length, single), nullptr);
  EXPECT_EQ(length, 3);
  UPtr form = TXDisplayStr(kTextModePassword, B(bytes), &length, single);
  EXPECT_EQ(Taken(form, length), "***");
  length = 3;
  form = TXDisplayStr(kTextModeHex, B(bytes), &length, single);
  EXPECT_EQ(Taken(form, length), "0102 03");
}

}  // namespace text_display_forms_test
