// Type descriptors of data-space areas, checked against bytes written from
// the descriptor format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/type_heap/type_heap.h"
#include "fixtures/descriptor_builder.h"
#include "tests/objheap/dataspace/data_space_fixture.h"
#include "zr/data_size.h"
#include "zr/vi_data_space.h"

namespace {
using Bytes = std::vector<uInt8>;

// Copies the whole block behind the handle, so a comparison with the result also catches a wrong
// total length. The handle is dereferenced unchecked, hence the null assertions before the calls.
Bytes BytesOf(UHandle h) { return Bytes(*h, *h + DSGetHandleSize(h)); }

// Walks a cluster descriptor in place: the u16 at offset 4 is the element count, the elements
// start after the 6-byte head, and TDPNext steps over each one. The pointers lead into the cluster
// itself, so they hold only while its block stays alive and unmoved.
std::vector<const TypeDesc *> Elements(const TypeDesc *cluster) {
  std::vector<const TypeDesc *> elements;
  const TypeDesc *e = cluster + 6;
  for (int32 i = 0; i < TDGetU16(cluster, 4); ++i, e = TDPNext(e)) elements.push_back(e);
  return elements;
}

// The name is a Pascal string, so the length byte is skipped. A descriptor without a name gives an
// empty string, the same as one with an empty name.
std::string NameOf(const TypeDesc *td) {
  ConstPStr name = TDName(td);
  return name ? std::string(reinterpret_cast<const char *>(name) + 1, name[0]) : "";
}

class DataSpaceTypesTest : public DataSpaceTest {
 protected:
  // The compile state outlives a single test, so the fields that the padding test sets go back to
  // 0 here. The handles are released before the base fixture is torn down.
  void TearDown() override {
    for (UHandle h : made_) DSDisposeHandle(h);
    GCompile()->alignment = 0;
    GCompile()->mode = 0;
    GCompile()->dsSize = 0;
    DataSpaceTest::TearDown();
  }
  // Takes ownership of a handle until TearDown and passes it through, so a Make call can be
  // wrapped in place. Null is not recorded, which leaves the null check to the test.
  UHandle Keep(UHandle h) {
    if (h) made_.push_back(h);
    return h;
  }

 private:
  std::vector<UHandle> made_;
};
}  // namespace

TEST_F(DataSpaceTypesTest, IndexClusterOfZeroAndThree) {
  const Bytes word = {4, 0, 7, 0}, signedWord = {4, 0, 3, 0};
  // Builds the expected bytes: seven fixed elements, then an unsigned and a signed word per
  // counted item. That gives 2 * pairs + 7 elements in 34 + 8 * pairs bytes: 34 bytes for 0 pairs,
  // 58 for 3.
  auto cluster = [&](int pairs) {
    Bytes b = {0, 0, 0x50, 0, uInt8(2 * pairs + 7), 0};
    for (const Bytes &e : {word, word, word, word, signedWord, word, word}) b.insert(b.end(), e.begin(), e.end());
    for (int i = 0; i < pairs; ++i) {
      b.insert(b.end(), word.begin(), word.end());
      b.insert(b.end(), signedWord.begin(), signedWord.end());
    }
    // Only the low size byte is patched, so this helper holds for totals below 256.
    b[0] = uInt8(b.size());
    return b;
  };
  for (int32 count : {0, 3}) {
    UHandle td = Keep(MakeIndexClusterTD(count));
    ASSERT_NE(td, nullptr);
    EXPECT_EQ(BytesOf(td), cluster(count)) << count;
  }
  EXPECT_EQ(TDGetU16(*Keep(MakeIndexClusterTD(0)), 4), 7);
  EXPECT_EQ(TDGetU16(*Keep(MakeIndexClusterTD(3)), 4), 13);
  EXPECT_EQ(MakeIndexClusterTD(-1), nullptr);
  // 34 + 8 * 20000 is 160034, more than the u16 size field can hold.
  EXPECT_EQ(MakeIndexClusterTD(20000), nullptr);  // past 65535 bytes
}

