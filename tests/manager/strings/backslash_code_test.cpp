// Backslash codes: decoding, encoding and their round trip.
#include <vector>

#include "tests/manager/strings/strings_fixture.h"

namespace {

using BackslashTest = StringsTest;

// The byte is widened to int so that failures print a number instead of a character; used is how
// far the parser moved its cursor.
struct Parsed {
  int byte;
  int used;
};
Parsed Parse(const std::string &text) {
  const uInt8 *start = reinterpret_cast<const uInt8 *>(text.data()), *cursor = start;
  uInt8 byte = ParseBackslashCode(&cursor, start + text.size());
  return {byte, int(cursor - start)};
}

// At most two hex digits are taken: \123 gives 0x12 and leaves the 3. In \4G the G is no hex
// digit, so the code ends after the 4. Upper case separates hex from the letter codes: \b is
// backspace, while \A is 0x0A.
TEST_F(BackslashTest, ParseTable) {
  struct Case {
    std::string text;
    int byte, used;
  } cases[] = {
      {"a", 'a', 1},      {"\\", '\\', 1},     // a lone trailing backslash
      {"\\4G", 4, 2},     {"\\4F", 0x4F, 3},   {"\\4f", 4, 2},  // lower case is never hex
      {"\\FF", 0xFF, 3},  {"\\0", 0, 2},       {"\\A", 0x0A, 2},
      {"\\b", 0x08, 2},   {"\\f", 0x0C, 2},    {"\\n", 0x0A, 2}, {"\\r", 0x0D, 2},
      {"\\s", 0x20, 2},   {"\\t", 0x09, 2},    {"\\\\", '\\', 2}, {"\\%", '%', 2},
      {"\\q", 'q', 2},    {"\\123", 0x12, 3},
  };
  for (const Case &c : cases) {
    Parsed p = Parse(c.text);
    EXPECT_EQ(p.byte, c.byte) << c.text;
    EXPECT_EQ(p.used, c.used) << c.text;
  }
  // The second hex digit must lie before end.
  const uInt8 text[] = "\\4F";
  const uInt8 *cursor = text;
  // The F is there in memory but lies past end, so only the 4 counts and the cursor stops exactly
  // at end.
  EXPECT_EQ(ParseBackslashCode(&cursor, text + 2), 4);
  EXPECT_EQ(cursor, text + 2);
}

std::string Encode(uInt8 byte) {
  // Three bytes hold the longest code, a backslash and two hex digits. No NUL is written, so the
  // string is built from the count.
  uInt8 out[3];
  uInt8 *cursor = out;
  int32 n = EncodeBackslashCode(&cursor, byte);
  EXPECT_EQ(cursor - out, n);
  EXPECT_EQ(EncodeBackslashCode(nullptr, byte), n);  // counting only
  return std::string(reinterpret_cast<char *>(out), size_t(n));
}

TEST_F(BackslashTest, EncodeTable) {
  EXPECT_EQ(Encode(0x08), "\\b");
  EXPECT_EQ(Encode(0x09), "\\t");
  EXPECT_EQ(Encode(0x0A), "\\n");
  EXPECT_EQ(Encode(0x0C), "\\f");
  EXPECT_EQ(Encode(0x0D), "\\r");
  EXPECT_EQ(Encode(0x20), "\\s");
  EXPECT_EQ(Encode('\\'), "\\\\");
  EXPECT_EQ(Encode(0x7F), "\\7F");
  EXPECT_EQ(Encode(0x5B), "[");
  EXPECT_EQ(Encode(0x5D), "]");
  EXPECT_EQ(Encode(0x21), "!");
  EXPECT_EQ(Encode(0x7E), "~");
  // Hex codes are written with both digits. With a single digit, a zero byte followed by the text
  // A would read back as \0A, a line feed.
  EXPECT_EQ(Encode(0x00), "\\00");
  EXPECT_EQ(Encode(0xE9), "\\E9");
}

// Checking the bytes used as well as the value proves that the parser consumes the whole code and
// leaves nothing behind to be read as text.
TEST_F(BackslashTest, EveryByteSurvivesEncodeThenParse) {
  for (int b = 0; b < 256; ++b) {
    std::string code = Encode(uInt8(b));
    Parsed p = Parse(code);
    EXPECT_EQ(p.byte, b);
    EXPECT_EQ(p.used, int(code.size())) << b;
  }
}

// Unlike the byte version, 0x7F and 0xE9 pass through unescaped. The unit is tested as a whole, so
// 0x0A0A is not mistaken for two line feeds.
TEST_F(BackslashTest, SixteenBitUnits) {
  struct Case {
    uInt16 unit;
    std::vector<uInt16> out;
  } cases[] = {{0x0A, {'\\', 'n'}}, {0x20, {'\\', 's'}}, {'\\', {'\\', '\\'}},
               {0x7F, {0x7F}},      {0x00E9, {0x00E9}}, {0x4E2D, {0x4E2D}}, {0x0A0A, {0x0A0A}}};
  for (const Case &c : cases) {
    uInt16 out[2] = {};
    uInt16 *cursor = out;
    int32 bytes = EncodeBackslashCode16(&cursor, c.unit);
    // The result counts bytes while the cursor moves in units: an escaped line feed returns 4 and
    // advances the cursor by 2.
    EXPECT_EQ(bytes, int32(c.out.size() * 2)) << c.unit;
    EXPECT_EQ(cursor - out, ptrdiff_t(c.out.size()));
    EXPECT_EQ(std::vector<uInt16>(out, cursor), c.out);
    EXPECT_EQ(EncodeBackslashCode16(nullptr, c.unit), bytes);
  }
}

}  // namespace
