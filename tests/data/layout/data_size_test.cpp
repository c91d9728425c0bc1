// In-place sizes, bit sizes, alignment under several targets, element
// counts and the layout predicates.
#include <string>
#include <vector>

#include "tests/data/data_fixture.h"
#include "zr/codegen_target.h"
#include "zr/data_size.h"

namespace {

using namespace tdb;
using DataSizeTest = DataTest;

// Each test builds a type with the fixture's descriptor helpers, turns it into bytes with Native()
// and passes those bytes through TD() to the layout functions, mostly from tables of answers
// worked out by hand. The plain tests expect a target whose maximum alignment is 1, so members lie
// back to back. AlignmentTest changes that shared target and puts it back after each test, which
// keeps the tests independent of their order. Where a diagnostic matters, the call runs inside
// CaptureDebugOutput and the captured text is checked as well.
Desc Stamp() { return Measure(6, Cluster({Scalar(3), Scalar(3), Scalar(3), Scalar(3)})); }

struct SizeCase {
  const char *what;
  Desc desc;
  // A bits value of 0 means the bit size is not compared, so rows such as the variable string pin
  // down the byte size alone.
  int32 bytes, bits;
};

TEST_F(DataSizeTest, SizesOfEveryCode) {
  // Bit sizes are not simply eight times the byte sizes. Boolean, U8, I16 takes 1+1+2 = 4 bytes
  // but 1+8+16 = 25 bits, and EXT takes 10 bytes but 128 bits. The fixed 3x4 array of I16 is a
  // 4-byte handle in place, while its bits count the elements: 12 * 16 = 192. A union takes the
  // size of its largest member, here EXT.
  const std::vector<SizeCase> cases = {
      {"void", Scalar(0x00), 0, 0},       {"I8", Scalar(0x01), 1, 8},        {"I16", Scalar(0x02), 2, 16},
      {"I32", Scalar(0x03), 4, 32},       {"I64", Scalar(0x04), 8, 64},      {"U8", Scalar(0x05), 1, 8},
      {"U16", Scalar(0x06), 2, 16},       {"U32", Scalar(0x07), 4, 32},      {"U64", Scalar(0x08), 8, 64},
      {"SGL", Scalar(0x09), 4, 32},       {"DBL", Scalar(0x0A), 8, 64},      {"EXT", Scalar(0x0B), 10, 128},
      {"CSG", Scalar(0x0C), 8, 64},       {"CDB", Scalar(0x0D), 16, 128},    {"CXT", Scalar(0x0E), 20, 256},
      {"EB", Enum(0x15, {"a"}), 1, 8},    {"EW", Enum(0x16, {"a"}), 2, 16},  {"EL", Enum(0x17, {"a"}), 4, 32},
      {"SGL unit", Unit(0x19, {{3, 1}}), 4, 32},   {"DBL unit", Unit(0x1A, {{3, 1}}), 8, 64},
      {"EXT unit", Unit(0x1B, {}), 10, 128},       {"CSG unit", Unit(0x1C, {}), 8, 64},
      {"CDB unit", Unit(0x1D, {}), 16, 128},       {"CXT unit", Unit(0x1E, {}), 20, 256},
      {"bool16", Scalar(0x20), 2, 16},    {"Boolean", Scalar(0x21), 1, 1},   {"String", Str(), 4, 0},
      {"handle", Handle(0), 4, 0},        {"Path", Str(-1, 0x32), 4, 32},    {"string 0x33", Str(-1, 0x33), 4, 0},
      {"C string", Scalar(0x34), 4, 32},  {"Pascal string", Scalar(0x35), 4, 32},
      {"DAQ channel", DAQ(-1, 0), 4, 0},  {"substring", Str(-1, 0x3F), 12, 96},
      {"variable array", Array({-1}, Scalar(2)), 4, 0},
      {"fixed array 3x4 I16", Array({FixedBound(3), FixedBound(4)}, Scalar(2)), 4, 192},
      {"pointer array", Array({-1}, Scalar(2), 0x41), 4, 32},
      {"2-D sub-array", Array({-1, -1}, Scalar(2), 0x4F), 20, 0},
      {"cluster I8 DBL U16", Cluster({Scalar(1), Scalar(0x0A), Scalar(6)}), 11, 88},
      {"cluster Boolean U8 I16", Cluster({Scalar(0x21), Scalar(5), Scalar(2)}), 4, 25},
      {"empty cluster", Cluster({}), 0, 0},
      {"union", Union({Scalar(1), Scalar(0x0B), Scalar(3)}), 10, 128},
      {"empty union", Union({}), 0, 0},
      {"variant", Scalar(0x53), 4, 32},
      {"named timestamp", NamedType(0, "t.ctl", Stamp()), 16, 128},
      {"fixed bytes", FixedBytes(13), 13, 104},
      {"in-place wrapper", Wrap(0x61, Scalar(0x0B)), 10, 128},
      {"empty wrapper", Wrap(0x62, Scalar(0x0B)), 0, 0},
      {"opaque", Opaque(6, 2), 6, 48},
      {"optional", Optional({Scalar(0x0A)}), 8, 64},
      {"empty optional", Optional({}), 0, 0},
      {"refnum", Refnum(3), 4, 32},
      {"refnum 0x71", Scalar(0x71), 4, 0},
      {"pointer 0x80", Scalar(0x80), 4, 32},
      {"pointer wrapper", Wrap(0x83, Scalar(0x0B)), 4, 32},
      {"automation object", ExtObject(1), 4, 32},
  };
  for (const SizeCase &c : cases) {
    const Bytes b = c.desc.Native();
    std::string out = CaptureDebugOutput([&] {
      EXPECT_EQ(DataSize(TD(b)), c.bytes) << c.what;
      if (c.bits) {
        EXPECT_EQ(TDBitSize(TD(b)), c.bits) << c.what;
      }
    });
    // Sizing an ordinary type must print nothing. Code 0x71 is exempt, and its output is not
    // checked either way.
    if (std::string(c.what) != "refnum 0x71") {
      EXPECT_EQ(out, "") << c.what;
    }
  }
}

// A type without a usable size still yields a fixed fallback, 4 bytes and 32 bits or zero for
// ExtObject(2), along with a message. Callers therefore get a number back and not a failure.
TEST_F(DataSizeTest, TypesWithoutASizeWarn) {
  struct Case {
    Desc desc;
    int32 bytes, bits;
    const char *text;
  } cases[] = {
      {Function(0, {}, {}), 4, 32, "what's caller doing?"},
      {Scalar(0xF2), 4, 32, "what's caller doing?"},
      {ExtObject(2), 0, 0, "external object"},
      {Scalar(0x93), 4, 32, "unknown type 0x93"},
  };
  for (const Case &c : cases) {
    const Bytes b = c.desc.Native();
    std::string out = CaptureDebugOutput([&] { EXPECT_EQ(DataSize(TD(b)), c.bytes); });
    EXPECT_NE(out.find(c.text), std::string::npos) << out;
    // The second capture starts afresh, so the bit-size call must print a message of its own. Its
    // wording is left open; the expected text is matched for DataSize alone.
    out = CaptureDebugOutput([&] { EXPECT_EQ(TDBitSize(TD(b)), c.bits); });
    EXPECT_NE(out, "");
  }
}

// Descriptors from outside may describe more bits than an i32 holds: the
// bit size saturates instead of overflowing.
TEST_F(DataSizeTest, HugeBitSizesSaturate) {
  // 0x3FFFFFFF bytes are 0x1FFFFFFF8 bits, well past the largest int32.
  const Bytes bytes = FixedBytes(0x3FFFFFFF).Native();
  EXPECT_EQ(TDBitSize(TD(bytes)), 0x7FFFFFFF);
  // 2^14 * 2^14 = 2^28 elements is a count that still fits, but at 256 bits each the total is 2^36
  // bits.
  const Bytes array = Array({FixedBound(1 << 14), FixedBound(1 << 14)}, Scalar(0x0E)).Native();
  // The descriptor has to pass validation first, which shows that saturation is reached by an
  // accepted descriptor and not just by a malformed one.
  ASSERT_EQ(TDValidate(array.data(), int32(array.size()), false), kErrNone);
  EXPECT_EQ(TDBitSize(TD(array)), 0x7FFFFFFF);
  // The members come to 2^32 and 2^32 - 8 bits, so each is already too large before they are
  // added. Their byte sizes still sum to 0x3FFFFFFF, which fits, so DataSize returns the exact
  // value.
  const Bytes cluster = Cluster({FixedBytes(0x20000000), FixedBytes(0x1FFFFFFF)}).Native();
  EXPECT_EQ(TDBitSize(TD(cluster)), 0x7FFFFFFF);
  EXPECT_EQ(DataSize(TD(cluster)), 0x3FFFFFFF);
}

TEST_F(DataSizeTest, PackedTargetLeavesEveryOffsetAlone) {
  // The expectations below hold only for a maximum alignment of 1, so the test stops here if the
  // target is a different one.
  ASSERT_EQ(CurrentCodeGenTarget()->maxAlign, 1);
  for (const Desc &d : {Scalar(0x0A), Scalar(0x0B), Str(), Cluster({Scalar(1), Scalar(0x0A)}), ExtObject(1),
                        Opaque(3, 8), Scalar(0x21)}) {
    const Bytes b = d.Native();
    for (int32 offset : {0, 1, 3, 7, 13}) EXPECT_EQ(AlignDatum(TD(b), offset), offset);
  }
}

// The alignment rules for targets with a larger maximum.
class AlignmentTest : public DataSizeTest {
 protected:
  // The whole target is copied by value because CurrentCodeGenTarget() points at state shared with
  // the other tests. TearDown runs even after a fatal assertion, so a failing case cannot leak its
  // alignment into them.
  void SetUp() override { saved_ = *CurrentCodeGenTarget(); }
  void TearDown() override { *CurrentCodeGenTarget() = saved_; }
  // Sets two fields of the shared target. They stay in force until the next call, so a loop must
  // call this before each measurement.
  void Target(int16 maxAlign, int32 mode) {
    CurrentCodeGenTarget()->maxAlign = maxAlign;
    CurrentCodeGenTarget()->clusterAlignMode = mode;
  }
  CodeGenTarget saved_;
};

TEST_F(AlignmentTest, NaturalAlignmentCappedByTheTarget) {
  struct Case {
    const char *what;
    Desc desc;
    // Both columns are the offset rounded up to the type's alignment, with the target's maximum as
    // a cap: DBL from 1 goes to 8 under a maximum of 8, and to 4 under 4. EXT goes to 2 under
    // both, and Boolean and fixed bytes do not move. The at8 values are read through AlignDatum
    // and the at4 values through TDAlignOffset.
    int32 offset, at8, at4;
  } cases[] = {
      {"I32", Scalar(3), 1, 4, 4},          {"DBL", Scalar(0x0A), 1, 8, 4},   {"EXT", Scalar(0x0B), 1, 2, 2},
      {"CDB", Scalar(0x0D), 3, 8, 4},       {"CXT", Scalar(0x0E), 3, 4, 4},   {"CSG", Scalar(0x0C), 5, 8, 8},
      {"EW", Enum(0x16, {"a"}), 1, 2, 2},   {"DBL unit", Unit(0x1A, {}), 1, 8, 4},
      {"Boolean", Scalar(0x21), 3, 3, 3},   {"bool16", Scalar(0x20), 3, 4, 4}, {"string", Str(), 1, 4, 4},
      {"opaque aligned 2", Opaque(4, 2), 3, 4, 4},  {"in-place DBL", Wrap(0x61, Scalar(0x0A)), 1, 8, 4},
      {"automation object", ExtObject(1), 1, 8, 4}, {"fixed bytes", FixedBytes(8), 5, 5, 5},
      {"named measurement", NamedType(0, "m", Measure(6, Scalar(0x0A))), 1, 8, 4},
  };
  for (const Case &c : cases) {
    const Bytes b = c.desc.Native();
    Target(8, 0);
    EXPECT_EQ(AlignDatum(TD(b), c.offset), c.at8) << c.what;
    Target(4, 0);
    EXPECT_EQ(TDAlignOffset(TD(b), c.offset), c.at4) << c.what;
  }
}

TEST_F(AlignmentTest, ClusterLayoutByTargetAndMode) {
  struct Case {
    const char *what;
    int16 maxAlign;
    int32 mode;
    Desc desc;
    // Rounding 1 up to a multiple of n gives n, so alignedFrom1 is the cluster's own alignment.
    // The size includes tail padding: with a maximum of 8, I8 sits at 0, DBL at 8 and U16 at 16,
    // ending at 18 and padded to 24. With a maximum of 4, DBL moves to 4, the end is 14 and the
    // size 16. Mode 1 raises a cluster to the target maximum. Mode 2 gives 8-byte alignment to the
    // cluster that starts with DBL, but not to the one with DBL second, nor to an optional.
    int32 size, alignedFrom1;
  } cases[] = {
      {"I8 DBL U16 at 8", 8, 0, Cluster({Scalar(1), Scalar(0x0A), Scalar(6)}), 24, 8},
      {"I8 DBL U16 at 4", 4, 0, Cluster({Scalar(1), Scalar(0x0A), Scalar(6)}), 16, 4},
      {"U8 I16 at 8", 8, 0, Cluster({Scalar(5), Scalar(2)}), 4, 2},
      {"DBL I16 at 2", 2, 0, Cluster({Scalar(0x0A), Scalar(2)}), 10, 2},
      {"DBL I16 at 2, 8-byte rule", 2, 2, Cluster({Scalar(0x0A), Scalar(2)}), 16, 8},
      {"I16 DBL at 2, 8-byte rule", 2, 2, Cluster({Scalar(2), Scalar(0x0A)}), 10, 2},
      {"U8 U8 at 8, clusters at maximum", 8, 1, Cluster({Scalar(5), Scalar(5)}), 8, 8},
      {"optional DBL I16 at 2, no 8-byte rule", 2, 2, Optional({Scalar(0x0A)}), 8, 2},
  };
  for (const Case &c : cases) {
    Target(c.maxAlign, c.mode);
    const Bytes b = c.desc.Native();
    EXPECT_EQ(DataSize(TD(b)), c.size) << c.what;
    EXPECT_EQ(AlignDatum(TD(b), 1), c.alignedFrom1) << c.what;
  }
}

TEST_F(DataSizeTest, ElementCounts) {
  struct Case {
    std::vector<int32_t> sizes;
    // A zero anywhere gives 0, even beside a negative size and in either order; otherwise a
    // negative size gives -1. Too large a product also gives -1, and the limit is below the int32
    // range: 2^27 * 2 = 2^28 is accepted, while 2^28 * 2 = 2^29 is refused. No dimensions count as
    // one element.
    int32 count;
  } cases[] = {
      {{}, 1},           {{7}, 7},        {{0, -5}, 0},          {{-5, 3}, -1},      {{65536, 65536}, -1},
      {{3, 4, 5}, 60},   {{-5, 0}, 0},    {{1 << 28, 2}, -1},    {{1 << 27, 2}, 1 << 28},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(ArrayNumElts(int32(c.sizes.size()), c.sizes.data()), c.count) << testing::PrintToString(c.sizes);
    std::vector<int32_t> pairs;
    // The 99 stands in the stride slot of each pair. If strides were multiplied in, the counts
    // would no longer match.
    for (int32_t s : c.sizes) pairs.insert(pairs.end(), {s, 99});
    EXPECT_EQ(SubArrayNumElts(int32(c.sizes.size()), pairs.data()), c.count);
  }
  // A negative dimension count behaves like zero dimensions, and the null sizes pointer is not
  // read.
  EXPECT_EQ(ArrayNumElts(-1, nullptr), 1);
}

TEST_F(DataSizeTest, PackedBooleanWordsAndBitLengths) {
  // The last dimension is rounded up to 16-bit words before multiplying: {3, 17} needs 2 words per
  // row, so 6, where 51 bits packed without a break would take 4. For e, 2^20 rows of 2^16 words
  // make 2^36, which is reported as -1.
  const int32 a[] = {3, 17}, b[] = {16}, c[] = {0, 5}, d[] = {2, -1}, e[] = {1 << 20, 1 << 20};
  EXPECT_EQ(PackedBoolWordCount(2, a), 6);
  EXPECT_EQ(PackedBoolWordCount(1, b), 1);
  EXPECT_EQ(PackedBoolWordCount(2, c), 0);
  EXPECT_EQ(PackedBoolWordCount(2, d), -1);
  EXPECT_EQ(PackedBoolWordCount(2, e), -1);
  EXPECT_EQ(BitLength(0), 0);
  EXPECT_EQ(BitLength(1), 1);
  // Negative values count the sign bit of their shortest two's complement form, so -8 is 1000,
  // four bits. Positive values count no sign bit, hence 31 for the largest int32.
  EXPECT_EQ(BitLength(-8), 4);
  EXPECT_EQ(BitLength(0x7FFFFFFF), 31);
  EXPECT_EQ(BitLength(INT32_MIN), 32);
}

TEST_F(DataSizeTest, CountsFromDimensionWords) {
  struct Case {
    std::vector<int32_t> dims;
    // fixedCount sets the top bit when all bounds are fixed and keeps the count below it, so 2 * 3
    // gives 0x80000006. One variable bound leaves the plain product and makes allFixed 0. At 2^15
    // * 2^14 the count part of fixedCount drops to 0 while allFixed still reports 2^29; at 2^30
    // allFixed becomes -1.
    int32 fixedCount, allFixed;
  } cases[] = {
      {{FixedBound(2), FixedBound(3)}, int32(0x80000006), 6},
      {{2, FixedBound(3)}, 6, 0},
      {{-1, 3}, -1, 0},
      {{FixedBound(0), FixedBound(3)}, 0, 0},
      {{}, int32(0x80000001), 1},
      {{FixedBound(1 << 15), FixedBound(1 << 14)}, int32(0x80000000), 1 << 29},
      {{FixedBound(1 << 15), FixedBound(1 << 15)}, int32(0x80000000), -1},
  };
  for (const Case &c : cases) {
    const Bytes b = Array(c.dims, Scalar(3)).Native();
    EXPECT_EQ(TDArrayFixedCount(TD(b)), c.fixedCount) << testing::PrintToString(c.dims);
    EXPECT_EQ(TDArrayAllFixedCount(TD(b)), c.allFixed) << testing::PrintToString(c.dims);
  }
  const Bytes notArray = Cluster({}).Native();
  // Only the presence of a message is checked for a descriptor that is not an array; the returned
  // value is ignored.
  std::string out = CaptureDebugOutput([&] { TDArrayFixedCount(TD(notArray)); });
  EXPECT_NE(out, "");
}

struct LayoutCase {
  const char *what;
  Desc desc;
  // The handle columns hold 2 for strings, paths and plain handles, and 1 for arrays and for
  // clusters that contain a handle. The two columns differ just for refnum kinds 14 and 26. Fixed
  // and constrained are separate questions: a path of fixed length is fixed but not constrained,
  // and a bounded string is the reverse.
  int32 handles, handlesForCopy, defined, fixed, constrained, boolean;
};

TEST_F(DataSizeTest, LayoutPredicates) {
  // RefnumGeneric takes this string by address, so it needs a named object.
  const std::string second = "b";
  const std::vector<LayoutCase> cases = {
      {"void", Scalar(0), 0, 0, 0, 1, 0, 0},
      {"I32", Scalar(3), 0, 0, 1, 1, 0, 0},
      {"Boolean", Scalar(0x21), 0, 0, 1, 1, 0, 1},
      {"bool16", Scalar(0x20), 0, 0, 1, 1, 0, 0},
      {"variable string", Str(), 2, 2, 1, 0, 0, 0},
      {"bounded string", Str(8), 2, 2, 1, 0, 1, 0},
      {"fixed string", Str(FixedBound(8)), 2, 2, 1, 1, 1, 0},
      {"fixed path", Str(FixedBound(8), 0x32), 2, 2, 1, 1, 0, 0},
      {"handle", Handle(0), 2, 2, 1, 0, 0, 0},
      {"DAQ channel", DAQ(4, 1), 2, 2, 1, 0, 1, 0},
      {"variable array", Array({-1}, Scalar(3)), 1, 1, 1, 0, 0, 0},
      {"bounded array", Array({5}, Scalar(3)), 1, 1, 1, 0, 1, 0},
      {"fixed array of Boolean", Array({FixedBound(5)}, Scalar(0x21)), 1, 1, 1, 1, 1, 1},
      {"array of void", Array({-1}, Scalar(0)), 1, 1, 0, 0, 0, 0},
      {"empty cluster", Cluster({}), 0, 0, 0, 1, 0, 0},
      {"cluster with string", Cluster({Scalar(3), Str()}), 1, 1, 1, 0, 0, 0},
      {"cluster with void", Cluster({Scalar(3), Scalar(0)}), 0, 0, 0, 1, 0, 0},
      {"union", Union({Scalar(3), Scalar(0x21)}), 0, 0, 1, 1, 0, 1},
      {"optional string", Optional({Str(2)}), 1, 1, 1, 0, 1, 0},
      {"empty optional", Optional({}), 0, 0, 0, 1, 0, 0},
      {"variant", Scalar(0x53), 1, 1, 1, 0, 0, 0},
      {"measurement of array", Measure(3, Array({-1}, Scalar(0x0A))), 1, 1, 1, 0, 0, 0},
      {"named bounded string", NamedType(0, "s", Str(3)), 2, 2, 1, 0, 1, 0},
      {"refnum kind 3", Refnum(3), 0, 0, 1, 1, 0, 0},
      {"refnum kind 14", RefnumString(14, "x"), 2, 0, 1, 0, 0, 0},
      {"refnum kind 26", RefnumGeneric(26, "a", &second), 0, 2, 1, 0, 0, 0},
      {"refnum kind 40", Refnum(40), 0, 0, 0, 1, 0, 0},
      {"refnum of void", RefnumCarrying(1, Scalar(0)), 0, 0, 0, 1, 0, 0},
      {"refnum of Boolean", RefnumCarrying(1, Scalar(0x21)), 0, 0, 1, 1, 0, 1},
      {"automation object", ExtObject(1), 1, 1, 1, 1, 0, 0},
      {"function of I32", Function(0, {0}, {Scalar(0x21)}), 0, 0, 1, 1, 0, 1},
      {"in-place Boolean", Wrap(0x61, Scalar(0x21)), 0, 0, 1, 1, 0, 1},
  };
  for (const LayoutCase &c : cases) {
    const Bytes b = c.desc.Native();
    // The captured output is dropped on purpose, since this test compares answers and not
    // diagnostics.
    CaptureDebugOutput([&] {
      EXPECT_EQ(TDHasHandles(TD(b), 0), c.handles) << c.what;
      EXPECT_EQ(TDHasHandlesForCopy(TD(b)), c.handlesForCopy) << c.what;
      EXPECT_EQ(DefinedType(TD(b)), c.defined) << c.what;
      EXPECT_EQ(TDIsFixedSize(TD(b)), c.fixed) << c.what;
      EXPECT_EQ(TDHasConstrainedParts(TD(b)), c.constrained) << c.what;
      EXPECT_EQ(TDHasBoolean(TD(b)), c.boolean) << c.what;
    });
  }
}

TEST_F(DataSizeTest, ClearingSizeConstraints) {
  // Nested bounds are covered too: the array's fixed dimension and the DAQ channel inside it both
  // become -1. The path keeps its 7 in the cleared form, because a path length does not count as a
  // size constraint.
  const Desc constrained = Cluster({Str(5), Array({FixedBound(3), -1}, DAQ(FixedBound(2), 0)),
                                    Optional({Str(-1, 0x3F)}), Str(7, 0x32)});
  const Desc cleared = Cluster({Str(), Array({-1, -1}, DAQ(-1, 0)), Optional({Str(-1, 0x3F)}), Str(7, 0x32)});
  Bytes b = constrained.Native();
  // With false the call only reports that constraints exist, and the comparison after it proves
  // that the bytes were left alone. With true it edits the descriptor in place, which is why b is
  // not const.
  EXPECT_EQ(TDClearSizeConstraints(b.data(), false), 1);
  EXPECT_EQ(b, constrained.Native());
  EXPECT_EQ(TDClearSizeConstraints(b.data(), true), 1);
  EXPECT_EQ(b, cleared.Native());
  // A second clearing pass returns 0 although the path still carries its 7.
  EXPECT_EQ(TDClearSizeConstraints(b.data(), true), 0);
}

}  // namespace