TEST_F(DataSpaceTypesTest, AreaClusterNamesAndFlags) {
  // A value with a default of its own: the copies do not take its flags.
  const Bytes value = tdb::Desc(TypeCode::I32, 0x28).Name("x").Native();
  UHandle area = Keep(MakeDSAreaClusterTD(value.data()));
  ASSERT_NE(area, nullptr);
  const std::vector<const TypeDesc *> e = Elements(*area);
  ASSERT_EQ(e.size(), 6u);
  // The "udf" cluster, written from the format.
  const Bytes udf = tdb::Cluster({tdb::Scalar(TypeCode::I32).Name("flg"), tdb::Scalar(TypeCode::I32).Name("oRt"),
                                  tdb::Scalar(TypeCode::I32).Name("eof")})
                        .Name("udf")
                        .Native();
  EXPECT_EQ(Bytes(e[0], e[0] + TDSize(e[0])), udf);
  struct Expect {
    const char *name;
    uInt8 flags;
  };
  // Elements 1 to 5, after "udf". The value keeps its own 0x28 and gains 0x50, which makes 0x78;
  // the four copies show nothing of the 0x08.
  const Expect expected[] = {{"x", 0x78}, {"dfd", 0x70}, {"txd", 0x50}, {"old", 0x50}, {"ext", 0x50}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(TDCode(e[i + 1]), TypeCode::I32);
    EXPECT_EQ(NameOf(e[i + 1]), expected[i].name);
    EXPECT_EQ(TDFlags(e[i + 1]), expected[i].flags);
  }
  // The three I32s of "udf" take 12 bytes, the value and its four copies 4 bytes each.
  EXPECT_EQ(DataSize(*area), 12 + 5 * 4);
}

