// The descriptor gate: sound descriptors of every form pass in both byte
// orders; malformed ones are refused with 74, without reading past the
// bytes given (the sanitizer build checks that).
#include <functional>
#include <string>
#include <vector>

#include "tests/data/data_fixture.h"

namespace {

using namespace tdb;
using DescriptorValidateTest = DataTest;

// Passed by address because RefnumGeneric takes its second class string as a pointer, with nullptr
// for none. At namespace scope the string outlives every list that SoundDescriptors builds.
const std::string kSecond = "Channel";

// Feeds both the gate test and the conversion test, so an entry added here must pass TDValidate in
// both orders and also survive TDStandardize there and back.
std::vector<Desc> SoundDescriptors() {
  // Several entries are the accepted neighbours of cases refused in HostileDescriptorsAreRefused:
  // Optional with no element or one against two, ExtObject 1 and 3 against 4, Opaque alignment 2
  // against 0 and 3, and Measure(9) around a cluster against one around a number.
  return {
      Scalar(0x00), Scalar(0x0B), Enum(0x17, {"a", "bc", ""}).Name("e"), Unit(0x1B, {{2, -1}, {3, 2}}),
      Scalar(0x21).Name("ok"), Str(FixedBound(8)), Str(16, 0x32), Handle(2), DAQ(-1, 3), FixedBytes(10),
      Opaque(6, 2), Array({-1, 4}, Cluster({Scalar(3), Str()})).Name("arr"), Array({2}, Scalar(5), 0x4F),
      Union({Scalar(3), Scalar(0x0A)}), Optional({}), Optional({Str()}),
      Measure(9, Cluster({Array({-1}, Measure(3, Cluster({Scalar(0x0A)})))})), Wrap(0x61, Scalar(3)),
      Wrap(0x62, Str()), Wrap(0x83, Scalar(3)), ExtObject(1), ExtObject(3), Refnum(3).Name("r"),
      RefnumCarrying(17, Str()).Name("Notifier Refnum"), RefnumString(7, "\x0F"), RefnumString(15, "IVI"),
      RefnumGeneric(20, "Generic Thing", nullptr), RefnumGeneric(21, "QJDAQ", &kSecond),
      RefnumObject(2, Function(0, {0x1100}, {Scalar(3)})), RefnumObject(70, Enum(0x16, {""})),
      RefnumList({Scalar(3), Str()}), Function(3, {0, 0}, {Scalar(3), Str()}).Name("f"),
      NamedType(0, "zrtype.ctl", NamedType(1, "b.ctl", Scalar(0x0A)).Name("in")).Name("out"),
      Scalar(0x71), Scalar(0x81), Scalar(0xF2),
  };
}

TEST_F(DescriptorValidateTest, SoundDescriptorsPassInBothOrders) {
  for (const Desc &d : SoundDescriptors()) {
    const Bytes native = d.Native();
    const Bytes stored = d.Stored();
    int32 size = 0;
    EXPECT_EQ(TDValidate(native.data(), int32(native.size()), false, &size), kErrNone) << testing::PrintToString(native);
    EXPECT_EQ(size, int32(native.size()));
    EXPECT_EQ(TDValidate(stored.data(), int32(stored.size()), true), kErrNone) << testing::PrintToString(stored);
    // More bytes than the descriptor needs are fine; fewer are not.
    Bytes longer = native;
    // The buffer is now longer than its size word says, so the gate has to take the end from the
    // descriptor and not from the length passed in.
    longer.resize(native.size() + 6, 0xEE);
    EXPECT_EQ(TDValidate(longer.data(), int32(longer.size()), false), kErrNone);
    // Two bytes fewer keeps the length even, so the refusal comes from the missing bytes. For a
    // plain 4-byte scalar this leaves not even a full header.
    EXPECT_EQ(TDValidate(native.data(), int32(native.size()) - 2, false), kErrBadData);
  }
}

// Byte-order conversion agrees with the builder's big-endian layout and
// comes back to the machine-order bytes.
TEST_F(DescriptorValidateTest, StandardizeMatchesTheStoredLayout) {
  for (const Desc &d : SoundDescriptors()) {
    Bytes bytes = d.Native();
    // Converts in place and takes no length, so the extent comes from the descriptor itself.
    // Direction 1 goes from machine order to stored order and 0 goes back; calling it twice with
    // the same direction would misread the size word.
    EXPECT_EQ(TDStandardize(bytes.data(), 1), kErrNone);
    EXPECT_EQ(bytes, d.Stored());
    EXPECT_EQ(TDStandardize(bytes.data(), 0), kErrNone);
    EXPECT_EQ(bytes, d.Native());
  }
}

// A top-level cluster whose size passes 0xFFFF saturates its size word;
// the gate and the conversion find its real end from its elements.
TEST_F(DescriptorValidateTest, SaturatedTopLevelCluster) {
  // Each item takes 1 length byte and 250 characters, so one enum is 6 + 150 * 251 = 37656 bytes.
  // That fits an ordinary size word, while two of them come to 75312 and push the enclosing
  // cluster past 0xFFFF.
  std::vector<Desc> elements(2, Enum(0x16, std::vector<std::string>(150, std::string(250, 'x'))));
  // Small elements after the large ones make the walk continue beyond offset 0xFFFF before it
  // reaches the end: 30 strings of 8 bytes bring the total to 75558.
  for (int i = 0; i < 30; ++i) elements.push_back(Str());
  const Desc big = Cluster(std::vector<Desc>(elements));
  Bytes native = big.Native();
  ASSERT_GT(native.size(), 0xFFFFu);
  // TDSize yields just the saturated word here, so it can't serve as a byte length. The real
  // length comes back through the last argument of TDValidate.
  ASSERT_EQ(TDSize(native.data()), 0xFFFF);
  int32 size = 0;
  EXPECT_EQ(TDValidate(native.data(), int32(native.size()), false, &size), kErrNone);
  EXPECT_EQ(size, int32(native.size()));
  EXPECT_EQ(TDStandardize(native.data(), 1), kErrNone);
  EXPECT_EQ(native, big.Stored());
  // Nested inside another cluster the same descriptor is malformed.
  const Bytes nested = Cluster({big}).Native();
  // The outer cluster is saturated too, which is allowed at the top level; it is the 0xFFFF size
  // word of the inner one that has to be refused.
  EXPECT_EQ(TDValidate(nested.data(), int32(nested.size()), false), kErrBadData);
}

// Depth counts the clusters and not the scalar at the centre. Each layer adds 6 bytes (size, type
// word, count) to the 4-byte scalar, so Nest(2) is 16 bytes.
Bytes Nest(int depth) {
  Desc d = Scalar(3);
  for (int i = 0; i < depth; ++i) d = Cluster({d});
  return d.Native();
}

// Overwrites bytes without changing the length, so one field can disagree with an otherwise
// consistent descriptor. The patch must lie wholly inside b, as nothing here checks it.
Bytes Patch(Bytes b, size_t at, std::vector<uint8_t> bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) b[at + i] = bytes[i];
  return b;
}

