// Unit labels: the display text of base-unit combinations (also of stored
// descriptors, whose codes are outside data) and re-prefixing of labels.
#include <string>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "tests/exec/units/units_fixture.h"

namespace {

// Checks the text side of units: factor lists are turned into labels, stored descriptor bytes into
// factor lists, and existing labels are re-prefixed, marked at an error or replaced when too long.
// The label buffers are Pascal strings, length in byte 0, so 256 bytes hold the longest one.
// BaseLabel and RePrefix hide those buffers and let the case tables compare ordinary strings.
// Re-prefixing and checking rewrite the buffer they are given, so the cases work on fresh copies.
class UnitLabelTest : public UnitTableTest {
 protected:
  static std::string BaseLabel(const UnitFactors &factors) {
    uInt8 text[256];
    const int32 length = UnitBaseLabel(&factors, text);
    EXPECT_EQ(length, text[0]);
    return Text(text);
  }
  static std::string RePrefix(const std::string &label, int32 exponent, int32 *result) {
    uInt8 text[256];
    text[0] = uInt8(label.size());
    label.copy(reinterpret_cast<char *>(text + 1), label.size());
    *result = UnitLabelRePrefix(text, exponent);
    return Text(text);
  }
};

// The base code sits in the low ten bits and the prefix index above them: metre (3) with index 13
// is 3 | 13312 = 13315. A negative user code already has its high bits set and would swallow the
// index.
constexpr int16 Prefixed(int16 base, int16 prefixIndex) { return int16(base | prefixIndex << 10); }

TEST_F(UnitLabelTest, BaseCombinationsShowTheFirstMatchingSymbolOrTheirFactors) {
  const struct {
    const char *what;
    UnitFactors factors;
    const char *label;
  } cases[] = {
      {"per second is hertz, before becquerel", {1, {{2, -1}}}, "Hz"},
      {"energy is joule", {3, {{2, -2}, {3, 2}, {4, 1}}}, "J"},
      {"kelvin shows as Cdeg", {1, {{6, 1}}}, "Cdeg"},
      {"per metre is dioptre", {1, {{3, -1}}}, "dpt"},
      {"speed has no symbol", {2, {{2, -1}, {3, 1}}}, "s^-1 m"},
      {"kilogram alone", {1, {{4, 1}}}, "kg"},
      {"user bases", {2, {{-3, 2}, {2, 1}}}, "$3^2 s"},
      {"invalid unit", {1, {{kUnitInvalidCode, 1}}}, "??"},
      {"prefixed base code", {1, {{Prefixed(3, 13), 1}}}, "km"},
      {"prefixed kilogram is gram three decades up", {1, {{Prefixed(4, 8), 1}}}, "g"},
      {"micro kilogram is milligram", {1, {{Prefixed(4, 7), 1}}}, "mg"},
      {"kilo kilogram is megagram", {1, {{Prefixed(4, 13), 1}}}, "Mg"},
      {"hecto kilogram has no gram prefix", {1, {{Prefixed(4, 12), 1}}}, "??"},
      {"prefix index beyond the table", {1, {{Prefixed(3, 25), 1}}}, "??"},
      {"base code beyond the table", {1, {{12, 1}}}, "??"},
      {"user base beyond $9", {1, {{-12, 1}}}, "??"},
      {"empty block", {0, {}}, ""},
  };
  for (const auto &c : cases) EXPECT_EQ(BaseLabel(c.factors), c.label) << c.what;
}

// The longest text a block can give (every code with the longest prefix,
// symbol and exponent) still fits a Pascal string; counting alone gives
// the same length.
TEST_F(UnitLabelTest, TheLongestBlockFitsAPascalString) {
  UnitFactors factors = {kUnitMaxFactors, {}};
  // Codes ascend from -9, as a factor list requires: nine user bases, then base units from 0 with
  // prefix index 11. No int16 prints longer than -32768, so $9^-32768 takes nine bytes.
  for (int16 i = 0; i < kUnitMaxFactors; ++i)
    factors.factor[i] = {i < 9 ? int16(i - 9) : Prefixed(int16(i - 9), 11), -32768};
  uInt8 text[256];
  const int32 length = UnitBaseLabel(&factors, text);
  EXPECT_EQ(length, text[0]);
  EXPECT_EQ(length, 193);
  EXPECT_EQ(Text(text).substr(0, 21), "$9^-32768 $8^-32768 $");
  EXPECT_EQ(UnitBaseLabel(&factors, nullptr), length);
}

TEST_F(UnitLabelTest, DescriptorBlocksAreReadOnlyWhenTheyFit) {
  using tdb::Unit;
  UnitFactors factors;
  const auto speed = Unit(0x1A, {{2, -1}, {3, 1}}).Native();
  ASSERT_TRUE(UnitFactorsOfType(speed.data(), &factors));
  EXPECT_EQ(BaseLabel(factors), "s^-1 m");

  const struct {
    const char *what;
    // The words are size, type, count, then pairs of code and exponent. Five factors would need 6
    // + 5 * 4 = 26 bytes, but the first row is 10 bytes long; the second ends before its count.
    tdb::Bytes bytes;
  } hostile[] = {
      {"count beyond the descriptor", {0x0A, 0x00, 0x1A, 0x00, 0x05, 0x00, 0x02, 0x00, 0x01, 0x00}},
      {"descriptor too short for a count", {0x04, 0x00, 0x1A, 0x00}},
      {"factors out of order", Unit(0x1A, {{3, 1}, {2, 1}}).Native()},
      {"a code twice", Unit(0x1A, {{3, 1}, {3, 1}}).Native()},
      {"not a unit type", tdb::Scalar(0x0A).Native()},
  };
  for (const auto &c : hostile) EXPECT_FALSE(UnitFactorsOfType(c.bytes.data(), &factors)) << c.what;
  std::vector<std::pair<int16_t, int16_t>> many;
  for (int16_t i = -9; i < 10; ++i) many.push_back({i, 1});
  EXPECT_FALSE(UnitFactorsOfType(Unit(0x1A, many).Native().data(), &factors)) << "more factors than codes";
}

TEST_F(UnitLabelTest, RePrefixingReplacesTheFirstFactorsPrefix) {
  const struct {
    const char *label;
    // This is the prefix wanted, not a shift: mV with -3 stays mV and with 0 becomes V. kg counts
    // as unprefixed, so 3 gives Mg, while 1 would need 10^4 g and answers 53. The hyphen in m-in
    // keeps it apart from min, which parses as minutes.
    int32 exponent;
    int32 result;
    const char *after;
  } cases[] = {
      {"V", -3, 0, "mV"},        {"mV", 0, 0, "V"},         {"mV", -3, 0, "mV"},
      {"kg", -3, 0, "g"},        {"kg", 3, 0, "Mg"},        {"kg", 0, 0, "kg"},
      {"kg", 1, 53, "kg"},       {"g", 3, 0, "kg"},         {"in", -3, 0, "m-in"},
      {"m-in", 0, 0, "in"},      {"a", 2, 0, "h-a"},        {"mV s", 3, 0, "kV s"},
      {"V^2", -3, 1, "V^2"},     {"/s", -3, 1, "/s"},       {"V", 4, 1, "V"},
      {"V", 100, 1, "V"},        {"* 3 V", -3, 1, "* 3 V"}, {"$1", -3, 1, "$1"},
      {"  V ^1", 6, 0, "  MV ^1"}, {"", 3, 1, ""},
  };
  for (const auto &c : cases) {
    int32 result = -1;
    EXPECT_EQ(RePrefix(c.label, c.exponent, &result), c.after) << c.label << " " << c.exponent;
    EXPECT_EQ(result, c.result) << c.label << " " << c.exponent;
  }
}

TEST_F(UnitLabelTest, RePrefixingNeverGrowsALabelPast255Bytes) {
  const std::string label = "V" + std::string(254, ' ');
  int32 result = -1;
  EXPECT_EQ(RePrefix(label, 3, &result), label);
  EXPECT_EQ(result, 1);
}

}  // namespace

