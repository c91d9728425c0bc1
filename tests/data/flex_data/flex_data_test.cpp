// VI flex data: golden buffers written by hand from the format (machine
// order, 16-bit codes, length-prefixed attribute records, padding rules),
// round trips through the writer and the reader, and malformed buffers
// that must be refused without a crash.
#include <cstring>
#include <string>
#include <vector>

#include "data/type_heap/type_heap.h"
#include "tests/data/data_fixture.h"
#include "tests/data/variants/variant_make.h"
#include "zr/memory.h"
#include "zr/numeric.h"
#include "zr/path.h"
#include "zr/variant_flat.h"

namespace {

using namespace tdb;
using FlexDataTest = DataTest;
using Buffer = std::vector<uint8_t>;

// Little-endian flex bytes.
class Flex {
 public:
  Flex &U8(uint8_t v) { return Raw({v}); }
  // Low byte first, so a code such as 0x0801 lies in the buffer as 01 08.
  Flex &U16(uint16_t v) { return Raw({uint8_t(v), uint8_t(v >> 8)}); }
  Flex &I32(int32_t v) { return Raw({uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(uint32_t(v) >> 24)}); }
  // A braced list picks this overload and a Buffer the next one, so callers can mix literal bytes
  // with pieces built earlier.
  Flex &Raw(std::initializer_list<uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes);
    return *this;
  }
  Flex &Raw(const Buffer &bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // {i32 count, bytes, a zero byte after an odd count}.
  Flex &Text(const std::string &s) {
    // The count leaves out the pad byte: "abc" gives 3, the three letters and a zero, eight bytes
    // in all, while "ab" gives 2 and its letters, six bytes.
    I32(int32_t(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    if (s.size() & 1) U8(0);
    return *this;
  }
  // An attribute record {0x4002, L, 0x4003, N, 0x0900 name, value}.
  Flex &Attribute(const std::string &name, const Buffer &value) {
    // The name value is built first because both lengths below depend on its padded size. For the
    // name "b" it takes 2 + 4 + 2 = 8 bytes.
    const Buffer nameValue = Flex().U16(0x0900).Text(name).Done();
    // L counts its own four bytes, the 0x4003 code, the N field, the name value and the value, but
    // not the 0x4002 code. With the name "b" and an I16 value of 4 bytes it is 4 + 2 + 4 + 8 + 4 =
    // 22.
    U16(0x4002).I32(int32_t(4 + 2 + 4 + nameValue.size() + value.size()));
    // N counts itself and the padded name value, so it is 12 for the name "b".
    U16(0x4003).I32(int32_t(4 + nameValue.size()));
    // The value is appended as it comes, without padding, so the caller must pass one that already
    // has its pad byte.
    return Raw(nameValue).Raw(value);
  }
  // This refers to the bytes inside the object. A chain on a temporary Flex must copy them in the
  // same statement, as the callers do by storing the result in a Buffer.
  const Buffer &Done() const { return bytes_; }
  // The whole buffer: {i32 total counting itself, the bytes}.
  Buffer Framed() const { return Flex().I32(int32_t(4 + bytes_.size())).Raw(bytes_).Done(); }

 private:
  Buffer bytes_;
};

// Flattens a variant and checks the error against the expected one. If no string comes back the
// result is empty, so a caller expecting a failure can also check that nothing was produced.
Buffer FlexOf(const ZrVariant *v, MgErr expected = 0) {
  LStrHandle h = nullptr;
  EXPECT_EQ(GetFlexData(v, &h), expected);
  Buffer out;
  if (h) out.assign(LStrBuf(*h), LStrBuf(*h) + (*h)->cnt);
  DSDisposeHandle(reinterpret_cast<UHandle>(h));
  return out;
}

// Reads a buffer into a fresh variant; the result of the read.
MgErr Read(const Buffer &bytes, VariantPtr *out) {
  // A new variant replaces whatever the caller held, so after a failed read its fields show what
  // the reader itself left there. The error is returned unchecked because some tests want it to be
  // nonzero.
  out->reset(ZrVariantNew());
  // The reader wants an even address; a vector's storage is aligned.
  return UnflattenFromVIFlexData(out->get(), bytes.data(), int32(bytes.size()));
}

TEST_F(FlexDataTest, ScalarGoldenBuffers) {
  const uint8_t yes = 1;
  // In 16 bits -2 is 0xFFFE, which the buffer holds as FE FF.
  const int16 i16 = -2;
  // The highest index of the eight names in the enum below. The expected bytes hold a U8 code and
  // this number, and none of the names.
  const uint8_t u8 = 7;
  TestString odd("abc"), even("ab");
  struct Case {
    const char *what;
    VariantPtr v;
    Buffer expected;
  };
  Case cases[] = {
      // A Boolean true is 0xFF and a pad byte.
      {"boolean", MakeVariant(Scalar(0x21), &yes), Flex().U16(0x0102).U8(0xFF).U8(0).Framed()},
      {"I16", MakeVariant(Scalar(0x02), &i16), Flex().U16(0x0200).U16(0xFFFE).Framed()},
      {"EB enum as U8", MakeVariant(Enum(0x15, {"a", "b", "c", "d", "e", "f", "g", "h"}), &u8),
       Flex().U16(0x0101).U8(7).U8(0).Framed()},
      {"odd string", MakeVariant(Str(), odd.slot()), Flex().U16(0x0900).Text("abc").Framed()},
      {"even string", MakeVariant(Str(), even.slot()), Flex().U16(0x0900).Text("ab").Framed()},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FlexOf(c.v.get()), c.expected);
  }
}

TEST_F(FlexDataTest, ByteArrayElementsArePackedAndTheArrayPadded) {
  // Four bytes of count and three one-byte elements. The odd number of elements is what makes the
  // pad byte at the end necessary.
  UHandle array = DSNewHandle(7);
  const int32 count = 3;
  std::memcpy(*array, &count, 4);
  std::memcpy(*array + 4, "\x01\x02\x03", 3);
  VariantPtr v = MakeVariant(Array({-1}, Scalar(0x05)), &array);
  DSDisposeHandle(array);
  // The 6 is the length of the element record: its own four bytes and the two of the code 0x0101.
  // The count 3 follows, then the elements without padding between them and one zero byte after
  // the last.
  const Buffer expected =
      Flex().U16(0x0800).U16(1).I32(6).U16(0x0101).I32(3).Raw({1, 2, 3}).U8(0).Framed();
  EXPECT_EQ(FlexOf(v.get()), expected);
  VariantPtr back;
  ASSERT_EQ(Read(expected, &back), 0);
  EXPECT_EQ(ZrVariantCompare(back.get(), v.get()), 0);
}

TEST_F(FlexDataTest, InnerVariantWritesItsAttributesLastFirst) {
  const int32 seven = 7;
  const int16 one = 1, two = 2;
  VariantPtr inner = MakeVariant(Scalar(0x03), &seven);
  // Added as "b" then "a", while the variant keeps them sorted by name, so the order expected
  // below comes from walking the sorted list backwards.
  AddAttribute(inner.get(), "b", Scalar(0x02), &two);
  AddAttribute(inner.get(), "a", Scalar(0x02), &one);
  // A variant held as a value is a pointer in memory, so the outer variant is made from the
  // address of this pointer.
  const ZrVariant *slot = inner.get();
  VariantPtr outer = MakeVariant(Scalar(0x53), &slot);
  // The outer variant leaves no trace: there is no 0x0902 code or length, just the inner variant's
  // attribute records and its I32.
  const Buffer expected = Flex()
                              .Attribute("b", Flex().U16(0x0200).U16(2).Done())
                              .Attribute("a", Flex().U16(0x0200).U16(1).Done())
                              .U16(0x0300)
                              .I32(7)
                              .Framed();
  EXPECT_EQ(FlexOf(outer.get()), expected);
  // Read back, the attributes are sorted again.
  VariantPtr back;
  ASSERT_EQ(Read(expected, &back), 0);
  // Compared with the inner variant, since the buffer describes that value and reading it does not
  // bring the outer layer back.
  EXPECT_EQ(ZrVariantCompare(back.get(), inner.get()), 0);
  ZrVariantAttr first;
  // The entries begin four bytes into the block, so this copies out the first one.
  std::memcpy(&first, *back->attributes + 4, sizeof first);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(LStrBuf(*first.name)), size_t(LStrLen(*first.name))), "a");
}

