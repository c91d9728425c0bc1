// Type mutation between the descriptor layouts of engine versions: the
// version rules one by one against descriptors written by hand in both
// layouts, measuring and applying agreeing (applied into a buffer that
// ends exactly where the measured growth says, with a guard page after
// it), the handle entry point, the version predicates, and damaged
// descriptors that must be refused without reading or writing past them.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/data/data_fixture.h"
#include "tests/support/guarded_buffer.h"
#include "zr/memory.h"
#include "zr/type_mutation.h"

namespace {

using namespace tdb;
using TypeMutationTest = DataTest;

// What one pass gave.
struct Pass {
  MgErr err = 0;
  // The outputs start at -1, not 0, so a pass that returns without writing them fails the checks
  // for cleared outputs in DamagedDescriptorsAreRefused instead of matching by chance.
  int32 changed = -1, change = -1, largest = -1;
  Bytes bytes;  // applying: the descriptor afterwards
};

// Runs the core on a copy with the apply argument 0. The two checks after the call also run when
// the core returns an error, so every measurement in these tests, good or damaged, proves that
// neither the bytes nor the end pointer moved.
Pass Measure(const Bytes &td, bool reverse, uInt32 version, bool topLevel = true) {
  Bytes copy = td;
  UPtr end = copy.data() + copy.size();
  Pass p;
  p.err = TypeMutationCore(copy.data(), &end, reverse, 0, topLevel, version, &p.changed, &p.change, &p.largest);
  EXPECT_EQ(copy, td) << "measuring wrote";
  EXPECT_EQ(end, copy.data() + copy.size()) << "measuring moved the end";
  return p;
}

// Applies in a buffer of exactly the descriptor's size plus the room asked
// for, followed by a guard page.
Pass Apply(const Bytes &td, bool reverse, uInt32 version, int32 room, bool topLevel = true) {
  // The room has to come from an earlier Measure: the buffer stops at the descriptor's size plus
  // that number. If the walk needs even one byte more than was measured, it writes into the guard
  // page and the test stops there.
  GuardedBuffer buffer(td, td.size() + size_t(room));
  // The end passed in is the end of the descriptor, not of the buffer. The spare room lies behind
  // it, and the core moves this pointer as the descriptor grows or shrinks.
  UPtr end = buffer.data() + td.size();
  Pass p;
  p.err = TypeMutationCore(buffer.data(), &end, reverse, 1, topLevel, version, &p.changed, &p.change, &p.largest);
  // The mutated length is known only from the moved end pointer, so the bytes are taken up to it.
  // After a failed pass they hold whatever the walk left, and the tests that expect an error do
  // not look at them.
  p.bytes.assign(buffer.data(), end);
  return p;
}

// One mutation and its expected result. With reverse set, from is in the current layout and to is
// in the layout of version; otherwise from is in the layout of version and to is in the current
// one.
struct Row {
  const char *what;
  Desc from;
  bool reverse;
  uInt32 version;
  Desc to;
};

// Each rule, forward and reverse, with the descriptor it must give.
std::vector<Row> Rows() {
  // Four bytes only: size word, code and flags. The current form made by Str() has a 4-byte bound
  // behind them, so every conversion between the two changes the size by 4.
  const Desc oldString = Desc(0x30);  // before the bound word
  // The two layouts of the same kind 15 refnum. The current one puts the class name first and then
  // a word with the offset of the library name: 6 bytes of size, code and kind, 4 bytes for "Cls"
  // with its length byte, and 2 for the word itself give 12. Changing the length of the class name
  // means changing that 12 as well.
  const Desc typeLibraryFirst = Refnum(15).PStr("Library", true).PStr("Cls", true);
  const Desc classFirst = Refnum(15).PStr("Cls", true).U16(12).PStr("Library", true);
  return {
      {"Boolean to the 16-bit code", Scalar(0x21), true, 0x04502003, Scalar(0x20)},
      {"16-bit Boolean to the byte code", Scalar(0x20), false, 0x04502003, Scalar(0x21)},
      {"string loses its bound", Str(), true, 0x04502004, oldString},
      {"string gains a variable bound", oldString, false, 0x04502004, Str()},
      {"path keeps its bound from 0x04502005", Str(12, 0x32), true, 0x04502005, Str(12, 0x32)},
      {"sub-string becomes a string", Str(-1, 0x3F), true, 0x06001FFF, Str(-1, 0x30)},
      {"DAQ channel loses its kind", DAQ(-1, 3), true, 0x06006011, Desc(0x37).I32(-1)},
      {"DAQ channel gains kind 1", Desc(0x37).I32(-1), false, 0x06006011, DAQ(-1, 1)},
      {"DAQ kind stored in machine order", Desc(0x37).I32(-1).U16(0x0B00), false, 0x07006053, DAQ(-1, 0x0B)},
      {"DAQ kind already right", DAQ(-1, 2), false, 0x07006053, DAQ(-1, 2)},
      {"DAQ kind from 0x07006054 as it is", Desc(0x37).I32(-1).U16(0x0B00), false, 0x07006054,
       Desc(0x37).I32(-1).U16(0x0B00)},
      {"sub-array becomes an array", Array({-1}, Scalar(3), 0x4F), true, 0x06001FFF, Array({-1}, Scalar(3))},
      {"dimensions become variable", Array({5, -1}, Scalar(3)), true, 0x04502007, Array({-1, -1}, Scalar(3))},
      {"dimensions become fixed", Array({5}, Scalar(3)), false, 0x04502007,
       Array({int32_t(0x80000005u)}, Scalar(3))},
      {"array element mutated", Array({-1}, Str()), true, 0x04502003, Array({-1}, oldString)},
      {"opaque block loses its alignment", Opaque(6, 2), true, 0x06002056, FixedBytes(6)},
      {"opaque block kept from 0x06002057", Opaque(6, 2), true, 0x06002057, Opaque(6, 2)},
      {"variant becomes external object 1", Scalar(0x53).Name("v"), true, 0x06002054, ExtObject(1).Name("v")},
      {"external object 1 becomes a variant", ExtObject(1), false, 0x06002054, Scalar(0x53)},
      {"union elements mutated", Union({Scalar(0x53), Str()}), true, 0x04502003,
       Union({ExtObject(1), oldString})},
      {"nothing to do just below the current version", Wrap(0x61, Str()), false, 0x07158000, Wrap(0x61, Str())},
      {"in-place wrapper of an old string", Wrap(0x62, oldString), false, 0x04502004, Wrap(0x62, Str())},
      {"kind 22 names QJDAQ", Refnum(22).PStr("ACQRA", true), false, 0x06502041, Refnum(22).PStr("QJDAQ", true)},
      {"kind 22 from 0x06502042 as it is", Refnum(22).PStr("ACQRA", true), false, 0x06502042,
       Refnum(22).PStr("ACQRA", true)},
      {"kind 6 becomes 14", RefnumString(6, "Instr"), false, 0x06001FFF, RefnumString(14, "Instr")},
      {"IVI COM refnum to the older layout", Desc(classFirst).Name("io"), true, 0x06102024,
       Desc(typeLibraryFirst).Name("io")},
      {"IVI COM refnum to the current layout", typeLibraryFirst, false, 0x06102024, classFirst},
      {"kind 10 becomes 15 with the current layout", Refnum(10).PStr("Library", true).PStr("Cls", true), false,
       0x06001FFF, classFirst},
      {"carried descriptor mutated", RefnumCarrying(1, Str()), true, 0x04502003, RefnumCarrying(1, oldString)},
      {"object type 66 becomes the plain refnum, named", RefnumObject(66, Scalar(3)).Name("ref"), true,
       0x07004043, Refnum(0).Name("ref")},
      {"object type 66 kept from 0x07004044", RefnumObject(66, Scalar(3)), true, 0x07004044,
       RefnumObject(66, Scalar(3))},
      {"object type 45 becomes 41", RefnumObject(45, Scalar(0)), false, 0x07004043, RefnumObject(41, Scalar(0))},
      {"VI refnum's function type mutated", RefnumObject(2, Function(0, {0x6120}, {Str()})), true, 0x04502003,
       RefnumObject(2, Function(0, {0x0100}, {oldString}))},
      {"panel object refnum's type mutated", RefnumObject(20, Scalar(0x53)), true, 0x06002054,
       RefnumObject(20, ExtObject(1))},
      {"function type sheds the bytes after its terminals",
       Desc(0xF0).U16(1).U16(0).U16(0x1100).Child(Scalar(3)).Raw({1, 2, 3, 4}).Name("f"), false, 0x06102006,
       Function(0, {0x1100}, {Scalar(3)}).Name("f")},
      {"named type unwrapped, its name moving in", NamedType(7, "a.ctl", Scalar(3)).Name("nm"), true, 0x06102000,
       Scalar(3).Name("nm")},
      {"named type unwrapped, the inner name kept", NamedType(7, "a.ctl", Scalar(3).Name("in")).Name("out"), true,
       0x06102000, Scalar(3).Name("in")},
      {"named type's flags 0x20 taken", NamedType(0, "b.ctl", Scalar(3).Flags(0x08)).Flags(0x20), true, 0x06102000,
       Scalar(3).Flags(0x28)},
      {"nested named types unwrapped", NamedType(0, "a", NamedType(1, "bc", Str())).Name("out"), true, 0x04502003,
       Desc(0x30).Name("out")},
      {"unwrapped object refnum keeps the given name", NamedType(0, "x.ctl", RefnumObject(70, Scalar(3))).Name("w"),
       true, 0x06001FFF, Refnum(0).Name("w")},
      {"named type kept from 0x06102001", NamedType(0, "a.ctl", Scalar(3)), true, 0x06102001,
       NamedType(0, "a.ctl", Scalar(3))},
      {"cluster of mixed rules", Cluster({Str(), Scalar(0x53), Opaque(2, 2), Scalar(0x21)}), true, 0x04502003,
       Cluster({oldString, ExtObject(1), FixedBytes(2), Scalar(0x20)})},
  };
}

// Measures each row first and then applies it with exactly the measured room. The asserts on the
// error codes stop the test at the first row that fails, since the numbers of a failed pass would
// be useless as a buffer size.
TEST_F(TypeMutationTest, EachRuleGivesItsLayoutAndMeasuringAgreesWithApplying) {
  for (const Row &row : Rows()) {
    SCOPED_TRACE(row.what);
    const Bytes from = row.from.Native(), to = row.to.Native();
    const Pass measured = Measure(from, row.reverse, row.version);
    ASSERT_EQ(measured.err, kErrNone);
    EXPECT_EQ(measured.change, int32(to.size()) - int32(from.size()));
    // The largest growth can exceed the net change when a later element shrinks again, and it
    // cannot be below 0 even when the whole descriptor gets smaller. Hence a lower bound here
    // rather than an exact number.
    EXPECT_GE(measured.largest, std::max(0, measured.change));
    // Forward from a version below 0x06002069 the core reports a change even if the bytes come out
    // equal. Otherwise changed follows the bytes: "DAQ kind already right" starts from 0x07006053,
    // which is later, and comes out equal, so 0 is expected.
    EXPECT_EQ(measured.changed, from != to || (!row.reverse && row.version < 0x06002069) ? 1 : 0);
    const Pass applied = Apply(from, row.reverse, row.version, measured.largest);
    ASSERT_EQ(applied.err, kErrNone);
    EXPECT_EQ(applied.bytes, to);
    EXPECT_EQ(applied.change, measured.change);
    EXPECT_EQ(applied.largest, measured.largest);
    EXPECT_EQ(applied.changed, measured.changed);
  }
}

// A few of the forms above in bytes, written out by hand.
TEST_F(TypeMutationTest, GoldenBytes) {
  // String, bound -1, forward from 0x04502004: {08 00, 30 00, FF FF FF FF}.
  EXPECT_EQ(Apply({0x04, 0x00, 0x30, 0x00}, false, 0x04502004, 4).bytes,
            (Bytes{0x08, 0x00, 0x30, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
  // Variant named "v" back to 0x06002054: {08 00, 84 40, 01 00, 01 'v'}.
  EXPECT_EQ(Apply({0x06, 0x00, 0x53, 0x40, 0x01, 'v'}, true, 0x06002054, 2).bytes,
            (Bytes{0x08, 0x00, 0x84, 0x40, 0x01, 0x00, 0x01, 'v'}));
  // IVI COM refnum {kind 15, "C", "L"} to the current layout: the class
  // first, then the offset word 8 + 2 of the library name.
  EXPECT_EQ(Apply({0x0A, 0x00, 0x70, 0x00, 0x0F, 0x00, 0x01, 'L', 0x01, 'C'}, false, 0x06102024, 2).bytes,
            (Bytes{0x0C, 0x00, 0x70, 0x00, 0x0F, 0x00, 0x01, 'C', 0x0A, 0x00, 0x01, 'L'}));
}

// Reuses only the from side of the rows. Version 0 stands for the mutation version, which must
// still be the current one here; a test that sets it has to reset it before it ends, or this one
// starts to mutate.
TEST_F(TypeMutationTest, CurrentVersionChangesNothing) {
  for (const Row &row : Rows()) {
    const Bytes from = row.from.Native();
    for (uInt32 version : {kCurrentTDVersion, 0u}) {
      // No room at all is given, so any growth would run straight into the guard page.
      const Pass p = Apply(from, row.reverse, version, 0);
      EXPECT_EQ(p.err, kErrNone) << row.what;
      EXPECT_EQ(p.bytes, from) << row.what;
      EXPECT_EQ(p.changed, 0);
      EXPECT_EQ(p.change, 0);
      EXPECT_EQ(p.largest, 0);
    }
  }
}

// Pins both sides of the boundary. A descriptor from 0x04502004 has no bound word and grows from 4
// to 8 bytes; one from 0x04502005 already has it, and a second bound must not be added.
TEST_F(TypeMutationTest, StringOfVersion4502004GrowsAndOf4502005DoesNot) {
  const Pass grown = Measure(Desc(0x30).Native(), false, 0x04502004);
  EXPECT_EQ(grown.change, 4);
  const Bytes current = Str().Native();
  const Pass same = Apply(current, false, 0x04502005, 0);
  EXPECT_EQ(same.err, kErrNone);
  EXPECT_EQ(same.bytes, current);
  EXPECT_EQ(same.change, 0);
  EXPECT_EQ(same.changed, 1);  // the pad-byte rule still applies
}

// The growth of nested elements has to reach the size word of the cluster around them. The 6-byte
// head and two 4-byte strings make 14 bytes, and two bound words bring that to 22, which TDSize
// must then read from the outer descriptor.
TEST_F(TypeMutationTest, ClusterOfTwoOldStringsGrowsByEight) {
  const Bytes from = Cluster({Desc(0x30), Desc(0x30)}).Native();
  const Pass m = Measure(from, false, 0x04502004);
  EXPECT_EQ(m.change, 8);
  EXPECT_EQ(m.largest, 8);
  const Pass a = Apply(from, false, 0x04502004, m.largest);
  EXPECT_EQ(TDSize(a.bytes.data()), int32(from.size()) + 8);
  EXPECT_EQ(a.bytes, Cluster({Str(), Str()}).Native());
}

// The growth of a cluster is the largest running sum, not the net change.
TEST_F(TypeMutationTest, LargestGrowthIsTheLargestRunningSum) {
  // Reverse to 0x06002054: the variant grows 2, the opaque block shrinks 2.
  const Bytes from = Cluster({Scalar(0x53), Opaque(4, 2)}).Native();
  // The elements are mutated in order, so the sum goes 0, 2, 0. The cluster has 20 bytes before
  // and after but 22 in between; a caller that reserved only the net change of 0 would have no
  // room for the grown variant.
  const Pass m = Measure(from, true, 0x06002054);
  EXPECT_EQ(m.change, 0);
  EXPECT_EQ(m.largest, 2);
  const Pass a = Apply(from, true, 0x06002054, m.largest);
  EXPECT_EQ(a.err, kErrNone);
  EXPECT_EQ(a.bytes, Cluster({ExtObject(1), FixedBytes(4)}).Native());
}

// n old strings, each with a name of 253 bytes (258 bytes in all), in a
// function type (a top-level non-cluster) or in a cluster; forward from
// 0x04502004 each grows by 4.
Bytes ManyOldStrings(uInt8 code, int32 n) {
  const Bytes element = Desc(0x30).Name(std::string(253, 'n')).Native();
  // A cluster has 6 bytes before its elements: size, code, flags and count. A function type has 2
  // more bytes and then one word for each terminal, so its head grows with n and the elements
  // start at 8 + 2 * n.
  const int32 head = code == 0xF0 ? 8 + 2 * n : 6;
  Bytes td(size_t(head), 0);
  for (int32 i = 0; i < n; ++i) td.insert(td.end(), element.begin(), element.end());
  // The size word has 16 bits, so n must keep the built descriptor below 0xFFFF, which is read as
  // a saturated size. The callers stay under it with 64764 and 65008 bytes and pass it only
  // through the mutation.
  TDPutU16(td.data(), 0, uInt16(td.size()));
  td[2] = code;
  TDPutU16(td.data(), 4, uInt16(n));
  return td;
}

TEST_F(TypeMutationTest, OnlyATopLevelClusterSaturatesItsSize) {
  // 251 is the smallest count that gets past the size word after the growth: 250 strings would end
  // at 64506 + 1000 = 65506 bytes, which still fits, while 251 end at 64764 + 1004 = 65768.
  const Bytes cluster = ManyOldStrings(0x50, 251);  // 64764 bytes, 65768 after
  UHandle h = nullptr;
  ASSERT_EQ(AZNewHandleFromPtr(cluster.data(), &h, int32(cluster.size())), 0);
  int32 changed = 0;
  ASSERT_EQ(MutateTDHandle(h, 0, 1, 0x04502004, &changed), kErrNone);
  EXPECT_EQ(changed, 1);
  // Once the size word is saturated, only the handle knows the real length. Code that handles such
  // a cluster must take the size from the handle, as TDSize gives no more than 0xFFFF.
  EXPECT_EQ(AZGetHandleSize(h), 65768);
  EXPECT_EQ(TDSize(*h), 0xFFFF);
  // Saturated, it mutates again (back) from its real size.
  ASSERT_EQ(MutateTDHandle(h, 1, 1, 0x04502004, &changed), kErrNone);
  EXPECT_EQ(AZGetHandleSize(h), int32(cluster.size()));
  EXPECT_EQ(Bytes(*h, *h + cluster.size()), cluster);
  AZDisposeHandle(h);

  // Nested, or a top-level function type, it cannot say its size.
  EXPECT_EQ(Measure(cluster, false, 0x04502004, false).err, kErrArg);
  const Bytes function = ManyOldStrings(0xF0, 250);  // 65008 bytes, 66008 after
  const Pass p = Measure(function, false, 0x04502004);
  EXPECT_EQ(p.err, kErrArg);
  EXPECT_EQ(p.change, 0);
  EXPECT_EQ(p.changed, 0);
  // The room of 1000 bytes is the full growth of 250 strings by 4, so the refusal comes from the
  // size that cannot be stored and not from a lack of space.
  EXPECT_EQ(Apply(function, false, 0x04502004, 1000).err, kErrArg);
}

// The old string grows by 4 and the Boolean only changes its code in place, so the handle goes
// from 18 to 22 bytes. The elements behind the string must have moved by 4 for the comparison to
// hold.
TEST_F(TypeMutationTest, HandleGrowsForTheWalkAndEndsAtTheFinalSize) {
  const Bytes from = Cluster({Desc(0x30), Scalar(0x03), Scalar(0x20)}).Native();
  UHandle h = nullptr;
  ASSERT_EQ(AZNewHandleFromPtr(from.data(), &h, int32(from.size())), 0);
  int32 changed = 0;
  ASSERT_EQ(MutateTDHandle(h, 0, 1, 0x04502003, &changed), kErrNone);
  const Bytes to = Cluster({Str(), Scalar(0x03), Scalar(0x21)}).Native();
  EXPECT_EQ(changed, 1);
  // An assert, because the next line reads to.size() bytes from the handle and would run past a
  // shorter one.
  ASSERT_EQ(AZGetHandleSize(h), int32(to.size()));
  EXPECT_EQ(Bytes(*h, *h + to.size()), to);
  AZDisposeHandle(h);
}

// A handle longer than its descriptor is cut to the descriptor, reported.
TEST_F(TypeMutationTest, HandleLongerThanItsDescriptorIsCut) {
  Bytes from = Scalar(0x21).Native();
  // The descriptor says 4 bytes and the other 6 are filler. The recognisable 0xAB would show up in
  // the final comparison if any of it were kept.
  from.resize(10, 0xAB);
  UHandle h = nullptr;
  ASSERT_EQ(AZNewHandleFromPtr(from.data(), &h, int32(from.size())), 0);
  // The call still succeeds: the extra bytes cause a message, not an error, and the mutation from
  // 0x21 to 0x20 is done as usual. The null last argument shows that a caller may leave out the
  // changed flag.
  const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(MutateTDHandle(h, 1, 1, 0x04502003, nullptr), 0); });
  EXPECT_NE(out.find("Type Map Size on Disk is inconsistent"), std::string::npos);
  EXPECT_EQ(Bytes(*h, *h + AZGetHandleSize(h)), Scalar(0x20).Native());
  AZDisposeHandle(h);
}

// Going back before 0x06002057, a 0x63 block after another cluster element
// carries its offset in the cluster's data.
TEST_F(TypeMutationTest, OpaqueBlocksAfterOtherElementsCarryTheirOffset) {
  // The first block is at offset 0 and keeps its size 3. The last one comes out with 3 + 4 = 7,
  // its offset, in place of its own size 5. This goes through MutateTDHandle; in the row "cluster
  // of mixed rules", which calls the core directly, a block after other elements keeps its size 2.
  const Bytes from = Cluster({Opaque(3, 1), Scalar(0x03), Opaque(5, 4)}).Native();
  UHandle h = nullptr;
  ASSERT_EQ(AZNewHandleFromPtr(from.data(), &h, int32(from.size())), 0);
  ASSERT_EQ(MutateTDHandle(h, 1, 1, 0x06002056, nullptr), kErrNone);
  // Values are packed on this target: 3 bytes, the I32 at 3, the block at 7.
  EXPECT_EQ(Bytes(*h, *h + AZGetHandleSize(h)), Cluster({FixedBytes(3), Scalar(0x03), FixedBytes(7)}).Native());
  AZDisposeHandle(h);
}

// TypeMutationSizeChange returns the growth itself, not an error code, so the 8 here is two bound
// words of 4 bytes. At the current version both the growth and the changed flag must be 0.
TEST_F(TypeMutationTest, SizeChangeAlone) {
  const Bytes td = Cluster({Desc(0x30), Desc(0x30)}).Native();
  int32 changed = 0;
  EXPECT_EQ(TypeMutationSizeChange(td.data(), 0, 0x04502004, &changed), 8);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(TypeMutationSizeChange(td.data(), 0, kCurrentTDVersion, &changed), 0);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(IsTDCodeF0(Function(0, {}, {}).Native().data()), 1);
  EXPECT_EQ(IsTDCodeF0(td.data()), 0);
}

// The versions that need data mutation do not form one range: the answer drops to 0 at 0x05106016,
// returns to 1 at 0x06002001 and drops again at 0x06002022. The table has a row on each side of
// these edges, so a shifted comparison fails by name of its version.
TEST_F(TypeMutationTest, VersionBoundaries) {
  const struct {
    uInt32 version;
    int32 needs;
  } rows[] = {{0, 1},          {0x05106015, 1}, {0x05106016, 0}, {0x06002000, 0}, {0x06002001, 1},
              {0x06002021, 1}, {0x06002022, 0}, {0x07004033, 0}, {kCurrentTDVersion, 0}};
  for (const auto &r : rows) EXPECT_EQ(VersionNeedsDataMutation(r.version), r.needs) << std::hex << r.version;

  EXPECT_EQ(ResetMutationVersion(), kCurrentTDVersion);
  // The setter returns the version it replaces, while ResetMutationVersion returns the one now in
  // force; that is why both calls give the current version here.
  EXPECT_EQ(SetMutationVersion(0x04502004), kCurrentTDVersion);
  EXPECT_EQ(GetMutationVersion(), 0x04502004u);
  // Version 0 and the simple entry point use the mutation version.
  const Bytes old = Desc(0x30).Native();
  EXPECT_EQ(Measure(old, false, 0).change, 4);
  UHandle h = nullptr;
  ASSERT_EQ(AZNewHandleFromPtr(old.data(), &h, int32(old.size())), 0);
  EXPECT_EQ(MutateTDHandleSimple(h, 0, 1), kErrNone);
  EXPECT_EQ(AZGetHandleSize(h), 8);
  AZDisposeHandle(h);
  // The mutation version outlives the test, so it has to be put back. Tests that pass version 0,
  // such as CurrentVersionChangesNothing, depend on it.
  EXPECT_EQ(ResetMutationVersion(), kCurrentTDVersion);
  EXPECT_EQ(GetMutationVersion(), kCurrentTDVersion);
}

// Damaged descriptors: each gives its error, measuring and applying, with
// every output cleared and nothing read or written past the bytes given.
TEST_F(TypeMutationTest, DamagedDescriptorsAreRefused) {
  // Builds 70 clusters of one element around a number. Each adds 6 bytes, 424 in all, so every
  // size word is correct and only the depth can be the reason for the refusal.
  Bytes deep = Scalar(3).Native();
  for (int i = 0; i < 70; ++i) {
    Bytes outer = {0, 0, 0x50, 0, 1, 0};
    outer.insert(outer.end(), deep.begin(), deep.end());
    TDPutU16(outer.data(), 0, uInt16(outer.size()));
    deep = outer;
  }
  // The byte rows start with the size word, low byte first, then the code and the flags, where
  // 0x40 says that a name follows. In "nested size odd" a 10-byte cluster holds one element whose
  // size word is 5. Most damage gives 116, but some refnum rows expect kErrArg, so the exact code
  // is part of each row.
  const struct {
    const char *what;
    Bytes td;
    bool reverse;
    uInt32 version;
    MgErr err;
  } rows[] = {
      {"nested size 0", {0x0A, 0, 0x50, 0, 1, 0, 0, 0, 0x30, 0}, false, 0x04502004, 116},
      {"nested size odd", {0x0A, 0, 0x50, 0, 1, 0, 5, 0, 0x30, 0}, false, 0x04502004, 116},
      {"nested size past its parent", {0x0A, 0, 0x50, 0, 1, 0, 8, 0, 0x30, 0}, false, 0x04502004, 116},
      {"count past the cluster", {0x0A, 0, 0x50, 0, 9, 0, 4, 0, 0x30, 0}, false, 0x04502004, 116},
      {"size below 4", {0x02, 0, 0x30, 0}, false, 0x04502004, 116},
      {"odd top-level size", {0x05, 0, 0x30, 0, 0}, false, 0x04502004, 116},
      {"saturated non-cluster", {0xFF, 0xFF, 0x30, 0, 0, 0}, false, 0x04502004, 116},
      {"saturated cluster with a name", {0xFF, 0xFF, 0x50, 0x40, 0, 0, 1, 'a'}, false, 0x04502004, 116},
      {"array of too many dimensions", {0x0A, 0, 0x40, 0, 0xE8, 0x03, 4, 0, 3, 0}, true, 0x04502003, 116},
      {"array without its element", {0x0A, 0, 0x40, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF}, true, 0x04502003, 116},
      {"nesting too deep", deep, false, 0x04502004, 116},
      {"external object of kind 9", {0x06, 0, 0x84, 0, 9, 0}, false, 0x06002054, 116},
      {"string too short for its bound", {0x06, 0, 0x30, 0, 0, 0}, true, 0x04502003, 116},
      {"opaque block without its alignment", {0x08, 0, 0x63, 0, 1, 0, 0, 0}, true, 0x06002056, 116},
      {"refnum kind above 31", {0x06, 0, 0x70, 0, 40, 0}, false, 0x04502004, kErrArg},
      {"IVI COM refnum with a wrong offset word", Refnum(15).PStr("Cls", true).U16(9).PStr("L", true).Native(), true,
       0x06102024, kErrArg},
      {"IVI COM refnum whose class is cut", {0x0A, 0, 0x70, 0, 15, 0, 1, 'L', 9, 'C'}, false, 0x06102024, kErrArg},
      {"object refnum without its descriptor", {0x0A, 0, 0x70, 0, 8, 0, 66, 0, 0, 0}, true, 0x07004043, 116},
      {"object refnum whose name runs past", {0x0E, 0, 0x70, 0x40, 8, 0, 66, 0, 4, 0, 3, 0, 9, 'n'}, true,
       0x07004043, 116},
      {"named type whose file name runs past", {0x0C, 0, 0xF1, 0, 0, 0, 0, 0, 0x20, 'a', 0, 0}, true, 0x06102000,
       116},
      {"named type whose name runs past", {0x10, 0, 0xF1, 0x40, 0, 0, 0, 0, 1, 'a', 4, 0, 3, 0, 40, 'n'}, true,
       0x06102000, 116},
      // The inner descriptor ends 2 bytes before the wrapper does.
      {"named type with room after its inner descriptor", {0x10, 0, 0xF1, 0, 0, 0, 0, 0, 1, 'a', 4, 0, 3, 0, 0, 0},
       true, 0x06102000, 116},
      {"named type with room between its inner descriptor and its name",
       {0x12, 0, 0xF1, 0x40, 0, 0, 0, 0, 1, 'a', 4, 0, 3, 0, 0, 0, 1, 'n'}, true, 0x06102000, 116},
      // Found by the mutation fuzzer: the outer name given to an inner
      // named type with room after its own inner descriptor.
      {"named type given a name, with room in it",
       NamedType(0, "a", Desc(0xF1).I32(0).PStr("", true).Child(Scalar(3)).Raw({0, 0})).Name("out").Native(), true,
       0x04502003, 116},
      {"function type with terminals past it", {0x0A, 0, 0xF0, 0, 9, 0, 0, 0, 0, 0}, false, 0x06102006, 116},
      {"function type without its extra bytes", Function(0, {0}, {Scalar(3)}).Native(), false, 0x06102006, 116},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    const Pass m = Measure(row.td, row.reverse, row.version);
    EXPECT_EQ(m.err, row.err);
    EXPECT_EQ(m.changed, 0);
    EXPECT_EQ(m.change, 0);
    EXPECT_EQ(m.largest, 0);
    // Whatever the walk writes before it meets the damage has 8 bytes of room, enough for two
    // bound words. After a failed apply only the error and the cleared flag are compared; the
    // state of the bytes is not pinned.
    const Pass a = Apply(row.td, row.reverse, row.version, 8);
    EXPECT_EQ(a.err, m.err);
    EXPECT_EQ(a.changed, 0);
  }
}

TEST_F(TypeMutationTest, BadArguments) {
  Bytes td = Scalar(3).Native();
  // The end equals the start, so the descriptor has no bytes at all. The 5 in changed shows that
  // the flag is cleared even on this early refusal, and the null pointers that the other outputs
  // are optional.
  UPtr end = td.data();
  int32 changed = 5;
  const std::string out = CaptureDebugOutput([&] {
    EXPECT_EQ(TypeMutationCore(td.data(), &end, 0, 0, 1, 0x04502004, &changed, nullptr, nullptr), kErrArg);
  });
  EXPECT_NE(out.find("Insane type descriptor in TypeMutationCore"), std::string::npos);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(TypeMutationCore(nullptr, &end, 0, 0, 1, 0x04502004, nullptr, nullptr, nullptr), kErrArg);
  EXPECT_EQ(MutateTDHandle(nullptr, 0, 1, 0x04502004, nullptr), kErrArg);
  int32 change = 7;
  // The end is put back to the true end of the descriptor first, so that MutateIVICOMRefNum
  // refuses it for its code and not for the empty range used above.
  end = td.data() + td.size();
  EXPECT_EQ(MutateIVICOMRefNum(td.data(), &end, 0, &change), kErrArg);  // not a refnum
  EXPECT_EQ(change, 0);
}

}  // namespace
