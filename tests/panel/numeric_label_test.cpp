// Values shown by numeric displays: the text of a value in a display
// format (padding, signs, complex numbers, literals, the value's types),
// and a numeric label that draws its owner's value in its own format, a
// formatted multi-label that shows it in angle brackets.
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "manager/format/format_internal.h"
#include "tests/data/type_heap/type_heap_fixture.h"
#include "tests/panel/panel_draw_fixture.h"
#include "tests/panel/value_text_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/memory.h"
#include "zr/panel_text.h"
#include "zr/vi.h"

namespace numeric_label_test {
using panel_draw_fixture::kWhite;
using panel_draw_fixture::TypedPanelDrawTest;
using text_draw_fixture::kGreen;

Rect D(int16 x, int16 y, int16 w, int16 h) { return Rect{y, x, int16(y + h), int16(x + w)}; }

using value_text_fixture::Format;
using value_text_fixture::Of;
using value_text_fixture::Text;

class NumericLabelFormatTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
};

// Each code formats the whole value: '0' pads after the sign, '-' pads
// after the text with blanks, '+' signs a positive number, a width pads
// in front; a complex value shows "real +imag i"; literals stand as they
// are; no data formats zero.
TEST_F(NumericLabelFormatTest, ValuesAreWrittenByTheirFormat) {
  const int32 five = 5, minusFive = -5, seven = 7, zero171 = 171;
  const double two = 2.0, oneHalf = 1.5;
  const double complexPlus[2] = {1.0, 2.0}, complexMinus[2] = {1.0, -2.0};
  const uInt8 u8 = 171;
  // A complex extended: two 10-byte extended numbers, 1.0 and -2.0 (sign
  // and exponent in the last two bytes of each, the mantissa's top bit set).
  const uInt8 complexExtended[20] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F,
                                     0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0};
  const struct {
    const char *format;
    tdb::Desc type;
    const void *data;
    const char *text;
  } cases[] = {
      {"%05d", tdb::Scalar(0x03), &five, "00005"},
      {"%05d", tdb::Scalar(0x03), &minusFive, "-0005"},
      {"%-4d", tdb::Scalar(0x03), &five, "5   "},
      {"%-04d", tdb::Scalar(0x03), &five, "5   "},
      {"%+d", tdb::Scalar(0x03), &seven, "+7"},
      {"%5.1f", tdb::Scalar(0x0A), &two, "  2.0"},
      {"%.1f", tdb::Scalar(0x0D), complexPlus, "1.0 +2.0 i"},
      {"%.1f", tdb::Scalar(0x0D), complexMinus, "1.0 -2.0 i"},
      {"%.1f", tdb::Scalar(0x0E), complexExtended, "1.0 -2.0 i"},
      {"%x", tdb::Scalar(0x05), &u8, "AB"},
      {"%x", tdb::Scalar(0x03), &zero171, "AB"},
      {"Volts: %.2f V", tdb::Scalar(0x0A), &oneHalf, "Volts: 1.50 V"},
      {"%d", tdb::Scalar(0x03), nullptr, "0"},
  };
  for (const auto &c : cases) {
    const auto [result, text] = Format(c.format, c.type, c.data);
    EXPECT_EQ(result, 0) << c.format << " -> " << c.text;
    EXPECT_EQ(text, c.text) << c.format;
  }
}