TEST_F(FlexDataTest, EmptyVariantInAClusterIsTheEmptyMarker) {
  uint8_t value[8] = {5, 0, 0, 0};  // {I32 5, null variant}
  VariantPtr v = MakeVariant(Cluster({Scalar(0x03), Scalar(0x53)}), value);
  // Each element record has length 6, four bytes for itself and two for its code. The values
  // follow after both records: the I32 5, then the null variant as a length of 10 (4 + 2 + 4), the
  // code 0x0305 and a zero.
  const Buffer expected = Flex()
                              .U16(0x0801)
                              .U16(2)
                              .I32(6)
                              .U16(0x0300)
                              .I32(6)
                              .U16(0x0902)
                              .I32(5)
                              .I32(10)
                              .U16(0x0305)
                              .I32(0)
                              .Framed();
  EXPECT_EQ(FlexOf(v.get()), expected);
  VariantPtr back;
  ASSERT_EQ(Read(expected, &back), 0);
  ASSERT_NE(back->data, nullptr);
  ZrVariant *held;
  // The variant pointer is the second element, after the four bytes of the I32.
  std::memcpy(&held, back->data + 4, 4);
  EXPECT_EQ(held, nullptr);
  EXPECT_EQ(ZrVariantCompare(back.get(), v.get()), 0);
}

