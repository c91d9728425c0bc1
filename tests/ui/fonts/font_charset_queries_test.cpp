// The character-set queries that parts outside the text engine make.
#include "tests/support/debug_capture.h"
#include "tests/ui/fonts/font_fixture.h"

namespace font_charset_queries_test {

TEST_F(FontTest, TextInfoTellsDoubleByteFontsApart) {
  const FontIndex western = Font("Liberation Sans", 12);
  const FontIndex doubleByte = Font("Liberation Serif", 12);
  // Liberation Serif is itself a western font, so the double-byte case is made by setting the flag
  // directly in its table entry.
  FontEntryAt(doubleByte)->flags |= kFontFlagNotWestern;
  const struct {
    const char *what;
    FontIndex font;
    int32 singleByte;
  } rows[] = {{"western", western, 1}, {"double-byte", doubleByte, 0}, {"bad index: the app font", 9999, 1}};
  for (const auto &row : rows) {
    // No row expects -1, so an output that the call leaves unwritten fails the comparison.
    int32 kind = -1, singleByte = -1;
    TGetFontTextInfo(row.font, &kind, &singleByte);
    EXPECT_EQ(kind, 2) << row.what;
    EXPECT_EQ(singleByte, row.singleByte) << row.what;
  }
}

TEST_F(FontTest, CharSetIsTheLogicalDescriptionsByte) {
  const FontIndex font = Font("Liberation Sans", 12);
  uInt8 charSet = 0xEE;
  EXPECT_EQ(TGetFontCharSet(font, &charSet), kErrNone);
  EXPECT_EQ(charSet, Logical(font).lfCharSet);
  MgErr err = kErrNone;
  // Refilled because the successful call overwrote it. The refused call must return 1 and leave
  // this byte alone, so a caller's earlier value survives a bad font.
  charSet = 0xEE;
  const std::string out = CaptureDebugOutput([&] { err = TGetFontCharSet(9999, &charSet); });
  EXPECT_EQ(err, 1);
  EXPECT_EQ(charSet, 0xEE);
  EXPECT_NE(out.find("bad font in GetRealName"), std::string::npos) << out;
}

}  // namespace font_charset_queries_test