TEST_F(DataSpaceTypesTest, AreaCopiesOfClassOnlyRefnumsStayClassOnly) {
  const std::string second = "Second";
  struct Case {
    const char *name;
    Bytes refnum;
    bool copiesClassOnly;
  };
  // Bit 0 of the flags is what the copies are checked for. A refnum with one name sets it in them,
  // while a second name, or a bit 0 that the source itself carries on kinds 8 and 22, does not.
  const Case cases[] = {
      {"20 class only", tdb::RefnumGeneric(20, "Cls", nullptr).Native(), true},
      {"21 class only", tdb::RefnumGeneric(21, "Cls", nullptr).Native(), true},
      {"26 class only", tdb::RefnumGeneric(26, "Cls", nullptr).Native(), true},
      {"28 class only", tdb::RefnumGeneric(28, "Cls", nullptr).Native(), true},
      {"29 class only", tdb::RefnumGeneric(29, "Cls", nullptr).Native(), true},
      {"20 with both names", tdb::RefnumGeneric(20, "Cls", &second).Native(), false},
      {"8 flagged", tdb::RefnumObject(3, tdb::Scalar(TypeCode::Void)).Flags(1).Native(), false},
      {"22 flagged", tdb::Refnum(22).Flags(1).Native(), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    UHandle area = Keep(MakeDSAreaClusterTD(c.refnum.data()));
    ASSERT_NE(area, nullptr);
    const std::vector<const TypeDesc *> e = Elements(*area);
    // Elements 2 to 5 are the copies; 0 is "udf" and 1 the value itself.
    for (int i = 2; i < 6; ++i) EXPECT_EQ((TDFlags(e[i]) & 1) != 0, c.copiesClassOnly) << i;
  }
}

TEST_F(DataSpaceTypesTest, AreaClusterPast65535BytesIsNotBuilt) {
  std::vector<tdb::Desc> many(3500, tdb::Scalar(TypeCode::I32));  // a 14006-byte value type: five copies pass
  // 6 + 3500 * 4 = 14006 bytes is a valid descriptor by itself, but five of them take 70030.
  const Bytes big = tdb::Cluster(many).Native();
  EXPECT_EQ(MakeDSAreaClusterTD(big.data()), nullptr);
}

TEST_F(DataSpaceTypesTest, NormalisingRepairsNamesAndFlagsAndAnswersThePadding) {
  const Bytes i32 = tdb::Scalar(TypeCode::I32).Name("x").Native();
  UHandle area = Keep(MakeDSAreaClusterTD(i32.data()));
  ASSERT_NE(area, nullptr);
  std::vector<const TypeDesc *> e = Elements(*area);
  // Damages an element in place. A three-letter name fills the last 4 bytes, length byte included,
  // so writing three letters after that byte keeps the size and the neighbours' positions. It also
  // clears flag 0x10, turning 0x50 into 0x40.
  auto rename = [](const TypeDesc *td, const char *name) {
    TypeDesc *t = const_cast<TypeDesc *>(td);
    std::memcpy(t + TDSize(t) - 4 + 1, name, 3);
    t[3] &= uInt8(~0x10);
  };
  rename(e[3], "abc");
  rename(e[4], "zzz");
  rename(e[5], "eXt");
  EXPECT_EQ(NormaliseDSAreaCluster(*area), 0);
  // Collected again, so the checks do not rely on pointers taken before the repair.
  e = Elements(*area);
  EXPECT_EQ(NameOf(e[3]), "txd");
  EXPECT_EQ(NameOf(e[4]), "old");
  EXPECT_EQ(NameOf(e[5]), "ext");
  EXPECT_EQ(TDFlags(e[3]), 0x50);
  // Flag 0x10 comes back on "txd" and "ext" but not on "old", where only the name is repaired.
  EXPECT_EQ(TDFlags(e[4]), 0x40);
  EXPECT_EQ(TDFlags(e[5]), 0x50);

  // Padding, with the area placed at the state's data-space size.
  struct Case {
    const char *name;
    uInt8 code;
    int32 alignment;
    int16 mode;
    int32 padding;
  };
  // The padding is the distance from the summed position to the next multiple of 8: 34 to 40 is 6,
  // 26 to 32 is 6, 15 to 16 is 1, 19 to 24 is 5. In mode 4 the sum stops early, after two copies
  // for an even value size and right after the value for an odd one.
  const Case cases[] = {
      {"no alignment", TypeCode::I32, 0, 0, 0},
      {"I32: position after the copies", TypeCode::I32, 8, 0, 6},   // 2 + 12 + 4 + 8 + 8 = 34
      {"I32, mode 4: even value", TypeCode::I32, 8, 4, 6},          // 2 + 12 + 4 + 8 = 26
      {"I8, mode 4: odd value", TypeCode::I8, 8, 4, 1},             // 2 + 12 + 1 = 15
      {"I8: position after the copies", TypeCode::I8, 8, 0, 5},     // 2 + 12 + 1 + 2 + 2 = 19
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes value = tdb::Scalar(c.code).Name("v").Native();
    UHandle td = Keep(MakeDSAreaClusterTD(value.data()));
    GCompile()->alignment = c.alignment;
    GCompile()->mode = c.mode;
    // The leading 2 in the sums above, set anew for each case.
    GCompile()->dsSize = 2;
    EXPECT_EQ(NormaliseDSAreaCluster(*td), c.padding);
  }
  // With alignment 0 even a real area answers 0, so a non-zero one is needed to show that this
  // cluster is not taken for an area.
  GCompile()->alignment = 8;
  const Bytes notAnArea = tdb::Cluster({tdb::Scalar(TypeCode::I32)}).Native();
  EXPECT_EQ(NormaliseDSAreaCluster(const_cast<TypeDesc *>(notAnArea.data())), 0);
}

TEST_F(DataSpaceTypesTest, TripleOfTheCodeWithoutTheUnitBit) {
  struct Case {
    const char *name;
    Bytes type;
    uInt8 code;
  };
  const Case cases[] = {
      {"DBL", tdb::Scalar(TypeCode::DBL).Native(), TypeCode::DBL},
      {"DBL with unit", tdb::Unit(TypeCode::DBLUnit, {{1, 1}}).Native(), TypeCode::DBL},
      {"cluster: its first element", tdb::Cluster({tdb::Scalar(TypeCode::I16), tdb::Scalar(TypeCode::DBL)}).Native(),
       TypeCode::I16},
      {"string keeps its code", tdb::Str().Native(), TypeCode::String},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    UHandle td = Keep(MakeTripleTD(c.type.data()));
    ASSERT_NE(td, nullptr);
    // Each element is a bare 4-byte descriptor, whatever the source type's size, so the total is 6
    // + 3 * 4 = 18.
    EXPECT_EQ(BytesOf(td), (Bytes{18, 0, 0x50, 0, 3, 0, 4, 0, c.code, 0, 4, 0, c.code, 0, 4, 0, c.code, 0}));
  }
}

TEST_F(DataSpaceTypesTest, FixedArraysBeforeTheType) {
  const Bytes i32 = tdb::Scalar(TypeCode::I32).Native();
  UHandle td = Keep(MakeFixedArraysTD(i32.data(), 5));
  ASSERT_NE(td, nullptr);
  // One dimension, stored as 0x80000005: the high bit marks a fixed size and the rest is the 5
  // passed in. The I32 element follows inside the array's 14 bytes.
  const Bytes array = {14, 0, 0x40, 0, 1, 0, 5, 0, 0, 0x80, 4, 0, 3, 0};
  // 6 + 3 * 14 + 4 = 52 bytes, four elements.
  Bytes expected = {52, 0, 0x50, 0, 4, 0};
  for (int i = 0; i < 3; ++i) expected.insert(expected.end(), array.begin(), array.end());
  expected.insert(expected.end(), {4, 0, 3, 0});
  EXPECT_EQ(BytesOf(td), expected);
}

TEST_F(DataSpaceTypesTest, LayoutOfAVIsTypes) {
  // Another test in the same process may already have set up the type heap.
  if (!TheTypeHeap()) {
    ASSERT_EQ(InitTypeManager(), kErrNone);
  }
  VI *vi = MakeVI();
  GivePanel(vi);
  ASSERT_EQ(RegisterVI(vi), kErrNone);
  const Bytes types[] = {tdb::Scalar(TypeCode::I32).Native(), tdb::Scalar(TypeCode::U8).Native(),
                         tdb::Desc(TypeCode::DBL, 0x04).Native(), tdb::Str().Native()};
  for (const Bytes &td : types) {
    Bool32 found = false;
    const int32 offset = FindOrAddTD(td.data(), &found);
    ASSERT_NE(offset, 0);
    TypeID id = 0;
    ASSERT_EQ(RegisterTypeID(vi, offset, &id), kErrNone);
  }
  // Frees the second of the four IDs. The layout must still hold a place for it, so that later
  // types keep their positions.
  ClearTypeID(vi->fpHeap, 2);

  UHandle layout = Keep(MakeDSLayoutTD(vi));
  ASSERT_NE(layout, nullptr);
  // 6 for the head, 10 for the header block, 66 for the index cluster and 26 for the types make
  // 108.
  Bytes expected = {108, 0, 0x50, 0, 3, 0};
  expected.insert(expected.end(), {10, 0, 0x63, 0, 0x50, 0x01, 0, 0, 4, 0});  // the header
  expected.insert(expected.end(), {66, 0, 0x50, 0, 15, 0});                   // the index cluster for 4 IDs
  for (uInt8 code : {7, 7, 7, 7, 3, 7, 7, 7, 3, 7, 3, 7, 3, 7, 3}) expected.insert(expected.end(), {4, 0, code, 0});
  expected.insert(expected.end(), {26, 0, 0x50, 0x10, 4, 0});  // the types: I32, free, outside, string
  // The freed ID and the DBL with flag 0x04 both appear as a 4-byte descriptor of code 0.
  expected.insert(expected.end(), {4, 0, 3, 0, 4, 0, 0, 0, 4, 0, 0, 0, 8, 0, 0x30, 0, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(BytesOf(layout), expected);
  EXPECT_EQ(DisposeInstrTypeRec(vi), kErrNone);
}
