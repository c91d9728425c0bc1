// The binary flattened form of variants: golden bytes written by hand from
// the format {i32 length, stored descriptor, value, attribute list}, round
// trips through the flatten entry points, and malformed forms that must be
// refused without a crash or an allocation the input does not justify.
#include <cstring>
#include <string>
#include <vector>

#include "data/descriptors/td_internal.h"
#include "fixtures/flat_builder.h"
#include "tests/data/data_fixture.h"
#include "tests/data/flatten/flat_round_trip.h"
#include "tests/data/variants/variant_make.h"
#include "zr/data_compare.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/variant_flat.h"

namespace {

using namespace tdb;
using VariantFlatTest = DataTest;

std::vector<uInt8> FlattenVariant(const ZrVariant *v) { return Flatten(VariantTD().data(), &v); }

// Reads one variant form; the reader's result and the variant read.
MgErr ReadVariant(const std::vector<uInt8> &bytes, VariantPtr *out) {
  MemInputBuf source(bytes.data(), int32(bytes.size()));
  ZRDataReader reader(&source, kFlattenVersion, 0, &kBigEndianizer);
  ZrVariant *slot = nullptr;
  const MgErr err = ZrVariantUnflatten(&slot, &reader);
  out->reset(slot);
  return err;
}

TEST_F(VariantFlatTest, NullAndEmptyVariantsAreTwelveBytes) {
  // length 12, the void descriptor {4, 0x00}, no value, attribute count 0.
  const flat::Bytes expected = flat::Builder().I32(12).Raw({0x00, 0x04, 0x00, 0x00}).I32(0).Done();
  EXPECT_EQ(FlattenVariant(nullptr), expected);
  VariantPtr empty(ZrVariantNew());
  EXPECT_EQ(FlattenVariant(empty.get()), expected);
  VariantPtr back;
  ASSERT_EQ(ReadVariant(expected, &back), 0);
  EXPECT_EQ(back, nullptr);  // an empty result leaves the slot cleared
}

TEST_F(VariantFlatTest, ValueAndAttributesGoldenBytes) {
  const int32 five = 5;
  const int16 seven = 7;
  VariantPtr v = MakeVariant(Scalar(0x03), &five);
  AddAttribute(v.get(), "a", Scalar(0x02), &seven);
  // The attribute's value is a variant form of its own.
  const flat::Bytes attribute = flat::Builder().I32(14).Raw({0x00, 0x04, 0x00, 0x02}).U16(7).I32(0).Done();
  const flat::Bytes expected = flat::Builder()
                                   .I32(35)
                                   .Raw({0x00, 0x04, 0x00, 0x03})
                                   .I32(5)
                                   .I32(1)
                                   .Str("a")
                                   .Raw(attribute)
                                   .Done();
  EXPECT_EQ(FlattenVariant(v.get()), expected);
  VariantPtr back;
  ASSERT_EQ(ReadVariant(expected, &back), 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(ZrVariantCompare(back.get(), v.get()), 0);
}

// As an outside client does it: a variant made from an I32 7, flattened
// through the exported entry point. Descriptors are written by hand.
TEST_F(VariantFlatTest, ClientFlattenOfAnI32Variant) {
  static const uInt8 kI32[4] = {0x04, 0x00, 0x03, 0x00};      // in memory
  static const uInt8 kVariant[4] = {0x04, 0x00, 0x53, 0x00};  // in memory
  const TypeDesc *base = kI32;
  const int32 seven = 7;
  ZrVariant *slot = nullptr;
  ASSERT_EQ(DataToZrVariant(&seven, &base, 0, &slot), 0);
  ASSERT_NE(slot, nullptr);
  // length 16, the I32 descriptor {size 4, flags 0, code 3}, the value,
  // attribute count 0.
  const flat::Bytes expected = {0x00, 0x00, 0x00, 0x10, 0x00, 0x04, 0x00, 0x03,
                                0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00};
  ASSERT_EQ(FlatSize(kVariant, &slot), int32(expected.size()));
  std::vector<uInt8> out(expected.size() + 1, 0xEE);
  EXPECT_EQ(FlattenData(out.data(), kVariant, &slot), out.data() + expected.size());
  out.pop_back();
  EXPECT_EQ(out, expected);
  VariantPtr back;
  ASSERT_EQ(ReadVariant(expected, &back), 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(ZrVariantCompare(back.get(), slot), 0);
  ZrVariantDestroy(slot, 1);
}

TEST_F(VariantFlatTest, RoundTripsKeepValuesAndAttributes) {
  TestString text("hello");
  const int32 numbers[] = {1, 2};
  struct Case {
    const char *what;
    VariantPtr v;
  };
  std::vector<Case> cases;
  cases.push_back({"string", MakeVariant(Str(), text.slot())});
  {
    // A variant inside a variant, each with attributes, and an attribute
    // whose value is an empty variant.
    VariantPtr inner = MakeVariant(Scalar(0x03), &numbers[0]);
    AddAttribute(inner.get(), "x", Scalar(0x03), &numbers[1]);
    const ZrVariant *innerSlot = inner.get();
    VariantPtr outer = MakeVariant(Scalar(0x53), &innerSlot);
    const ZrVariant *none = nullptr;
    AddAttribute(outer.get(), "e", Scalar(0x53), &none);
    AddAttribute(outer.get(), "z", Str(), text.slot());
    cases.push_back({"nested", std::move(outer)});
  }
  {
    UHandle array = DSNewHandle(12);
    const int32 count = 2;
    std::memcpy(*array, &count, 4);
    std::memcpy(*array + 4, numbers, 8);
    const Desc cluster = Cluster({Array({-1}, Scalar(0x03)), Scalar(0x21)});
    uInt8 value[5] = {};
    std::memcpy(value, &array, 4);
    value[4] = 1;
    cases.push_back({"cluster", MakeVariant(cluster, value)});
    DSDisposeHandle(array);
  }
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uInt8> bytes = FlattenVariant(c.v.get());
    // Measuring gives the same length, with no sink and with a counting one.
    const ZrVariant *held = c.v.get();
    EXPECT_EQ(FlatSize(VariantTD().data(), &held), int32(bytes.size()));
    CountingOutputBuf counter;
    ZRDataWriter writer(&counter, kFlattenVersion, &kBigEndianizer);
    EXPECT_EQ(ZrVariantFlatten(held, &writer), int32(bytes.size()));
    EXPECT_EQ(counter.Position(), int32(bytes.size()));
    VariantPtr back;
    ASSERT_EQ(ReadVariant(bytes, &back), 0);
    EXPECT_EQ(ZrVariantCompare(back.get(), c.v.get()), 0);
    EXPECT_EQ(FlattenVariant(back.get()), bytes);
  }
}

TEST_F(VariantFlatTest, VariantsInsideOtherValuesUseTheEntryPoints) {
  const int32 value = 9;
  VariantPtr v = MakeVariant(Scalar(0x03), &value);
  const Bytes td = Cluster({Scalar(0x02), Scalar(0x53)}).Native();
  uInt8 data[6] = {0x01, 0x00};
  ZrVariant *held = v.get();
  std::memcpy(data + 2, &held, 4);
  LStrHandle flat = nullptr;
  ASSERT_EQ(FlattenToLStr(&flat, td.data(), data, 0), 0);
  uInt8 back[6] = {};
  EXPECT_EQ(UnflattenFromLStr(flat, td.data(), back, 0), 0);
  ZrVariant *read = nullptr;
  std::memcpy(&read, back + 2, 4);
  EXPECT_EQ(ZrVariantCompare(read, v.get()), 0);
  ZrVariantDestroy(read, 1);
  DSDisposeHandle(reinterpret_cast<UHandle>(flat));
}

// A variant holding a variant, depth times over, around an empty one.
flat::Bytes Nested(int32 depth) {
  flat::Bytes form = flat::Builder().I32(12).Raw({0x00, 0x04, 0x00, 0x00}).I32(0).Done();
  for (int32 i = 0; i < depth; ++i)
    form = flat::Builder().I32(int32(12 + form.size())).Raw({0x00, 0x04, 0x00, 0x53}).Raw(form).I32(0).Done();
  return form;
}

TEST_F(VariantFlatTest, NestingStopsAtTheLimit) {
  VariantPtr v;
  // The limit counts every variant form, the outermost included.
  EXPECT_EQ(ReadVariant(Nested(kVariantMaxDepth - 1), &v), 0);
  EXPECT_EQ(ReadVariant(Nested(kVariantMaxDepth), &v), 74);
  EXPECT_EQ(ReadVariant(Nested(1000), &v), 74);
}

TEST_F(VariantFlatTest, HostileFormsAreRefused) {
  const flat::Bytes voidTD = {0x00, 0x04, 0x00, 0x00};
  const flat::Bytes i32TD = {0x00, 0x04, 0x00, 0x03};
  const flat::Bytes emptyValue = flat::Builder().I32(12).Raw(voidTD).I32(0).Done();
  const Bytes hugeBytes = FixedBytes(0x10000000).Stored();
  const Bytes boundedBig = Array({-1}, Str(0x00F00000)).Stored();
  const Bytes fixedHuge = Array({int32(0xF0000000), int32(0xF0000000), int32(0xF0000000)}, Scalar(0x01)).Stored();
  struct Case {
    const char *what;
    flat::Bytes bytes;
    MgErr err;
  };
  const Case cases[] = {
      {"length of 3", flat::Builder().I32(3).Raw(voidTD).I32(0).Done(), 1},
      {"length past the input", flat::Builder().I32(40).Raw(voidTD).I32(0).Done(), 74},
      {"length short of the form", flat::Builder().I32(12).Raw(i32TD).I32(5).I32(0).Done(), 74},
      {"length past the form", flat::Builder().I32(16).Raw(voidTD).I32(0).I32(0).Done(), 74},
      {"truncated descriptor", flat::Builder().I32(6).U16(4).Done(), 74},
      {"descriptor size below 4", flat::Builder().I32(12).Raw({0x00, 0x02, 0x00, 0x00}).I32(0).Done(), 74},
      {"truncated value", flat::Builder().I32(10).Raw(i32TD).U16(5).Done(), 74},
      {"attribute count past the input", flat::Builder().I32(12).Raw(voidTD).I32(0x7FFFFFFF).Done(), 116},
      {"names out of order",
       flat::Builder().I32(46).Raw(voidTD).I32(2).Str("b").Raw(emptyValue).Str("a").Raw(emptyValue).Done(), 74},
      {"names repeated",
       flat::Builder().I32(46).Raw(voidTD).I32(2).Str("a").Raw(emptyValue).Str("a").Raw(emptyValue).Done(), 74},
      {"value larger than the input", flat::Builder().I32(16).Raw(hugeBytes).I32(0).Done(), 74},
      // Two elements whose bounded strings would take 15 MiB each: more
      // than a small input may make.
      {"bounded elements past the room",
       flat::Builder().I32(4 + int32(boundedBig.size()) + 12 + 4).Raw(boundedBig).I32(2).I32(0).I32(0).I32(0).Done(),
       74},
      // A dimension product that passes every integer width.
      {"fixed dimensions overflowing",
       flat::Builder().I32(4 + int32(fixedHuge.size()) + 12 + 4).Raw(fixedHuge).I32(1).I32(1).I32(1).I32(0).Done(),
       74},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    VariantPtr v;
    EXPECT_EQ(ReadVariant(c.bytes, &v), c.err);
    EXPECT_EQ(v, nullptr);
  }
}

TEST_F(VariantFlatTest, BoundedElementsWithinTheRoomAreRead) {
  // Three bounded strings of capacity 8 in a variable array: 36 bytes of
  // preallocation, well inside the room.
  const Bytes td = Array({-1}, Str(8)).Stored();
  const flat::Bytes value = flat::Builder().I32(3).Str("ab").Str("").Str("12345678").Done();
  const flat::Bytes form = flat::Builder().I32(4 + int32(td.size() + value.size()) + 4).Raw(td).Raw(value).I32(0).Done();
  VariantPtr v;
  ASSERT_EQ(ReadVariant(form, &v), 0);
  EXPECT_EQ(FlattenVariant(v.get()), form);
}

TEST_F(VariantFlatTest, AttributeListReadBackKeepsItsInvariants) {
  // An empty name and an empty value are stored as objects: names and
  // values in the list are never null.
  const flat::Bytes emptyValue = flat::Builder().I32(12).Raw({0x00, 0x04, 0x00, 0x00}).I32(0).Done();
  const flat::Bytes bytes =
      flat::Builder().I32(12 + 16 + 17).Raw({0x00, 0x04, 0x00, 0x00}).I32(2).Str("").Raw(emptyValue)
          .Str("a").Raw(emptyValue).Done();
  VariantPtr v;
  ASSERT_EQ(ReadVariant(bytes, &v), 0);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->AttributeCount(), 2);
  for (int32 i = 0; i < 2; ++i) {
    ZrVariantAttr a;
    std::memcpy(&a, *v->attributes + 4 + 8 * i, sizeof a);
    EXPECT_NE(a.name, nullptr);
    EXPECT_NE(a.value, nullptr);
  }
  EXPECT_TRUE(v->HasAttribute(reinterpret_cast<const uInt8 *>(""), 0));
  EXPECT_TRUE(v->HasAttribute(reinterpret_cast<const uInt8 *>("a"), 1));
}

TEST_F(VariantFlatTest, FlatStringPairGoldenWordsAndRoundTrip) {
  TestString text("xy");
  const int32 seven = 7;
  uint8_t value[8] = {};
  std::memcpy(value, &seven, 4);
  std::memcpy(value + 4, text.slot(), 4);
  VariantPtr v = MakeVariant(Cluster({Scalar(0x03).Name("n"), Str()}), value);
  LStrHandle data = nullptr;
  UHandle words = nullptr;
  ASSERT_EQ(ZrVariantToFlatGData(v.get(), &data, &words), 0);
  // {i32 count, words}: the unnamed cluster {I32, String} stored big-endian
  // with every 16-bit word's bytes exchanged.
  const flat::Bytes expected = {9, 0, 0, 0,                     // count of words
                                0x12, 0x00, 0x50, 0x00, 0x02, 0x00,  // size 18, cluster 0x0050, 2 elements
                                0x04, 0x00, 0x03, 0x00,              // I32 0x0003
                                0x08, 0x00, 0x30, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};  // String 0x0030, bound -1
  EXPECT_EQ(flat::Bytes(*words, *words + DSGetHandleSize(words)), expected);
  EXPECT_EQ(flat::Bytes(LStrBuf(*data), LStrBuf(*data) + LStrLen(*data)),
            flat::Builder().I32(7).Str("xy").Done());
  ZrVariant *back = nullptr;
  ASSERT_EQ(ZrVariantFromFlatString(data, words, &back), 0);
  ASSERT_NE(back, nullptr);
  const int32 *number = reinterpret_cast<const int32 *>(back->data);
  EXPECT_EQ(*number, 7);
  EXPECT_EQ(CompareData(v->type, v->data, back->data), 0);
  ZrVariantDestroy(back, 1);

  // A void type empties the slot's variant and clears the slot.
  ZrVariant *slot = nullptr;
  ASSERT_EQ(ZrVariantCopy(v.get(), &slot), 0);
  UHandle voidWords = DSNewHandle(8);
  const uint8_t voidHalfSwapped[8] = {2, 0, 0, 0, 0x04, 0x00, 0x00, 0x00};
  std::memcpy(*voidWords, voidHalfSwapped, 8);
  EXPECT_EQ(ZrVariantFromFlatString(nullptr, voidWords, &slot), 0);
  EXPECT_EQ(slot, nullptr);
  DSDisposeHandle(voidWords);
  DSDisposeHandle(words);
  DSDisposeHandle(reinterpret_cast<UHandle>(data));
}

TEST_F(VariantFlatTest, FlatStringPairRefusesBadTypeWords) {
  struct Case {
    const char *what;
    flat::Bytes words;
  };
  const Case cases[] = {
      {"size word not twice the count", {3, 0, 0, 0, 0x04, 0x00, 0x03, 0x00, 0, 0}},
      {"count past the handle", {40, 0, 0, 0, 0x50, 0x00, 0x03, 0x00}},
      {"too short", {1, 0, 0, 0, 0x02, 0x00}},
      {"not a descriptor", {4, 0, 0, 0, 0x08, 0x00, 0x50, 0x00, 0x09, 0x00, 0x00, 0x00}},
  };
  const int32 seven = 7;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    UHandle words = DSNewHandle(c.words.size());
    std::memcpy(*words, c.words.data(), c.words.size());
    VariantPtr kept = MakeVariant(Scalar(0x03), &seven);
    ZrVariant *slot = kept.release();
    EXPECT_EQ(ZrVariantFromFlatString(nullptr, words, &slot), 1);
    kept.reset(slot);
    DSDisposeHandle(words);
  }
  ZrVariant *slot = nullptr;
  EXPECT_EQ(ZrVariantFromFlatString(nullptr, nullptr, &slot), 1);

  // Data too short for its type: the slot's variant is emptied and the
  // slot cleared.
  UHandle words = DSNewHandle(8);
  const uint8_t i32HalfSwapped[8] = {2, 0, 0, 0, 0x04, 0x00, 0x03, 0x00};
  std::memcpy(*words, i32HalfSwapped, 8);
  LStrHandle shortData = nullptr;
  ASSERT_EQ(LStrFromPtr(&shortData, 2, "\x01\x02"), 0);
  slot = MakeVariant(Scalar(0x03), &seven).release();
  EXPECT_NE(ZrVariantFromFlatString(shortData, words, &slot), 0);
  EXPECT_EQ(slot, nullptr);
  DSDisposeHandle(reinterpret_cast<UHandle>(shortData));
  DSDisposeHandle(words);
}

}  // namespace