namespace {

class UnitLabelCheckTest : public UnitTableTest {};

TEST_F(UnitLabelCheckTest, ErrorsAreMarkedAndOldMarksRemoved) {
  const struct {
    std::string label;
    int32 error;
    // Old marks go before the new one is placed, so checking a marked label again gives the same
    // text. That also frees a byte: 253 blanks and ?q fill 255 bytes, yet the mark fits again.
    std::string after;
  } cases[] = {
      {"km", 0, "km"},
      {"k?m?", 0, "km"},
      {"m zz", kUnitErrSymbol, "m ?zz"},
      {"m ?zz", kUnitErrSymbol, "m ?zz"},
      {"?m/", kUnitErrEnded, "m/?"},
      {"degC^2", kUnitErrOffsetPower, "?degC^2"},
      {std::string(254, ' ') + "q", kUnitErrSymbol, std::string(254, ' ') + "q"},  // no room for a mark
      {std::string(253, ' ') + "?q", kUnitErrSymbol, std::string(253, ' ') + "?q"},
      {std::string(255, 'q'), kUnitErrSymbol, std::string(255, 'q')},
  };
  for (const auto &c : cases) {
    uInt8 label[256];
    label[0] = uInt8(c.label.size());
    c.label.copy(reinterpret_cast<char *>(label + 1), c.label.size());
    UnitRecord record;
    EXPECT_EQ(UnitLabelCheckText(label, &record), c.error) << c.label;
    EXPECT_EQ(Text(label), c.after) << c.label;
    if (c.error) {
      // A label in error gets scale 0 and the invalid code as its single factor, which sets it
      // apart from an empty text, parsed as scale 1 without factors.
      EXPECT_EQ(record.scale, 0);
      ASSERT_EQ(record.factors.count, 1);
      EXPECT_EQ(record.factors.factor[0].code, kUnitInvalidCode);
    }
  }
}

}  // namespace

namespace {

class UnitLabelFitTest : public UnitTableTest {};

TEST_F(UnitLabelFitTest, LabelsOver255BytesAreReplaced) {
  uInt8 out[256];
  const std::string fits(255, 'm');
  EXPECT_FALSE(UnitLabelFitText(reinterpret_cast<const uInt8 *>(fits.data()), 255, out));
  EXPECT_EQ(Text(out), fits);
  // Without the engine's resources the replacement is empty.
  const std::string longer(256, 'm');
  // A nonzero length beforehand shows that the 0 checked below was written by the call.
  out[0] = 7;
  EXPECT_TRUE(UnitLabelFitText(reinterpret_cast<const uInt8 *>(longer.data()), 256, out));
  EXPECT_EQ(out[0], 0);
}

}  // namespace
