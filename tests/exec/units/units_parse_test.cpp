// Unit texts: the parse table of prefixes, symbols, user bases and errors,
// and the conversions they give.
#include <cmath>
#include <string>
#include <vector>

#include "tests/exec/units/units_fixture.h"
#include "zr/numeric.h"

namespace {

// Runs unit texts through the parser and then uses the scale and offset they give to convert
// values. The parser moves a cursor through the text and fills a record with scale, offset and a
// factor list; after an error the cursor tells where it stopped. Later tests cover the prefix
// reported for the first factor, the operators allowed in definitions, and conversion in both
// directions for several numeric types.
struct Factor {
  int16 code, exponent;
};

struct ParseCase {
  const char *what;
  const char *text;
  int32 error;  // 0: parses
  double scale, offset;
  std::vector<Factor> factors;
  // A 0 here means the position is not checked, so a row whose error lies at the very start does
  // not test its cursor.
  int32 errorAt;  // byte offset of the cursor after an error
};

class UnitParseTest : public UnitTableTest {
 protected:
  static int32 Parse(const std::string &text, UnitRecord *out, int32 *at = nullptr, int32 *prefix = nullptr,
                     bool definitions = false) {
    const uInt8 *start = reinterpret_cast<const uInt8 *>(text.data());
    const uInt8 *cursor = start;
    const int32 err = UnitParse(&cursor, start + text.size(), out, definitions, prefix);
    if (at) *at = int32(cursor - start);
    return err;
  }
};

// Base codes: 0 rad, 1 sr, 2 s, 3 m, 4 kg, 5 A, 6 K, 7 mol, 8 cd.
TEST_F(UnitParseTest, TextsParseToScaleOffsetAndSortedFactors) {
  // Exponents of a repeated code add up and a sum of 0 drops the factor: m s / m gives metre 1 - 1
  // = 0, so the second alone remains. A whole symbol wins over prefix and symbol, which makes min
  // 60 s and leaves milli-inch to m-in.
  const ParseCase cases[] = {
      {"empty text is plain", "", 0, 1, 0, {}, 0},
      {"only dashes and blanks is plain", " - -", 0, 1, 0, {}, 0},
      {"kilometre per second", "km/s", 0, 1000, 0, {{2, -1}, {3, 1}}, 0},
      {"millimetre", "mm", 0, 1e-3, 0, {{3, 1}}, 0},
      {"min is minutes, not milli-inch", "min", 0, 60, 0, {{2, 1}}, 0},
      {"m-in is milli-inch", "m-in", 0, 0.0254e-3, 0, {{3, 1}}, 0},
      {"dam is deca-metre", "dam", 0, 10, 0, {{3, 1}}, 0},
      {"dA is deci-ampere", "dA", 0, 0.1, 0, {{5, 1}}, 0},
      {"mg is milligram", "mg", 0, 1e-6, 0, {{4, 1}}, 0},
      {"Newton is kg m s^-2", "N", 0, 1, 0, {{2, -2}, {3, 1}, {4, 1}}, 0},
      {"factors cancel and drop", "m s / m", 0, 1, 0, {{2, 1}}, 0},
      {"user base rate", "$1 s^-1", 0, 1, 0, {{-1, 1}, {2, -1}}, 0},
      {"user bases sort before base units", "m $9 $2^2", 0, 1, 0, {{-9, 1}, {-2, 2}, {3, 1}}, 0},
      {"degree Celsius has an offset", "degC", 0, 1, 273.15, {{6, 1}}, 0},
      {"blanks before the exponent", "m ^2", 0, 1, 0, {{3, 2}}, 0},
      {"offset unit raised to a power", "degC^2", 1, 0, 0, {}, 0},
      {"prefix on kilogram", "mkg", 5, 0, 0, {}, 0},
      {"user base $0", "$0", 6, 0, 0, {}, 0},
      {"user base $10", "$10", 6, 0, 0, {}, 0},
      {"unknown symbol at its position", "m zz", 5, 0, 0, {}, 2},
      {"doubled divide", "m//s", 5, 0, 0, {}, 2},
      {"text ends after divide", "m/", 3, 0, 0, {}, 2},
      {"caret without digits", "m^", 4, 0, 0, {}, 2},
      {"exponent beyond 16 bits", "m^40000", 4, 0, 0, {}, 2},
      {"scale operator outside definitions", "* 3 m", 7, 0, 0, {}, 0},
      {"offset operator outside definitions", "m - 3", 7, 0, 0, {}, 2},
  };
  for (const ParseCase &c : cases) {
    SCOPED_TRACE(c.what);
    UnitRecord record;
    int32 at = -1;
    EXPECT_EQ(Parse(c.text, &record, &at), c.error);
    if (c.error) {
      if (c.errorAt) {
        EXPECT_EQ(at, c.errorAt);
      }
      continue;
    }
    // The tolerance follows the scale, since a fixed one loose enough for 1000 would hide errors
    // in a scale of 1e-6.
    EXPECT_NEAR(record.scale, c.scale, std::fabs(c.scale) * 1e-12);
    EXPECT_NEAR(record.offset, c.offset, 1e-9);
    ASSERT_EQ(record.factors.count, int16(c.factors.size()));
    for (size_t i = 0; i < c.factors.size(); ++i) {
      EXPECT_EQ(record.factors.factor[i].code, c.factors[i].code) << i;
      EXPECT_EQ(record.factors.factor[i].exponent, c.factors[i].exponent) << i;
    }
  }
}

TEST_F(UnitParseTest, PrefixExponentIsGivenOnlyForASimpleFirstFactor) {
  const struct {
    const char *text;
    // 0 means a first factor without prefix that could take one; kUnitNoPrefix means there is none
    // to change, as after a leading divide or with an exponent, the same forms that re-prefixing
    // refuses with 1.
    int32 prefix;
  } cases[] = {{"mV", -3}, {"V", 0}, {"kV s", 3}, {"km/s", 3}, {"/ms", kUnitNoPrefix}, {"mV^2", kUnitNoPrefix},
               {"dam", 1}};
  for (const auto &c : cases) {
    UnitRecord record;
    int32 prefix = -1;
    ASSERT_EQ(Parse(c.text, &record, nullptr, &prefix), 0) << c.text;
    EXPECT_EQ(prefix, c.prefix) << c.text;
  }
}

TEST_F(UnitParseTest, DefinitionsTakeScaleAndOffsetOperators) {
  UnitRecord record;
  int32 prefix = 0;
  // The operators apply to the value from left to right and the unit's own offset is folded in
  // before scaling: (x - 32) * 5 / 9 + 273.15 equals (x - 32 + 491.67) * 5 / 9, hence offset
  // 459.67 and scale 5 / 9.
  ASSERT_EQ(Parse("- 32 * 5 / 9 degC", &record, nullptr, &prefix, true), 0);
  EXPECT_NEAR(record.scale, 5.0 / 9, 1e-15);
  EXPECT_NEAR(record.offset, 459.67, 1e-9);
  EXPECT_EQ(prefix, kUnitNoPrefix);
  EXPECT_EQ(Parse("* m", &record, nullptr, nullptr, true), 2);
  EXPECT_EQ(Parse("m / * 3", &record, nullptr, nullptr, true), 5);
}

TEST_F(UnitParseTest, FahrenheitConvertsToKelvinAndBack) {
  // The literal is split because d and e are hex digits and would be read as part of the \x04
  // escape.
  const uInt8 label[] = "\x04" "degF";
  uInt8 type[12];
  const UnitFactors kelvin = {1, {{6, 1}}};
  TDPutU16(type, 0, 10);
  type[2] = TypeCode::DBLUnit;
  type[3] = 0;
  TDPutU16(type, 4, 1);
  TDPutU16(type, 6, uInt16(kelvin.factor[0].code));
  TDPutU16(type, 8, uInt16(kelvin.factor[0].exponent));
  double offset = 0, scale = 0;
  ASSERT_TRUE(UnitTextToFactor(label, &offset, &scale, type, nullptr));
  const double fahrenheit = 212;
  double kelvins = 0, back = 0;
  // With true the offset is added before scaling: (212 + 459.67) * 5 / 9 = 373.15. With false the
  // steps are undone in reverse, dividing by the scale and then subtracting the offset.
  UnitApplyScaleOffset(&fahrenheit, true, &kelvins, kNumDouble, offset, scale);
  EXPECT_NEAR(kelvins, 373.15, 1e-9);
  UnitApplyScaleOffset(&kelvins, false, &back, kNumDouble, offset, scale);
  EXPECT_NEAR(back, 212, 1e-9);

  // A text of another dimension, or one that does not parse, gives no factor.
  const uInt8 metre[] = "\x01m", bad[] = "\x02zz";
  EXPECT_FALSE(UnitTextToFactor(metre, &offset, &scale, type, nullptr));
  EXPECT_EQ(scale, 0);
  EXPECT_FALSE(UnitTextToFactor(bad, &offset, &scale, type, nullptr));
}

TEST_F(UnitParseTest, OtherNumericTypesConvertThroughDoubleWithRounding) {
  const int32 centimetres = 150;
  int32 metres = -1;
  UnitApplyScaleOffset(&centimetres, true, &metres, kNumInt32, 0, 0.01);
  EXPECT_EQ(metres, 2);  // 1.5 rounds to even
  const int8 big = 100;
  int8 clamped = 0;
  // 100 * 1000 = 100000 is held at the type's limit; plain truncation to eight bits would give
  // -96.
  UnitApplyScaleOffset(&big, true, &clamped, kNumInt8, 0, 1000);
  EXPECT_EQ(clamped, 127);
  const double complexIn[2] = {1, 2};
  double complexOut[2] = {};
  // The offset acts on the real and the imaginary part alike: 1 / 0.5 - 1 = 1 and 2 / 0.5 - 1 = 3.
  UnitApplyScaleOffset(complexIn, false, complexOut, kNumComplexDouble, 1, 0.5);
  EXPECT_DOUBLE_EQ(complexOut[0], 1);
  EXPECT_DOUBLE_EQ(complexOut[1], 3);
}

}  // namespace
