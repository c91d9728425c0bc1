// Wrapped hex display: whole bytes per line, two digits a byte and a space
// after every second byte.
#include "tests/ui/text/text_layout_fixture.h"

namespace text_layout_hex_test {

class TextHexLayoutTest : public TextLayoutTest {
 protected:
  // The hex form of bytes, built here from its definition.
  static std::string HexForm(const std::string &bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
      out += kDigits[uInt8(bytes[i]) >> 4];
      out += kDigits[uInt8(bytes[i]) & 0xF];
      if (i & 1) out += ' ';
    }
    return out;
  }
};

TEST_F(TextHexLayoutTest, FixedPitchLinesHoldWholePairsOfBytes) {
  const int32 p = Width(mono_, " ");
  const uInt32 mode = uInt32(kTextKindCharWrap) | kTextModeHex;
  // Twelve space widths: four bytes (ten digits and spaces) a line.
  TextRecHandle nine = LaidOut("\x01\x02\x03\x04\x05\x06\x07\x08\x09", mode, ViewForWidth(12 * p), mono_);
  EXPECT_EQ(Starts(nine), (std::vector<int32>{0, 4, 8}));
  const std::vector<LineEntry> lines = textkit::LinesOf(nine);
  EXPECT_EQ(lines[0].width, 10 * p);
  EXPECT_EQ(lines[1].width, 10 * p);
  EXPECT_EQ(lines[2].width, 2 * p);
  for (const LineEntry &line : lines) EXPECT_EQ(line.widthWithoutBlanks, line.width);
  // Five bytes fit on one line: 12 >= 5 x 4 / 2 + 2.
  TextRecHandle five = LaidOut("\x01\x02\x03\x04\x05", mode, ViewForWidth(12 * p), mono_);
  EXPECT_EQ(Starts(five), (std::vector<int32>{0}));
  EXPECT_EQ(textkit::LinesOf(five)[0].width, 12 * p);
  // One pixel less and the fifth byte takes a line of its own.
  TextRecHandle narrower = LaidOut("\x01\x02\x03\x04\x05", mode, ViewForWidth(12 * p - 1), mono_);
  EXPECT_EQ(Starts(narrower), (std::vector<int32>{0, 4}));
  // A line end is a byte like any other: no break, no empty last line.
  TextRecHandle lineEnd = LaidOut("a\nb\n", mode, ViewForWidth(12 * p), mono_);
  EXPECT_EQ(Starts(lineEnd), (std::vector<int32>{0}));
}

TEST_F(TextHexLayoutTest, ProportionalLinesAreMeasuredInTheirHexForm) {
  const std::string text = "\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB\xCC\xDD";
  const int32 width = Width(sans_, HexForm(text.substr(0, 6))) + 1;
  TextRecHandle record = LaidOut(text, uInt32(kTextKindWordWrap) | kTextModeHex, ViewForWidth(width), sans_);
  const std::vector<std::string> lines = LineTexts(record);
  ASSERT_FALSE(lines.empty());
  size_t at = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string &line = lines[i];
    EXPECT_LE(Width(sans_, HexForm(line)), width) << i;
    EXPECT_EQ(textkit::LinesOf(record)[i].width, Width(sans_, HexForm(line))) << i;
    at += line.size();
    // Two more bytes would not have fitted.
    if (at + 2 <= text.size()) {
      EXPECT_GT(Width(sans_, HexForm(text.substr(at - line.size(), line.size() + 2))), width);
    }
  }
  EXPECT_EQ(at, text.size());
}

}  // namespace text_layout_hex_test