// "%d" alone, the common format, writes what the general walk of the
// format writes for its code, at the edges of every integer type and for
// reals (rounded to an integer) and the odd values of reals.
TEST_F(NumericLabelFormatTest, PlainDecimalWritesWhatTheFormatWalkWrites) {
  struct Case {
    int32 code;
    std::vector<uInt8> bytes;  // the value in machine order
    const char *text;          // null: whatever the walk writes
  };
  auto bytesOf = [](auto value) {
    std::vector<uInt8> b(sizeof value);
    std::memcpy(b.data(), &value, sizeof value);
    return b;
  };
  const Case cases[] = {
      {0x01, bytesOf(int8(-128)), "-128"},
      {0x01, bytesOf(int8(127)), "127"},
      {0x02, bytesOf(int16(-32768)), "-32768"},
      {0x02, bytesOf(int16(32767)), "32767"},
      {0x03, bytesOf(int32(0)), "0"},
      {0x03, bytesOf(int32(-1)), "-1"},
      {0x03, bytesOf(int32(-2147483647 - 1)), "-2147483648"},
      {0x03, bytesOf(int32(2147483647)), "2147483647"},
      {0x04, bytesOf(int64(-9223372036854775807LL - 1)), "-9223372036854775808"},
      {0x04, bytesOf(int64(9223372036854775807LL)), "9223372036854775807"},
      {0x05, bytesOf(uInt8(255)), "255"},
      {0x06, bytesOf(uInt16(65535)), "65535"},
      {0x07, bytesOf(uInt32(4294967295u)), "4294967295"},
      {0x08, bytesOf(uInt64(18446744073709551615ULL)), "18446744073709551615"},
      {0x09, bytesOf(float(2.5f)), nullptr},
      {0x09, bytesOf(float(-3.0e9f)), nullptr},
      {0x0A, bytesOf(double(-1.5)), nullptr},
      {0x0A, bytesOf(double(1.0e300)), nullptr},
      {0x0A, bytesOf(std::numeric_limits<double>::quiet_NaN()), nullptr},
      {0x0A, bytesOf(-std::numeric_limits<double>::infinity()), nullptr},
      {0x0B, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}, nullptr},  // extended 1.0
  };
  static const uInt8 kPlain[] = {'%', 'd'};
  for (const Case &c : cases) {
    const tdb::Desc type = tdb::Scalar(uInt8(c.code));
    const std::vector<uInt8> td = type.Native();
    uInt8 value[16] = {};
    std::memcpy(value, c.bytes.data(), c.bytes.size());
    FormatCodeIter iter(kPlain, 2);
    LStrHandle walked = nullptr;
    ASSERT_EQ(FormatOneItem(iter, &walked, td.data(), value, nullptr, 0), 0) << c.code;
    const auto [result, text] = Format("%d", type, value);
    EXPECT_EQ(result, 0) << c.code;
    EXPECT_EQ(text, Of(walked)) << "type " << c.code;
    if (c.text) {
      EXPECT_EQ(text, c.text) << "type " << c.code;
    }
    value_text_fixture::Dispose(walked);
  }
}

// Values that cannot be formatted answer 1 and say why: a string, and a
// number with a unit without the control whose label names the unit.
TEST_F(NumericLabelFormatTest, UnformattableValuesAnswerOneAndSayWhy) {
  const double x = 1;
  const struct {
    const char *what;
    tdb::Desc type;
    const char *message;
  } cases[] = {
      {"a string", tdb::Str(), "Bad data type"},
      {"a unit value alone", tdb::Unit(0x1A, {{1, 1}}), "Physical measurement without unit!"},
  };
  for (const auto &c : cases) {
    std::pair<int32, std::string> got;
    const std::string said = CaptureDebugOutput([&] { got = Format("%f", c.type, &x); });
    EXPECT_EQ(got.first, 1) << c.what;
    EXPECT_NE(said.find(c.message), std::string::npos) << c.what << ": " << said;
  }
  const std::vector<uInt8> td = tdb::Scalar(0x03).Native();
  const std::string said =
      CaptureDebugOutput([&] { EXPECT_EQ(FormatDataToString(nullptr, nullptr, td.data(), &x, nullptr, 0), 1); });
  EXPECT_NE(said.find("Bad outstring"), std::string::npos);
}

// A field width no shown value needs (a format from a stored panel) is
// refused as out of memory instead of padding hundreds of megabytes.
TEST_F(NumericLabelFormatTest, AHugeFieldWidthIsRefused) {
  const int32 five = 5;
  EXPECT_EQ(Format("%65535d", tdb::Scalar(0x03), &five).first, 0);
  EXPECT_EQ(Format("%777555682u", tdb::Scalar(0x07), &five).first, 2);
}

// The drawing fixture's panel with a VI registered for types.
class NumericLabelDrawTest : public TypedPanelDrawTest {
 protected:
  void TearDown() override {
    for (int32 l : formatted_) {
      (void)DSDisposeHandle(reinterpret_cast<UHandle>(PanelRecord<PanelNumericLabel>(heap_, l)->format));
      PanelRecord<PanelNumericLabel>(heap_, l)->format = nullptr;
    }
    TypedPanelDrawTest::TearDown();
  }
  // A numeric of the type with its numeric text (part 10) at the device
  // rect in the format.
  int32 NumericWithText(const tdb::Desc &type, const Rect &device, const std::string &format, int32 *text) {
    const int32 numeric = Control(kClassNumeric, sizeof(PanelNumeric), 0, device);
    const std::vector<uInt8> td = type.Native();
    PanelRecord<PanelDDO>(heap_, numeric)->typeId = NewTypeIDForTD(heap_, td.data());
    *text = Label(numeric, kPartNumericText, device, "", kWhite, kClassNumericLabel, sizeof(PanelNumericLabel));
    PanelRecord<PanelNumericLabel>(heap_, *text)->format = reinterpret_cast<UHandle>(Text(format));
    formatted_.push_back(*text);
    return numeric;
  }
  std::vector<int32> formatted_;
};