// The descriptor is built by a function, so its bytes are made only when the loop reaches the
// case; the text labels a failure.
struct HostileCase {
  const char *what;
  std::function<Bytes()> make;
};

TEST_F(DescriptorValidateTest, HostileDescriptorsAreRefused) {
  // Patches use machine order, low byte first: offset 0 is the size word, 2 the code, 3 the flags,
  // 4 the first body word. Setting offset 4 of a one-scalar cluster to {2, 0} claims two elements,
  // but the first ends at byte 10, where the cluster ends. Some cases need more than a local
  // check: the array of arrays hides its inner array in a named type, and two counts of 0x30000000
  // add up to 0x60000000, past the 0x40000000 refused on its own.
  const std::vector<HostileCase> cases = {
      {"shorter than a header", [] { return Bytes{4, 0}; }},
      {"size word below 4", [] { return Patch(Scalar(3).Native(), 0, {2, 0}); }},
      {"odd size word", [] { return Patch(Str().Native(), 0, {7, 0}); }},
      {"size word past the bytes", [] { return Patch(Scalar(3).Native(), 0, {40, 0}); }},
      {"not a type code", [] { return Scalar(0x99).Native(); }},
      {"element count past the end", [] { return Patch(Cluster({Scalar(3)}).Native(), 4, {2, 0}); }},
      {"element larger than its cluster", [] { return Patch(Cluster({Scalar(3), Scalar(3)}).Native(), 6, {8, 0}); }},
      {"zero-size element", [] { return Patch(Cluster({Scalar(3)}).Native(), 6, {0, 0}); }},
      {"enum items past the end", [] { return Patch(Enum(0x16, {"ab"}).Native(), 6, {200}); }},
      {"enum count past the end", [] { return Patch(Enum(0x16, {"ab"}).Native(), 4, {9, 0}); }},
      {"unit terms past the end", [] { return Patch(Unit(0x1A, {{2, 1}}).Native(), 4, {5, 0}); }},
      {"too many dimensions", [] { return Array(std::vector<int32_t>(65, -1), Scalar(3)).Native(); }},
      {"dimension words past the end", [] { return Patch(Array({-1}, Scalar(3)).Native(), 4, {3, 0}); }},
      {"array of arrays", [] { return Array({-1}, NamedType(0, "a.ctl", Array({-1}, Scalar(3)))).Native(); }},
      {"name flag without a name", [] { return Patch(Scalar(0x21).Native(), 3, {0x40}); }},
      {"empty name", [] { return Scalar(0x21).Name("").Native(); }},
      {"name past the end", [] { return Patch(Scalar(0x21).Name("ab").Native(), 4, {9}); }},
      {"bytes after the body", [] { return Patch(Cluster({Scalar(3), Scalar(3)}).Native(), 4, {1, 0}); }},
      {"nested too deep", [] { return Nest(kTDMaxDepth + 1); }},
      {"negative byte count", [] { return FixedBytes(-4).Native(); }},
      {"byte count past the data limit", [] { return FixedBytes(0x40000000).Native(); }},
      {"cluster data past the limit",
       [] { return Cluster({FixedBytes(0x30000000), FixedBytes(0x30000000)}).Native(); }},
      {"opaque alignment 0", [] { return Opaque(4, 0).Native(); }},
      {"opaque alignment 3", [] { return Opaque(4, 3).Native(); }},
      {"external object kind 4", [] { return ExtObject(4).Native(); }},
      {"refnum without its kind", [] { return Scalar(0x70).Native(); }},
      {"object refnum descriptor past the end", [] { return Patch(RefnumObject(3, Scalar(0)).Native(), 8, {12, 0}); }},
      {"VI refnum carrying no function", [] { return RefnumObject(2, Scalar(3)).Native(); }},
      {"element list larger than the refnum", [] { return Patch(RefnumList({Scalar(3)}).Native(), 6, {40, 0}); }},
      {"element list count past its block", [] { return Patch(RefnumList({Scalar(3)}).Native(), 8, {2, 0}); }},
      {"unnamed automation class", [] { return RefnumString(7, "").Native(); }},
      {"second class string missing", [] { return Patch(RefnumGeneric(26, "Thing", nullptr).Native(), 3, {0}); }},
      {"terminals past the end", [] { return Patch(Function(0, {0}, {Scalar(3)}).Native(), 4, {3, 0}); }},
      {"type file name past the end", [] { return Patch(NamedType(0, "a.ctl", Scalar(3)).Native(), 8, {60}); }},
      {"optional with two elements", [] { return Patch(Optional({Scalar(3)}).Native(), 4, {2, 0}); }},
      {"dynamic data around a number", [] { return Measure(9, Scalar(0x0A)).Native(); }},
      {"name on a code nothing names", [] { return Scalar(0x72).Name("x").Native(); }},
      {"saturated size on a string", [] { return Patch(Str().Native(), 0, {0xFF, 0xFF}); }},
  };
  // A loop over an empty table would pass without testing anything. This is a lower bound, so
  // adding cases needs no change here.
  ASSERT_GE(cases.size(), 15u);
  for (const HostileCase &c : cases) {
    const Bytes bytes = c.make();
    EXPECT_EQ(TDValidate(bytes.data(), int32(bytes.size()), false), kErrBadData) << c.what;
  }
  // The length is non-zero, so the null pointer itself must be caught before the header is read.
  EXPECT_EQ(TDValidate(nullptr, 10, false), kErrBadData);
}

// The deepest nesting allowed still passes; the limit is what refuses.
TEST_F(DescriptorValidateTest, NestingUpToTheLimitPasses) {
  // One cluster fewer than the "nested too deep" case. Together they pin the limit from both
  // sides, so a change in how depth is counted fails one of them.
  const Bytes ok = Nest(kTDMaxDepth);
  EXPECT_EQ(TDValidate(ok.data(), int32(ok.size()), false), kErrNone);
}

TEST_F(DescriptorValidateTest, StoredOrderIsReadAsStored) {
  // The same bytes read in the wrong order are refused: the size word 0x0800
  // is far past the end.
  const Bytes stored = Str().Stored();
  EXPECT_EQ(TDValidate(stored.data(), int32(stored.size()), false), kErrBadData);
  // Read big-endian, the size word is 8, which matches the length. Only the order flag differs
  // from the call above, so the flag alone decides the result.
  EXPECT_EQ(TDValidate(stored.data(), int32(stored.size()), true), kErrNone);
}

}  // namespace