TEST_F(FlexDataTest, ReaderOnlyCodes) {
  struct Case {
    const char *what;
    Buffer bytes;
    uint8_t code;
    Buffer value;  // the value's bytes in memory, or the string's text
  };
  // These are checked in the reading direction alone. The wide string counts characters of two
  // bytes, so 'h' 0x01 loses its high byte and becomes 'h'. The sixteen-byte string has no count
  // before its text. The 0x0207 value fills the first two of the eight bytes of a DBL and leaves
  // the others zero.
  const Case cases[] = {
      {"boolean 0x01 is true", Flex().U16(0x0102).U8(0x01).U8(0).Framed(), 0x21, {1}},
      {"wide string keeps low bytes", Flex().U16(0x0A00).I32(2).Raw({'h', 0x01, 'i', 0}).Framed(), 0x30,
       {'h', 'i'}},
      {"sixteen-byte string", Flex().U16(0x0502).Raw(Buffer(16, 'x')).Framed(), 0x30, Buffer(16, 'x')},
      {"other code of a group as a DBL", Flex().U16(0x0207).U16(0x1234).Framed(), 0x0A,
       {0x34, 0x12, 0, 0, 0, 0, 0, 0}},
      {"0x0303 as an I32", Flex().U16(0x0303).I32(9).Framed(), 0x03, {9, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    VariantPtr v;
    ASSERT_EQ(Read(c.bytes, &v), 0);
    ASSERT_NE(v->type, nullptr);
    EXPECT_EQ(TDCode(v->type), c.code);
    // A string's data holds a handle, so its text is compared. For the other types the value's own
    // bytes are.
    if (c.code == 0x30) {
      LStrHandle h;
      std::memcpy(&h, v->data, 4);
      EXPECT_EQ(Buffer(LStrBuf(*h), LStrBuf(*h) + LStrLen(*h)), c.value);
    } else {
      EXPECT_EQ(Buffer(v->data, v->data + c.value.size()), c.value);
    }
  }
}

TEST_F(FlexDataTest, TypesWithoutAFlexFormGiveTheGenericError) {
  // An I64 has a value but no flex form, while the second variant below has no type at all. Both
  // must give 42 and no bytes.
  const int64 big = 1;
  VariantPtr v = MakeVariant(Scalar(0x04), &big);
  EXPECT_TRUE(FlexOf(v.get(), 42).empty());
  VariantPtr empty(ZrVariantNew());
  EXPECT_TRUE(FlexOf(empty.get(), 42).empty());
}

TEST_F(FlexDataTest, SetFlexDataHoldsAVariantOfTheValue) {
  const Buffer bytes = Flex().U16(0x0200).U16(300).Framed();
  VariantPtr v(ZrVariantNew());
  ASSERT_EQ(SetFlexData(v.get(), bytes.data(), int32(bytes.size())), 0);
  ASSERT_NE(v->type, nullptr);
  // Unlike the plain read, which puts the value straight into the variant, this call wraps it: the
  // outer type is 0x53 and its data is a pointer to a variant holding the I16.
  EXPECT_EQ(TDCode(v->type), 0x53);
  ZrVariant *inner;
  std::memcpy(&inner, v->data, 4);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(TDCode(inner->type), 0x02);
  int16 value;
  std::memcpy(&value, inner->data, 2);
  EXPECT_EQ(value, 300);
  // Its flex data describes the inner value again.
  EXPECT_EQ(FlexOf(v.get()), bytes);
}

TEST_F(FlexDataTest, RoundTripsOfNestedValues) {
  TestString text("flex");
  const double x = 2.5;
  VariantPtr leaf = MakeVariant(Scalar(0x0A), &x);
  AddAttribute(leaf.get(), "unit", Str(), text.slot());
  UHandle array = DSNewHClr(4 + 8);
  const int32 two = 2;
  std::memcpy(*array, &two, 4);
  // The array gets a copy of its own because leaf is owned by its VariantPtr.
  ZrVariant *copy = nullptr;
  ASSERT_EQ(ZrVariantCopy(leaf.get(), &copy), 0);
  std::memcpy(*array + 4, &copy, 4);  // the second element stays null
  uint8_t value[8] = {};
  std::memcpy(value, &array, 4);
  std::memcpy(value + 4, text.slot(), 4);
  VariantPtr v = MakeVariant(Cluster({Array({-1}, Scalar(0x53)), Str()}), value);
  // The array block holds just the pointer to the copy, so the copy is destroyed separately from
  // the block.
  ZrVariantDestroy(copy, 1);
  DSDisposeHandle(array);
  const Buffer bytes = FlexOf(v.get());
  VariantPtr back;
  ASSERT_EQ(Read(bytes, &back), 0);
  // Variants in array elements keep their attributes.
  EXPECT_EQ(ZrVariantCompare(back.get(), v.get()), 0);
  // Comparing the variants shows that the values agree. Writing the one read back also shows that
  // it gives the same bytes.
  EXPECT_EQ(FlexOf(back.get()), bytes);
}

TEST_F(FlexDataTest, MeasurementsCarryTheirRecordAndComeBack) {
  // The DBL waveform: the 52-byte record "_QJ_MDT" = {"MDT", flavour 3}
  // comes before the records of its cluster.
  VariantPtr v(ZrVariantNew());
  ASSERT_EQ(v->SetContents(nullptr, BuiltinTD(kBuiltinDBLWaveform), 0), 0);
  const Buffer bytes = FlexOf(v.get());
  // The name value takes 2 + 4 + 8 bytes, the seven letters being padded to eight, so N is 4 + 14
  // = 18. The value is a cluster of a string and an I16 in 26 bytes: 2 + 2 for code and count, 6 +
  // 6 for the element records, 8 for "MDT" with its count and pad, 2 for the flavour. L is then 4
  // + 2 + 18 + 26 = 50, and the 0x4002 code makes 52.
  const Buffer record = Flex()
                            .U16(0x4002).I32(50)
                            .U16(0x4003).I32(18)
                            .U16(0x0900).I32(7).Raw({'_', 'Q', 'J', '_', 'M', 'D', 'T', 0})
                            .U16(0x0801).U16(2).I32(6).U16(0x0900).I32(6).U16(0x0200)
                            .I32(3).Raw({'M', 'D', 'T', 0}).U16(3)
                            .Done();
  ASSERT_GT(bytes.size(), 4 + record.size());
  EXPECT_EQ(Buffer(bytes.begin() + 4, bytes.begin() + 4 + long(record.size())), record);
  // The cluster code 0x0801, low byte first.
  EXPECT_EQ(bytes[4 + record.size()], 0x01);  // the cluster record follows
  EXPECT_EQ(bytes[4 + record.size() + 1], 0x08);
  VariantPtr back;
  ASSERT_EQ(Read(bytes, &back), 0);
  ASSERT_NE(back->type, nullptr);
  // Although a cluster follows the record, the type read back is the waveform's own, with the
  // flavour the record names.
  EXPECT_EQ(TDCode(back->type), 0x54);
  EXPECT_EQ(TDMeasureFlavour(back->type), 3);
  // The record is an attribute of the value read as well.
  EXPECT_TRUE(back->HasAttribute(reinterpret_cast<const uInt8 *>("_QJ_MDT"), 7));
}

TEST_F(FlexDataTest, ArrayWithoutElementsKeepsAHugeDimension) {
  // Sizes {0, 0x1E000000}: no elements, so nothing is read or walked, and
  // the strides of the walk must not overflow.
  UHandle array = DSNewHandle(8);
  // Eight-byte elements along the second dimension alone would span 0x1E000000 * 8 = 0xF0000000
  // bytes, more than an int32 holds.
  const int32 sizes[2] = {0, 0x1E000000};
  std::memcpy(*array, sizes, 8);
  VariantPtr v = MakeVariant(Array({-1, -1}, Scalar(0x0A)), &array);
  DSDisposeHandle(array);
  // Both sizes are written, including the one beside the zero, and no element bytes follow.
  const Buffer expected = Flex().U16(0x0800).U16(2).I32(6).U16(0x0402).I32(0).I32(0x1E000000).Framed();
  EXPECT_EQ(FlexOf(v.get()), expected);
  VariantPtr back;
  ASSERT_EQ(Read(expected, &back), 0);
  EXPECT_EQ(ZrVariantCompare(back.get(), v.get()), 0);
}

TEST_F(FlexDataTest, ExportResizesTheCallersStringInPlace) {
  const int16 value = 300;
  // Released to a plain pointer because the call below takes the address of one, so the variant is
  // destroyed by hand at the end.
  ZrVariant *v = MakeVariant(Scalar(0x02), &value).release();
  // Room for 40 bytes where the result needs 8, so the string must shrink and its count change.
  LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHClr(4 + 40));
  (*h)->cnt = 40;
  LStrHandle before = h;
  FlattenToVIFlexDataDLL(&v, &h);
  // The caller goes on using its own handle, so the resize must not exchange it for another.
  EXPECT_EQ(h, before);
  EXPECT_EQ(Buffer(LStrBuf(*h), LStrBuf(*h) + LStrLen(*h)), Flex().U16(0x0200).U16(300).Framed());
  // No variant: the string stays as it is.
  ZrVariant *none = nullptr;
  FlattenToVIFlexDataDLL(&none, &h);
  // The 8 is the length left by the first call: 4 for the total, 2 for the code and 2 for the I16.
  EXPECT_EQ(LStrLen(*h), 8);
  DSDisposeHandle(reinterpret_cast<UHandle>(h));
  ZrVariantDestroy(v, 1);
}

TEST_F(FlexDataTest, PathsAndExtendedRealsRoundTrip) {
  // A path is its body {i16 kind, i16 count, Pascal components}, padded to
  // even; a null path is written as the not-a-path body.
  Path path = FMakePath(nullptr, kPathRelative, "\x01" "a", "\x02" "bc", nullptr);
  VariantPtr p = MakeVariant(Str(-1, 0x32), &path);
  FDisposePath(path);
  // No byte count comes before the body: kind 1, two components, then each with its length byte.
  // The body is 2 + 2 + 2 + 3 = 9 bytes, so one pad byte follows.
  const Buffer pathBytes = Flex().U16(0x0905).U16(1).U16(2).Raw({1, 'a', 2, 'b', 'c', 0}).Framed();
  EXPECT_EQ(FlexOf(p.get()), pathBytes);
  Path none = nullptr;
  VariantPtr nullPath = MakeVariant(Str(-1, 0x32), &none);
  EXPECT_EQ(FlexOf(nullPath.get()), Flex().U16(0x0905).U16(2).U16(0).Framed());

  uint8_t ext[10] = {};
  // A DBL holds -1.25 exactly, so the conversion loses nothing.
  const double x = -1.25;
  ConvertNum(kNumDouble, &x, kNumExtended, ext);
  VariantPtr e = MakeVariant(Scalar(0x0B), ext);
  const Buffer extBytes = FlexOf(e.get());
  // The value takes 10 bytes in memory but 16 in the buffer, after the total and the code.
  ASSERT_EQ(extBytes.size(), 4u + 2 + 16);
  EXPECT_EQ(extBytes[4], 0x00);
  EXPECT_EQ(extBytes[5], 0x05);
  // The value is -1.25 times 2 to the power 0, so the 15-bit exponent field is its bias 0x3FFF.
  // With the sign bit on top that gives 0xBFFF, whose high byte comes first.
  EXPECT_EQ(extBytes[6], 0xBF);  // sign and the top of the exponent, big-endian inside
  for (const VariantPtr *v : {&p, &e}) {
    VariantPtr back;
    ASSERT_EQ(Read(FlexOf(v->get()), &back), 0);
    EXPECT_EQ(ZrVariantCompare(back.get(), v->get()), 0);
  }
}

// Builds from the inside out: the I32 takes 6 bytes, and each turn puts a 0x0902 code and a length
// counting itself in front. At depth 1 the length is 4 + 6 = 10 and the value 12 bytes; each
// further level adds 6.
Buffer NestedVariants(int32 depth) {
  Buffer value = Flex().U16(0x0300).I32(1).Done();
  for (int32 i = 0; i < depth; ++i) {
    const Buffer inner = Flex().I32(int32_t(4 + value.size())).Raw(value).Done();
    value = Flex().U16(0x0902).Raw(inner).Done();
  }
  return Flex().Raw(value).Framed();
}

TEST_F(FlexDataTest, HostileBuffersAreRefused) {
  // A well-formed value to put after a damaged part, so that many of the cases fail for the damage
  // and not for want of a value.
  const Buffer i32 = Flex().U16(0x0300).I32(1).Done();
  struct Case {
    const char *what;
    Buffer bytes;
  };
  // Most cases spoil one number. The odd record ends after 4 + 1 bytes. The name value with N = 11
  // needs 4 + 8 = 12, as "x" has a pad byte, while its L of 24 is right. The 32 dimensions come
  // with all 32 sizes, 128 zero bytes. A variant length of 6 leaves 2 bytes after itself for an
  // I32 that needs 6. The path component claims 20 letters where 3 bytes are left.
  const Case cases[] = {
      {"total below 4", Flex().I32(2).U16(0x0300).Done()},
      {"total past the buffer", Flex().I32(64).U16(0x0300).I32(1).Done()},
      {"bytes after the value", Flex().Raw(i32).U16(0).Framed()},
      {"truncated number", Flex().U16(0x0300).U16(1).Framed()},
      {"invalid record class", Flex().U16(0xA000).Raw(i32).Framed()},
      {"record past the total", Flex().U16(0x4002).I32(400).Raw(i32).Framed()},
      {"record length below its own field", Flex().U16(0x4002).I32(2).Raw(i32).Framed()},
      {"odd record end", Flex().U16(0x4001).I32(5).U8(0).Raw(i32).Framed()},
      {"name past its record",
       Flex().U16(0x4002).I32(14).U16(0x4003).I32(40).U16(0x0900).I32(0).Raw(i32).Framed()},
      {"name value past its record",
       Flex().U16(0x4002).I32(24).U16(0x4003).I32(11).U16(0x0900).I32(1).Raw({'x', 0}).Raw(i32).Raw(i32).Framed()},
      {"string count past the end", Flex().U16(0x0900).I32(1000).Raw({'a', 'b'}).Framed()},
      {"negative string count", Flex().U16(0x0900).I32(-4).Framed()},
      {"array of 32 dimensions", Flex().U16(0x0800).U16(32).I32(6).U16(0x0101).Raw(Buffer(128, 0)).Framed()},
      {"array count past the bytes", Flex().U16(0x0800).U16(1).I32(6).U16(0x0300).I32(0x10000000).Framed()},
      {"negative size beside a zero",
       Flex().U16(0x0800).U16(2).I32(6).U16(0x0300).I32(0).I32(-5).Framed()},
      {"array element record too long", Flex().U16(0x0800).U16(1).I32(60).U16(0x0300).I32(0).Framed()},
      {"cluster count past the bytes", Flex().U16(0x0801).U16(0x7FFF).Framed()},
      {"unknown code", Flex().U16(0x0700).I32(0).Framed()},
      {"code 0x0503", Flex().U16(0x0503).I32(0).Framed()},
      {"other special type", Flex().U16(0x0802).I32(0).Framed()},
      {"variant length past the end", Flex().U16(0x0902).I32(100).Raw(i32).Framed()},
      {"variant length short of its value", Flex().U16(0x0902).I32(6).Raw(i32).Framed()},
      {"path kind out of range", Flex().U16(0x0905).U16(9).U16(0).Framed()},
      {"path component past the end", Flex().U16(0x0905).U16(0).U16(1).Raw({20, 'a', 'b', 0}).Framed()},
      {"variants nested too deep", NestedVariants(kVariantMaxDepth + 1)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    VariantPtr v;
    EXPECT_EQ(Read(c.bytes, &v), 42);
    // Damage can come after parts that read well, such as a whole record or an outer variant, so a
    // refused buffer must leave neither a type nor attributes behind.
    EXPECT_EQ(v->type, nullptr);
    EXPECT_EQ(v->attributes, nullptr);
  }
  VariantPtr v;
  // The same builder below the limit gives a buffer that is read, which shows that the deep one
  // above is refused for its depth and not for its layout.
  EXPECT_EQ(Read(NestedVariants(kVariantMaxDepth - 2), &v), 0);
}

}  // namespace