// A numeric label given its owner's value (a U8 of 171) draws it in its
// format "%3x": a blank, then "AB" in ZrTest (space advance 4, letters 6).
TEST_F(NumericLabelDrawTest, ANumericLabelDrawsItsOwnersValueFormatted) {
  int32 text = 0;
  (void)NumericWithText(tdb::Scalar(0x05), D(0, 0, 16, 10), "%3x", &text);
  FillDevice(0, 0, 17, 11, kGreen);
  const uInt8 value = 171;
  (void)oDraw(heap_, text, ObjArg(&value), 0, kDrawNormal);
  EXPECT_EQ(Of(TGetText(PanelRecord<PanelLabel>(heap_, text)->text)), " AB");
  EXPECT_TRUE(Matches(" AB", 17, 11, text_draw_fixture::kInk, R"(
      ................g
      ......#...####..g
      .....#.#..#...#.g
      ....#...#.#...#.g
      ....#...#.####..g
      ....#####.#...#.g
      ....#...#.#...#.g
      ....#...#.####..g
      ................g
      ................g
      ggggggggggggggggg
  )"));
}

// A value whose text is longer than the label's 1024-character buffer
// shows its first 1023 characters.
TEST_F(NumericLabelDrawTest, ALongTextIsCutToTheLabelsBuffer) {
  int32 text = 0;
  (void)NumericWithText(tdb::Scalar(0x03), D(0, 0, 16, 10), std::string(1100, 'x') + "%d", &text);
  const int32 value = 5;
  (void)oDraw(heap_, text, ObjArg(&value), 0, kDrawNormal);
  EXPECT_EQ(Of(TGetText(PanelRecord<PanelLabel>(heap_, text)->text)), std::string(1023, 'x'));
}

// A formatted multi-label (part 12 of a numeric) shows the numeric's
// value in the display format of the numeric's part 10, in angle
// brackets; a numeric without part 10 gives it the empty text.
TEST_F(NumericLabelDrawTest, AFormattedMultiLabelShowsTheValueInBrackets) {
  int32 text = 0;
  const int32 numeric = NumericWithText(tdb::Scalar(0x03), D(0, 0, 16, 10), "%x", &text);
  const int32 item =
      Label(numeric, kPartMultiLabel, D(0, 0, 20, 10), "old", kWhite, kClassMultiLabel, sizeof(PanelMultiLabel));
  PanelPartOf(heap_, item)->flags |= 0x8000000;
  // The numeric stands alone: its value is a zero of its type.
  EXPECT_EQ(MLabelReplaceText(heap_, item, 0), 0);
  EXPECT_EQ(Of(TGetText(PanelRecord<PanelLabel>(heap_, item)->text)), "<0>");
  PanelPartOf(heap_, text)->partId = kPartStringText;
  EXPECT_EQ(MLabelReplaceText(heap_, item, 0), 0);
  EXPECT_EQ(Of(TGetText(PanelRecord<PanelLabel>(heap_, item)->text)), "");
}

// A label takes its text from a string value by its flags: a plain label
// the string's bytes, a formatted one (0x8000000) the string in angle
// brackets, a wide one (0x1000000, before the brackets) the bytes as
// 2-byte characters in machine order (a character no code page holds,
// the lone surrogate 0xD800, becomes '?'; an odd last byte is none); no
// string is the empty text. Without a text record the answer is 1.
TEST_F(NumericLabelDrawTest, ALabelTakesItsTextFromAStringValue) {
  constexpr uInt32 kBrackets = 0x8000000, kWide = 0x1000000;
  const std::string wideAB("A\0B\0", 4), wideSurrogate("A\0\x00\xD8" "B\0", 6), wideOdd("A\0B", 3);
  const struct {
    const char *what;
    uInt32 flags;
    bool given;
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"plain", 0, true, "AB", "AB"},
      {"plain, empty", 0, true, "", ""},
      {"plain, no string", 0, false, "", ""},
      {"in brackets", kBrackets, true, "AB", "<AB>"},
      {"in brackets, no string", kBrackets, false, "", "<>"},
      {"wide", kWide, true, wideAB, "AB"},
      {"wide, a character no page holds", kWide, true, wideSurrogate, "A?B"},
      {"wide, an odd last byte", kWide, true, wideOdd, "A"},
      {"wide, no string", kWide, false, "", ""},
      {"wide before the brackets", kWide | kBrackets, true, wideAB, "AB"},
  };
  for (const auto &c : cases) {
    const int32 label = Label(0, kPartStringText, D(0, 0, 20, 10), "old", kWhite);
    PanelPartOf(heap_, label)->flags |= c.flags;
    const LStrHandle string = c.given ? Text(c.bytes) : nullptr;
    const TextRecHandle record = PanelRecord<PanelLabel>(heap_, label)->text;
    EXPECT_EQ(LabelTextFromValue(heap_, label, record, string), 0) << c.what;
    EXPECT_EQ(Of(TGetText(record)), c.shown) << c.what;
    value_text_fixture::Dispose(string);
  }
  const int32 label = Label(0, kPartStringText, D(0, 0, 20, 10), "old", kWhite);
  const LStrHandle string = Text("AB");
  EXPECT_EQ(LabelTextFromValue(heap_, label, nullptr, string), 1);
  value_text_fixture::Dispose(string);
}

