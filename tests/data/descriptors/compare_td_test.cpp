// The descriptor comparison: a table of type pairs with the difference
// mask each option set must give.
#include <string>
#include <vector>

#include "tests/data/data_fixture.h"
#include "zr/data_compare.h"

namespace {

using namespace tdb;
using CompareTDTest = DataTest;

// Scalar codes this table leans on: 0x03 is I32, 0x0A is DBL, and the row titles give 0x02 as I16,
// 0x05 as U8, 0x07 as U32, 0x21 as Boolean and 0x53 as variant.
Desc I32() { return Scalar(0x03); }
Desc DBL() { return Scalar(0x0A); }
// The payload is the same DBL cluster for whatever flavour is passed, so two of these with
// different numbers differ in the flavour word alone. The row for flavours 3 and 1 relies on that:
// its 0x10 can come from nothing else.
Desc Waveform(int16_t flavour) {
  return Measure(flavour, Cluster({Scalar(0x0A), Scalar(0x0A), Array({-1}, DBL()), Scalar(0x53)}));
}
// The "flavours ignored" row rebuilds this same cluster under flavour 2. Change the payload here
// and that row no longer isolates the flavour.
Desc Timestamp() { return Measure(6, Cluster({Scalar(0x04), Scalar(0x08)})); }

// In the rows worded "X receives Y", a is the receiving type and b the incoming one. The order
// matters: a fixed array receiving a variable one gives 0xA, the reverse gives 0x8.
struct Row {
  const char *what;
  Desc a, b;
  int32_t options;
  // An exact mask and not a minimum: the loop tests for equality, so an extra difference bit fails
  // the row just as a missing one does.
  int32_t expected;
};

// Masks of cluster elements are ORed: I32/U32 gives 0x1 and I32/DBL gives 0x10, hence 0x11. The
// walk ends at a hard mismatch: in {I32, Str, I32} against {I32, I32, DBL} the second pair gives
// 0x100, and the 0x10 that the third pair would add is absent.
TEST_F(CompareTDTest, DifferenceMaskTable) {
  // Sizes and bounds are -1 for variable, a plain number for bounded, and the number with the top
  // bit set for fixed, so 0x80000005 is fixed 5. The int32_t casts are there because that literal
  // is unsigned and would be a narrowing error inside the braces. Bounded 10 receiving fixed 5
  // gives 0x8; bounded 3 adds 0x2, since five elements do not fit in three.
  const std::vector<Row> rows = {
      {"I32 against U32: same width", I32(), Scalar(0x07), 0, 0x1},
      {"I32 against I16", I32(), Scalar(0x02), 0, 0x10},
      {"I32 against DBL", I32(), DBL(), 0, 0x10},
      {"DBL against DBL in metres", DBL(), Unit(0x1A, {{1, 1}}), 0, 0x800},
      {"one side's unit ignored when lenient", DBL(), Unit(0x1A, {{1, 1}}), 0x4000, 0},
      {"units with different exponents", Unit(0x1A, {{1, 1}}), Unit(0x1A, {{1, 2}}), 0, 0x800},
      {"U8 against an enum", Scalar(0x05), Enum(0x15, {"a", "b"}), 0, 0x10},
      {"enum items differ", Enum(0x15, {"a", "b"}), Enum(0x15, {"a", "c"}), 0, 0x80},
      {"enum with more items", Enum(0x15, {"a", "b"}), Enum(0x15, {"a", "b", "c"}), 0, 0x10},
      {"enums of different sizes", Enum(0x15, {"a"}), Enum(0x16, {"a"}), 0, 0x10},
      {"variable against fixed string", Str(-1), Str(int32_t(0x80000010)), 0, 0x8},
      {"string sizes ignored", Str(-1), Str(int32_t(0x80000010)), 0x10, 0},
      {"two fixed lengths always count", Str(int32_t(0x80000004)), Str(int32_t(0x80000008)), 0x10, 0x8},
      {"string against substring", Str(-1), Str(-1, 0x3F), 0, 0x8},
      {"string against DAQ channel", Str(-1), DAQ(-1, 1), 0, 0x2},
      {"string against a named reference", Str(-1), RefnumString(14, "q"), 0, 0x10},
      {"DAQ kinds 1 and 2", DAQ(-1, 1), DAQ(-1, 2), 0, 0x10},
      {"DAQ kinds 1 and 3", DAQ(-1, 1), DAQ(-1, 3), 0, 0x100},
      {"paths of different bounds", Str(-1, 0x32), Str(5, 0x32), 0, 0x8},
      {"path against string", Str(-1, 0x32), Str(-1), 0, 0x100},
      {"1-D against 2-D array", Array({-1}, DBL()), Array({-1, -1}, DBL()), 0, 0x200},
      {"array against its element", Array({-1}, DBL()), DBL(), 0, 0x100 | 0x400},
      {"element against an array of it", DBL(), Array({-1}, DBL()), 0, 0x100 | 0x400},
      {"fixed array receives a variable one", Array({int32_t(0x80000003)}, DBL()), Array({-1}, DBL()), 0, 0xA},
      {"variable array receives a fixed one", Array({-1}, DBL()), Array({int32_t(0x80000003)}, DBL()), 0, 0x8},
      {"bounded 10 receives fixed 5", Array({10}, DBL()), Array({int32_t(0x80000005)}, DBL()), 0, 0x8},
      {"bounded 3 receives fixed 5", Array({3}, DBL()), Array({int32_t(0x80000005)}, DBL()), 0, 0xA},
      {"array against sub-array", Array({-1}, DBL()), Array({-1}, DBL(), 0x4F), 0, 0x8},
      {"array compared with each cluster element", Array({-1}, DBL()), Cluster({DBL(), I32()}), 0x4000, 0x10},
      {"clusters of 2 and 3", Cluster({I32(), I32()}), Cluster({I32(), I32(), I32()}), 0, 0x1000},
      {"cluster walk stops at a mismatch", Cluster({I32(), Str(), I32()}), Cluster({I32(), I32(), DBL()}), 0, 0x100},
      {"cluster collects convertible bits", Cluster({I32(), I32()}), Cluster({Scalar(0x07), DBL()}), 0, 0x11},
      {"NamedType around I32", NamedType(0, "t.ctl", I32()), I32(), 0, 0x1},
      {"NamedType strict", NamedType(0, "t.ctl", I32()), I32(), 0x4, 0x100},
      {"NamedType ignored", NamedType(0, "t.ctl", I32()), I32(), 0x8, 0},
      {"NamedType instances differ", NamedType(1, "t.ctl", I32()), NamedType(2, "t.ctl", I32()), 0, 0x1},
      {"NamedType instances ignored", NamedType(1, "t.ctl", I32()), NamedType(2, "t.ctl", I32()), 0x8000, 0},
      {"anything against a variant when lenient", DBL(), Scalar(0x53), 0x4000, 0x100},
      {"coercing into a variant", DBL(), Scalar(0x53), 0x6000, 0x110},
      {"variant against variant", Scalar(0x53), Scalar(0x53), 0x4000, 0},
      {"variant receives a number", Scalar(0x53), DBL(), 0, 0x100},
      {"Boolean against U8", Scalar(0x21), Scalar(0x05), 0, 0x100},
      {"Boolean as U8", Scalar(0x21), Scalar(0x05), 0x1000, 0},
      {"queues of different elements", RefnumCarrying(18, I32()), RefnumCarrying(18, DBL()), 0, 0x4000},
      {"queues of one element", RefnumCarrying(18, I32()), RefnumCarrying(18, I32()), 0, 0},
      {"refnum kinds 3 and 5", Refnum(3), Refnum(5), 0, 0x4000},
      {"untyped against typed refnum", Refnum(0), Refnum(5), 0, 0x1},
      {"untyped against refnum carrying a type", Refnum(0), RefnumCarrying(1, I32()), 0, 0x1},
      {"untyped against refnum carrying void", Refnum(0), RefnumCarrying(1, Scalar(0)), 0, 0x4000},
      {"named reference against untyped", RefnumString(14, "a"), Refnum(0), 0, 0x4000},
      {"COM classes by name", RefnumString(15, "x"), RefnumString(15, "y"), 0, 0x40},
      {"COM classes ignore case", RefnumString(15, "Ab"), RefnumString(15, "aB"), 0, 0},
      {"automation classes differ", RefnumString(7, "Pa"), RefnumString(7, "Pb"), 0, 0x40},
      {"automation classes with a type library", RefnumString(7, "Excel"), RefnumString(7, "Word"), 0, 0x2},
      {"U32 receives a refnum", Scalar(0x07), Refnum(5), 0x100, 0},
      {"refnum receives a U32", Refnum(5), Scalar(0x07), 0x100, 0},
      {"U32 and refnum without the option", Scalar(0x07), Refnum(5), 0, 0x100},
      {"function terminal counts", Function(0, {0}, {I32()}), Function(0, {0, 0}, {I32(), I32()}), 0, 0x1000},
      {"function terminal flags", Function(0, {0x0001}, {I32()}), Function(0, {0x0000}, {I32()}), 0, 0x2000},
      {"function flags outside 0x1100", Function(0, {0x0001}, {I32()}), Function(0, {0x0000}, {I32()}), 0x20, 0},
      {"function kinds", Function(1, {0}, {I32()}), Function(2, {0}, {I32()}), 0, 0x2000},
      {"timestamps", Timestamp(), Timestamp(), 0, 0},
      {"waveform flavours", Waveform(3), Waveform(1), 0, 0x10},
      {"DBL waveform receives DBL", Waveform(3), DBL(), 0, 0x10},
      {"DBL receives a DBL waveform", DBL(), Waveform(3), 0, 0x10},
      {"dynamic data receives DBL", Measure(9, Cluster({Array({-1}, Waveform(3))})), DBL(), 0, 0x10},
      {"digital data into digital waveform", Measure(8, I32()), Measure(7, I32()), 0, 0x10},
      {"digital data into digital waveform, strict", Measure(8, I32()), Measure(7, I32()), 0x10000, 0x100},
      {"digital waveform into digital data", Measure(7, I32()), Measure(8, I32()), 0, 0x10},
      {"measurement with names compared", DBL(), Waveform(3), 0x1, 0x100},
      {"flavours ignored", Timestamp(), Measure(2, Cluster({Scalar(0x04), Scalar(0x08)})), 0x20000, 0},
      {"byte blocks", FixedBytes(4), FixedBytes(8), 0, 0x100},
      {"optional types", Optional({I32()}), Optional({}), 0, 0x1000},
      {"0xF2 words differ", Desc(0xF2).I32(1), Desc(0xF2).I32(2), 0, 0x1},
      {"0xF2 too short for its word", Scalar(0xF2), Desc(0xF2).I32(0), 0, 0},
  };
  for (const Row &row : rows) {
    // TD() returns a pointer into the vector it is given, so both byte blocks are kept in locals
    // that outlive the comparison.
    const Bytes a = row.a.Native(), b = row.b.Native();
    // The title is streamed because the failure would otherwise show two numbers and no hint of
    // the row. EXPECT and not ASSERT lets the remaining rows run.
    EXPECT_EQ(CompareTDCore(TD(a), TD(b), row.options), row.expected) << row.what;
  }
}

// Uses descriptors that are equal but for the name, so whatever bits appear come from the name
// comparison.
TEST_F(CompareTDTest, NamesCountOnlyWithTheOption) {
  const Bytes a = Scalar(0x03).Name("count").Native(), b = Scalar(0x03).Name("total").Native();
  const Bytes plain = Scalar(0x03).Native();
  EXPECT_EQ(CompareTD(TD(a), TD(b)), 0);
  EXPECT_EQ(CompareTDCore(TD(a), TD(b), 0x1), 0x8000);
  // The strict form adds 0x100 to the name bit, 0x8000 | 0x100, so a caller testing for 0x100 sees
  // a mere name difference as a mismatch.
  EXPECT_EQ(CompareTDNamesStrict(TD(a), TD(b)), 0x8100);
  // The result has three values: 2 for two different names, 1 when one side alone has a name, 0
  // when neither has one. Do not treat it as a Boolean.
  EXPECT_EQ(TDNamesDiffer(TD(a), TD(b)), 2);
  EXPECT_EQ(TDNamesDiffer(TD(a), TD(plain)), 1);
  EXPECT_EQ(TDNamesDiffer(TD(plain), TD(plain)), 0);
  // Names inside a cluster count at every level.
  const Bytes ca = Cluster({Scalar(0x03).Name("x")}).Native(), cb = Cluster({Scalar(0x03).Name("y")}).Native();
  // The clusters themselves are unnamed; the bit comes up from the element pair x and y.
  EXPECT_EQ(CompareTDCore(TD(ca), TD(cb), 0x1), 0x8000);
}

// Two wrapping levels are used so that unwrapping a single level would fail, and both argument
// orders are tried because either side may be the wrapped one. The ordinary comparison keeps
// cluster and scalar apart with 0x100.
TEST_F(CompareTDTest, OneElementClustersStandForTheirElementWhenCopying) {
  const Bytes wrapped = Cluster({Cluster({Scalar(0x03)})}).Native(), plain = Scalar(0x03).Native();
  EXPECT_EQ(CompareTDForCopy(TD(wrapped), TD(plain)), 0);
  EXPECT_EQ(CompareTDForCopy(TD(plain), TD(wrapped)), 0);
  EXPECT_EQ(CompareTD(TD(wrapped), TD(plain)), 0x100);
}

// The last argument chooses between two option sets of the table: true gives the 0x110 listed
// there under 0x6000, false the 0x100 listed under 0x4000.
TEST_F(CompareTDTest, LenientAndCoercingFlags) {
  const Bytes dbl = Scalar(0x0A).Native(), variant = Scalar(0x53).Native();
  EXPECT_EQ(CompareTDFlags(TD(dbl), TD(variant), true), 0x110);
  EXPECT_EQ(CompareTDFlags(TD(dbl), TD(variant), false), 0x100);
}

TEST_F(CompareTDTest, NamedVariants) {
  const Bytes a = Cluster({NamedType(1, "t.ctl", Scalar(0x03))}).Native();
  const Bytes b = Cluster({Scalar(0x03)}).Native();
  // The plain comparison notices the wrapper and reports 0x1, the same bit as the table's
  // "NamedType around I32" row; the bit passes up through the cluster unchanged.
  EXPECT_EQ(CompareTD(TD(a), TD(b)), 0x1);
  EXPECT_EQ(CompareTDNames(TD(a), TD(b)), 0);  // wrappers ignored, no names
  EXPECT_EQ(CompareTDMode8(TD(a), TD(b)), 0);
  // The wrapper's inner type is compared with the other side: a name on
  // the wrapper alone is a name difference.
  const Bytes named = Cluster({NamedType(1, "t.ctl", Scalar(0x03)).Name("x")}).Native();
  const Bytes plainNamed = Cluster({Scalar(0x03).Name("x")}).Native();
  EXPECT_EQ(CompareTDNames(TD(named), TD(plainNamed)), 0x8000);
  const Bytes f = Function(0, {0x0101}, {Scalar(0x03)}).Native(), g = Function(0, {0x0001}, {Scalar(0x03)}).Native();
  // The flag words 0x0101 and 0x0001 differ in bit 0x0100 alone. A difference in bit 0x0001 would
  // go unreported under option 0x20, as the table's "function flags outside 0x1100" row shows.
  EXPECT_EQ(CompareTDMode28(TD(f), TD(g)), 0x2000);  // bit 0x0100 is one of those kept
  const Bytes wave = Measure(3, Cluster({Scalar(0x0A), Scalar(0x0A), Array({-1}, Scalar(0x0A)), Scalar(0x53)})).Native();
  const Bytes wave1 = Measure(1, Cluster({Scalar(0x0A), Scalar(0x0A), Array({-1}, Scalar(0x0A)), Scalar(0x53)})).Native();
  // The same pair of flavours, 3 and 1, gives 0x10 in the table without options, so the 0 here
  // shows that the flavour word was left out.
  EXPECT_EQ(CompareTDFlavourBlind(TD(wave), TD(wave1)), 0);
}

TEST_F(CompareTDTest, EnumItems) {
  const Bytes e = Enum(0x16, {"red", "green", "blue"}).Native(), f = Enum(0x16, {"red", "green"}).Native();
  const Bytes g = Enum(0x16, {"red", "grey"}).Native();
  // Names are Pascal strings, a length byte and then the text. The length is written as a
  // three-digit octal escape because a hex escape would swallow the following "b" as another
  // digit. Indexes start at 0, so the third item is 2.
  EXPECT_EQ(TDEnumItemIndex(reinterpret_cast<const uInt8 *>("\004blue"), TD(e)), 2);
  // A missing item gives 0xFFFF, not -1; a caller has to test for that value before using the
  // result as an index.
  EXPECT_EQ(TDEnumItemIndex(reinterpret_cast<const uInt8 *>("\004pink"), TD(e)), 0xFFFF);
  // A shorter list that matches as far as it goes counts as no difference: red and green agree and
  // the extra blue is not held against it. The table's CompareTDCore row for an enum with more
  // items does report that case, with 0x10.
  EXPECT_EQ(TDEnumItemsDiffer(TD(e), TD(f)), 0);
  EXPECT_EQ(TDEnumItemsDiffer(TD(e), TD(g)), 1);
}

}  // namespace