// A multi-label shows the item its index names from its list: an index
// past the list shows the last item, a negative one the first; a list that
// is missing, empty or holds fewer strings than it counts shows the empty
// text. A wide multi-label takes the item's bytes as 2-byte characters. A
// formatted multi-label that is not part 12 is refused (1, said, the text
// kept).
TEST_F(NumericLabelDrawTest, AMultiLabelShowsTheItemItsIndexNames) {
  const auto list = [](const std::vector<std::string> &items, int32 count) {
    std::vector<uInt8> bytes(4);
    std::memcpy(bytes.data(), &count, 4);
    for (const std::string &item : items) {
      bytes.push_back(uInt8(item.size()));
      bytes.insert(bytes.end(), item.begin(), item.end());
    }
    UHandle h = AZNewHandle(bytes.size());
    EXPECT_NE(h, nullptr);
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
  };
  const std::vector<std::string> three = {"A", "BB", "W"};
  const struct {
    const char *what;
    std::vector<std::string> items;
    int32 count;
    bool listed;
    uInt32 flags;
    int32 index;
    std::string shown;
  } cases[] = {
      {"the first item", three, 3, true, 0, 0, "A"},
      {"the second item", three, 3, true, 0, 1, "BB"},
      {"the last item", three, 3, true, 0, 2, "W"},
      {"past the list", three, 3, true, 0, 7, "W"},
      {"a negative index", three, 3, true, 0, -1, "A"},
      {"no list", {}, 0, false, 0, 0, ""},
      {"an empty list", {}, 0, true, 0, 0, ""},
      {"a list that counts more than it holds", three, 5, true, 0, 1, ""},
      {"wide", {std::string("A\0B\0", 4)}, 1, true, 0x1000000, 0, "AB"},
  };
  for (const auto &c : cases) {
    const int32 label =
        Label(0, kPartMultiLabel, D(0, 0, 20, 10), "old", kWhite, kClassMultiLabel, sizeof(PanelMultiLabel));
    PanelPartOf(heap_, label)->flags |= c.flags;
    const UHandle items = c.listed ? list(c.items, c.count) : nullptr;
    PanelRecord<PanelMultiLabel>(heap_, label)->items = items;
    EXPECT_EQ(MLabelReplaceText(heap_, label, c.index), 0) << c.what;
    EXPECT_EQ(Of(TGetText(PanelRecord<PanelLabel>(heap_, label)->text)), c.shown) << c.what;
    PanelRecord<PanelMultiLabel>(heap_, label)->items = nullptr;
    if (items) (void)AZDisposeHandle(items);
  }
  int32 text = 0;
  const int32 numeric = NumericWithText(tdb::Scalar(0x03), D(0, 0, 16, 10), "%x", &text);
  const int32 formatted =
      Label(numeric, kPartStringText, D(0, 0, 20, 10), "old", kWhite, kClassMultiLabel, sizeof(PanelMultiLabel));
  PanelPartOf(heap_, formatted)->flags |= 0x8000000;
  int32 result = 0;
  const std::string said = CaptureDebugOutput([&] { result = MLabelReplaceText(heap_, formatted, 0); });
  EXPECT_EQ(result, 1);
  EXPECT_NE(said.find("MLabelReplaceText: bad part ID"), std::string::npos) << said;
  EXPECT_EQ(Of(TGetText(PanelRecord<PanelLabel>(heap_, formatted)->text)), "old");
}

}  // namespace numeric_label_test
