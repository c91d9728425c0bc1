// Deep copies and conversions between types. The tests that make handles
// run under ExpectNoLeak, which checks that every handle a copy makes is
// freed with its value.
#include <cstring>
#include <string>
#include <vector>

#include "tests/data/data_fixture.h"
#include "tests/support/leak_check.h"
#include "zr/data_compare.h"
#include "zr/data_copy.h"
#include "zr/data_size.h"
#include "zr/memory.h"
#include "zr/numeric.h"
#include "zr/typed_data.h"
#include "zr/variant.h"

namespace {

using namespace tdb;
using CopyConvertTest = DataTest;

// Builds a string handle: a 4-byte count and then the characters, without a terminator. The caller
// owns it until it is put into a value or an array.
LStrHandle Text(const std::string &s) {
  LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHandle(4 + s.size()));
  (*h)->cnt = int32(s.size());
  std::memcpy(LStrBuf(*h), s.data(), s.size());
  return h;
}
// Null and empty strings both read as empty text, so tests that tell them apart check the handle
// itself.
std::string TextOf(LStrHandle h) { return h ? std::string(reinterpret_cast<char *>(LStrBuf(*h)), size_t((*h)->cnt)) : ""; }

// A value of a descriptor in a zeroed block, emptied at the end.
struct Value : TypedValue {
  // With false nothing is allocated, so handles start null. Tests that need fixed strings or
  // arrays call InflateDefData first.
  explicit Value(const Desc &d) : TypedValue(d, false) {}
};

TEST_F(CopyConvertTest, DeepCopyGivesIndependentHandles) {
  ExpectNoLeak("deep copy", [&] {
    // Handles and variant pointers take 4 bytes each, so the fields are at offsets 0, 4, 8 and 12,
    // the offsets used with Put and At below.
    const Desc td = Cluster({Scalar(0x03), Str(), Array({-1}, Str()), Scalar(0x53)});
    Value a(td), b(td);
    ASSERT_EQ(InflateDefData(a.td(), a.data()), 0);
    a.Put<int32>(42);
    a.Put(Text("hello"), 4);
    UHandle array = a.At<UHandle>(8);
    ASSERT_EQ(VectorSetCount(TDPArrayElement(NthTDPtr(a.td(), 2)), &array, 2), 0);
    // VectorSetCount works on a local copy of the handle and may change it, so the handle is
    // stored back into the value.
    a.Put(array, 8);
    LStrHandle one = Text("one");
    // The array takes over the string, which is why it is not freed here. Element 0 follows the
    // 4-byte count, and element 1 stays as VectorSetCount left it.
    std::memcpy(*array + 4, &one, 4);
    ZrVariant *v = nullptr;
    const Bytes dbl = Scalar(0x0A).Native();
    const double pi = 3.25;
    ASSERT_EQ(ZrVariantSetValue(&v, dbl.data(), &pi), 0);
    a.Put(v, 12);

    ASSERT_EQ(CopyData(a.td(), a.data(), b.data()), 0);
    EXPECT_EQ(CompareData(a.td(), a.data(), b.data()), 0);
    // Equal contents are not enough: each handle in the copy must be a different one, or both
    // values would free the same storage.
    EXPECT_NE(a.At<UHandle>(4), b.At<UHandle>(4));
    EXPECT_NE(a.At<UHandle>(8), b.At<UHandle>(8));
    EXPECT_NE(a.At<ZrVariant *>(12), b.At<ZrVariant *>(12));
    // Changing the source leaves the copy as it was.
    (*a.At<LStrHandle>(4))->str[0] = 'j';
    EXPECT_EQ(TextOf(b.At<LStrHandle>(4)), "hello");
    EXPECT_NE(CompareData(a.td(), a.data(), b.data()), 0);
    // A second copy reuses the destination's handles.
    const UHandle kept = b.At<UHandle>(4);
    ASSERT_EQ(CopyData(a.td(), a.data(), b.data()), 0);
    // The destination already has a string of the same length, so the copy is expected to
    // overwrite it in place rather than replace it.
    EXPECT_EQ(b.At<UHandle>(4), kept);
    EXPECT_EQ(TextOf(b.At<LStrHandle>(4)), "jello");
  });
}

TEST_F(CopyConvertTest, StringCopies) {
  ExpectNoLeak("string copies", [&] {
    LStrHandle empty = Text(""), d = nullptr;
    // The two calls differ on an empty source: this one leaves a null destination null, while
    // CopyString makes a 4-byte handle holding just a zero count.
    EXPECT_EQ(CopyLStrHandle(empty, &d), 0);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(CopyString(empty, &d), 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(d)), 4);
    // A null source counts as an empty string and the existing destination stays allocated, but a
    // null destination pointer is an error.
    EXPECT_EQ(CopyString(nullptr, &d), 0);
    EXPECT_EQ((*d)->cnt, 0);
    EXPECT_EQ(CopyString(empty, nullptr), 1);
    DSDisposeHandle(reinterpret_cast<UHandle>(d));
    DSDisposeHandle(reinterpret_cast<UHandle>(empty));
  });
}

TEST_F(CopyConvertTest, FixedAndBoundedStrings) {
  ExpectNoLeak("fixed and bounded strings", [&] {
    LStrHandle src = Text("abcdef");
    // Fixed at 4: preallocated to 8 bytes with count 4.
    Value fixed(Str(int32_t(0x80000004)));
    ASSERT_EQ(InflateDefData(fixed.td(), fixed.data()), 0);
    LStrHandle f = fixed.At<LStrHandle>();
    // Only two characters are copied, yet the count must stay 4, so the remainder is filled with
    // zeros.
    ASSERT_EQ(CopyBoundedString(LStrBuf(*src), 2, &f, int32_t(0x80000004)), 0);
    EXPECT_EQ((*f)->cnt, 4);
    EXPECT_EQ(std::memcmp(LStrBuf(*f), "ab\0\0", 4), 0);
    // Bounded at 4 keeps the copied length.
    Value bounded(Str(4));
    ASSERT_EQ(InflateDefData(bounded.td(), bounded.data()), 0);
    LStrHandle b = bounded.At<LStrHandle>();
    ASSERT_EQ(CopyBoundedString(LStrBuf(*src), 6, &b, 4), 0);
    EXPECT_EQ(TextOf(b), "abcd");
    // A fixed destination whose handle holds 6 bytes, not 4 + 4.
    const Bytes str = Str().Native(), fixed4 = Str(int32_t(0x80000004)).Native();
    LStrHandle wrong = Text("xy");
    // The refusal has to come before any write, so the old text is checked to be whole afterwards.
    EXPECT_EQ(CopyDataConvert(str.data(), fixed4.data(), &src, &wrong, 0), 1);
    EXPECT_EQ(TextOf(wrong), "xy");
    DSDisposeHandle(reinterpret_cast<UHandle>(wrong));
    DSDisposeHandle(reinterpret_cast<UHandle>(src));
  });
}

TEST_F(CopyConvertTest, UnionsNeedAValidSelector) {
  Value a(Union({Cluster({Scalar(0x02), Scalar(0x03)}), Cluster({Scalar(0x02), Scalar(0x0A)})}));
  Value b(Union({Cluster({Scalar(0x02), Scalar(0x03)}), Cluster({Scalar(0x02), Scalar(0x0A)})}));
  // The selector is the I16 at the start of the union and doubles as the first field of each
  // member cluster. -1 selects no member, so the copy cannot know the layout.
  a.Put<int16>(-1);
  EXPECT_EQ(CopyData(a.td(), a.data(), b.data()), 1);
  a.Put<int16>(1);
  // Member 1 has its double directly behind the 2-byte selector, at offset 2 and unaligned.
  a.Put<double>(2.5, 2);
  EXPECT_EQ(CopyData(a.td(), a.data(), b.data()), 0);
  EXPECT_EQ(b.At<int16>(), 1);
  EXPECT_EQ(b.At<double>(2), 2.5);
}

TEST_F(CopyConvertTest, OldBooleanLayout) {
  ExpectNoLeak("old Boolean layout", [&] {
    // Twenty Booleans pack into two words, each row starting at bit 15.
    const Bytes td = Array({-1}, Scalar(0x21)).Native();
    // The source has one byte per Boolean behind its count, and elements 0, 16 and 19 are set
    // below.
    UHandle src = DSNewHClr(4 + 20);
    const int32 n = 20;
    std::memcpy(*src, &n, 4);
    (*src)[4] = 1;
    (*src)[4 + 16] = 1;
    (*src)[4 + 19] = 1;
    UHandle dst = nullptr;
    ASSERT_EQ(CopyDataFlags(td.data(), &src, &dst, kCopyOldBoolean), 0);
    ASSERT_EQ(DSGetHandleSize(dst), 8);
    uInt16 w[2];
    std::memcpy(w, *dst + 4, 4);
    // Element 0 is bit 15 of word 0, giving 0x8000. Elements 16 and 19 are bits 15 and 12 of word
    // 1, so 0x8000 + 0x1000 = 0x9000.
    EXPECT_EQ(w[0], 0x8000);
    EXPECT_EQ(w[1], 0x9000);
    // A scalar becomes the word 0x8000.
    const Bytes boolean = Scalar(0x21).Native();
    const uInt8 yes = 1;
    uInt16 word = 0;
    ASSERT_EQ(CopyDataFlags(boolean.data(), &yes, &word, kCopyOldBoolean), 0);
    EXPECT_EQ(word, 0x8000);
    // Clusters take the layout with 16-bit Booleans.
    const Bytes cluster = Cluster({Scalar(0x21), Scalar(0x05)}).Native();
    const uInt8 in[2] = {1, 7};
    uInt8 out[3] = {};
    ASSERT_EQ(CopyDataFlags(cluster.data(), in, out, kCopyOldBoolean), 0);
    // The Boolean grows from one byte to the word 0x8000, stored low byte first, which moves the
    // U8 from offset 1 to offset 2.
    EXPECT_EQ(out[0], 0x00);
    EXPECT_EQ(out[1], 0x80);
    EXPECT_EQ(out[2], 7);
    DSDisposeHandle(src);
    DSDisposeHandle(dst);
  });
}

TEST_F(CopyConvertTest, FixedArraysMustHoldTheirCapacity) {
  ExpectNoLeak("fixed arrays", [&] {
    Value a(Array({int32_t(0x80000003)}, Scalar(0x03))), b(Array({int32_t(0x80000003)}, Scalar(0x03)));
    ASSERT_EQ(InflateDefData(a.td(), a.data()), 0);
    EXPECT_EQ(CopyData(a.td(), a.data(), b.data()), 2);  // no storage in b
    ASSERT_EQ(InflateDefData(b.td(), b.data()), 0);
    int32 seven = 7;
    // Offset 8 is element 1: the count takes 4 bytes and element 0 another 4.
    std::memcpy(*a.At<UHandle>() + 8, &seven, 4);
    EXPECT_EQ(CopyData(a.td(), a.data(), b.data()), 0);
    EXPECT_EQ(CompareData(a.td(), a.data(), b.data()), 0);
  });
}

// Every pair of numeric types converts as ConvertNum does.
TEST_F(CopyConvertTest, NumericMatrixAgreesWithConvertNum) {
  // The samples cover zero, signs, fractions and values too large for 8, 16 and 32 bits; 5.0e18
  // still fits a signed 64-bit integer.
  const double samples[] = {0.0, 1.0, -1.0, 2.5, -3.5, 127.6, 300.0, 70000.25, -2.0e9, 5.0e18};
  for (int32 from = 1; from <= 14; ++from) {
    for (int32 to = 1; to <= 14; ++to) {
      const Bytes s = Scalar(uint8_t(from)).Native(), d = Scalar(uint8_t(to)).Native();
      for (double sample : samples) {
        // Twenty bytes hold the widest type, a complex EXT of two 10-byte halves.
        uInt8 in[20] = {}, expected[20] = {}, got[20] = {};
        ConvertNum(kNumDouble, &sample, from, in);
        // A type converted to itself is expected to be a plain byte copy, so the reference is
        // taken from the input and not from ConvertNum.
        if (from == to)
          std::memcpy(expected, in, size_t(NumTypeSize(from)));
        else
          ConvertNum(from, in, to, expected);
        ASSERT_EQ(CopyDataConvert(s.data(), d.data(), in, got, 0), 0);
        EXPECT_EQ(std::memcmp(got, expected, size_t(NumTypeSize(to))), 0) << from << " -> " << to << " " << sample;
      }
    }
  }
}

TEST_F(CopyConvertTest, UnitsAndEnums) {
  const Bytes sglUnit = Unit(0x19, {{1, 1}}).Native(), dbl = Scalar(0x0A).Native();
  const float f = 1.5f;
  double d = 0;
  ASSERT_EQ(CopyDataConvert(sglUnit.data(), dbl.data(), &f, &d, 0), 0);
  EXPECT_EQ(d, 1.5);
  const Bytes i32 = Scalar(0x03).Native(), eb3 = Enum(0x15, {"a", "b", "c"}).Native();
  // Numbers are clamped to the enum's valid range, here 0 to 2: -5 becomes 0, while 7 and 70000
  // become 2.
  struct {
    const TypeDesc *td;
    double value;
    uInt8 expected;
  } rows[] = {{i32.data(), -5, 0}, {i32.data(), 7, 2}, {dbl.data(), 1.0, 1}, {i32.data(), 70000, 2}};
  for (const auto &row : rows) {
    uInt8 in[8], out = 0xEE;
    // Writes the sample in the row's own source type; 8 bytes are enough for both the I32 and the
    // DBL.
    ConvertNum(kNumDouble, &row.value, TDCode(row.td), in);
    ASSERT_EQ(CopyDataConvert(row.td, eb3.data(), in, &out, 0), 0);
    EXPECT_EQ(out, row.expected) << row.value;
  }
  const Bytes ab = Enum(0x15, {"a", "b"}).Native(), ba = Enum(0x15, {"b", "a"}).Native();
  const Bytes abc = Enum(0x15, {"a", "b", "c"}).Native(), xy = Enum(0x16, {"x", "y"}).Native();
  const uInt8 one = 1;
  uInt8 out = 0xEE;
  // Value 1 means "b" in the source enum, and "b" is item 0 in the destination, so the number
  // changes while the name is kept.
  ASSERT_EQ(CopyDataConvert(ab.data(), ba.data(), &one, &out, 0), 0);
  EXPECT_EQ(out, 0);  // by name
  ASSERT_EQ(CopyDataConvert(ab.data(), abc.data(), &one, &out, 0), 0);
  EXPECT_EQ(out, 1);  // numeric: the names agree
  uInt16 word = 0xEEEE;
  ASSERT_EQ(CopyDataConvert(ab.data(), xy.data(), &one, &word, 0), 0);
  EXPECT_EQ(word, 1);  // a name not found keeps the value
}

TEST_F(CopyConvertTest, ClusterIntoArray) {
  ExpectNoLeak("cluster into array", [&] {
    const Bytes cluster = Cluster({Scalar(0x03), Scalar(0x0A)}).Native();
    Value array(Array({-1}, Scalar(0x0A)));
    uInt8 in[12];
    const int32 i = 4;
    const double x = 0.5;
    std::memcpy(in, &i, 4);
    std::memcpy(in + 4, &x, 8);
    // Each cluster element turns into one array element and is converted on the way, so the I32 4
    // arrives as the double 4.0. The array has no storage beforehand, so the call has to allocate
    // it.
    ASSERT_EQ(CopyDataConvert(cluster.data(), array.td(), in, array.data(), 0), 0);
    UHandle h = array.At<UHandle>();
    ASSERT_NE(h, nullptr);
    double values[2];
    int32 count;
    std::memcpy(&count, *h, 4);
    std::memcpy(values, *h + 4, 16);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(values[0], 4.0);
    EXPECT_EQ(values[1], 0.5);
  });
}

TEST_F(CopyConvertTest, RefusedPairs) {
  ExpectNoLeak("refused pairs", [&] {
    const Bytes str = Str().Native(), path = Str(-1, 0x32).Native(), i32 = Scalar(0x03).Native();
    const Bytes boolean = Scalar(0x21).Native(), arr1 = Array({-1}, Scalar(0x03)).Native();
    const Bytes arr2 = Array({-1, -1}, Scalar(0x03)).Native();
    LStrHandle s = nullptr;
    Path p = nullptr;
    int32 n = 1;
    uInt8 b = 0;
    UHandle h = nullptr;
    // The pairs are string to path, string to number, number to Boolean and one dimension to two,
    // and last a matching type with a null source. The handles are null throughout, so a refusal
    // that allocated something would show as a leak.
    EXPECT_EQ(CopyDataConvert(str.data(), path.data(), &s, &p, 0), 1);
    EXPECT_EQ(CopyDataConvert(str.data(), i32.data(), &s, &n, 0), 1);
    EXPECT_EQ(CopyDataConvert(i32.data(), boolean.data(), &n, &b, 0), 1);
    EXPECT_EQ(CopyDataConvert(arr1.data(), arr2.data(), &h, &h, 0), 1);
    EXPECT_EQ(CopyDataConvert(str.data(), str.data(), nullptr, &s, 0), 1);
  });
}

TEST_F(CopyConvertTest, ArraysConvertElementByElement) {
  ExpectNoLeak("array conversion", [&] {
    const Desc ints = Array({-1}, Scalar(0x03));
    Value src(ints), dbl(Array({-1}, Scalar(0x0A))), fixed(Array({int32_t(0x80000003)}, Scalar(0x0A)));
    UHandle h = DSNewHandle(12);
    // The first number is the array's count, 2, and the other two are its elements.
    const int32 data[3] = {2, 10, 20};
    std::memcpy(*h, data, 12);
    src.Put(h);
    ASSERT_EQ(CopyDataConvert(src.td(), dbl.td(), src.data(), dbl.data(), 0), 0);
    double out[2];
    std::memcpy(out, *dbl.At<UHandle>() + 4, 16);
    EXPECT_EQ(out[0], 10.0);
    EXPECT_EQ(out[1], 20.0);
    // Into a fixed array of 3: the third element gets its default.
    ASSERT_EQ(InflateDefData(fixed.td(), fixed.data()), 0);
    const double nine = 9;
    // The third slot, behind the count and two 8-byte elements, gets a 9 first, so the 0.0 checked
    // below must have been written by the conversion.
    std::memcpy(*fixed.At<UHandle>() + 4 + 16, &nine, 8);
    ASSERT_EQ(CopyDataConvert(src.td(), fixed.td(), src.data(), fixed.data(), 0), 0);
    double three[3];
    std::memcpy(three, *fixed.At<UHandle>() + 4, 24);
    EXPECT_EQ(three[0], 10.0);
    EXPECT_EQ(three[1], 20.0);
    EXPECT_EQ(three[2], 0.0);
  });
}

TEST_F(CopyConvertTest, SubArrayViewsAndBack) {
  ExpectNoLeak("sub-arrays", [&] {
    Value src(Array({-1, -1}, Scalar(0x03)));
    UHandle h = DSNewHandle(8 + 24);
    // Two sizes, 2 rows by 3 columns, and then the elements row by row: 1 2 3 and 4 5 6.
    const int32 data[8] = {2, 3, 1, 2, 3, 4, 5, 6};
    std::memcpy(*h, data, 32);
    src.Put(h);
    const Bytes sub = Array({-1, 2}, Scalar(0x03), 0x4F).Native();
    // A sub-array is not a handle but a pointer followed by a count and a byte stride for each
    // dimension: 4 + 2 x 8 = 20 bytes.
    uInt8 view[4 + 16];
    ASSERT_EQ(CopyDataConvert(src.td(), sub.data(), src.data(), view, 0), 0);
    int32 fields[4];
    std::memcpy(fields, view + 4, 16);
    const uInt8 *first;
    std::memcpy(&first, view, 4);
    // The view points into the source's own storage, just behind the two sizes, so it is valid
    // only as long as that handle stays put.
    EXPECT_EQ(first, *h + 8);
    EXPECT_EQ(fields[0], 2);   // rows
    // The stride still spans the source's full row, 3 x 4 = 12 bytes, although the view shows two
    // columns. Reading back therefore skips 3 and 6 and gives 1, 2, 4, 5.
    EXPECT_EQ(fields[1], 12);  // row stride
    EXPECT_EQ(fields[2], 2);   // columns cut to the bound
    EXPECT_EQ(fields[3], 4);
    Value back(Array({-1, -1}, Scalar(0x0A)));
    ASSERT_EQ(CopyDataConvert(sub.data(), back.td(), view, back.data(), 0), 0);
    UHandle out = back.At<UHandle>();
    int32 sizes[2];
    double values[4];
    std::memcpy(sizes, *out, 8);
    std::memcpy(values, *out + 8, 32);
    EXPECT_EQ(sizes[0], 2);
    EXPECT_EQ(sizes[1], 2);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[2], 4);
    EXPECT_EQ(values[3], 5);
  });
}

TEST_F(CopyConvertTest, SubStringsAndPaths) {
  ExpectNoLeak("sub-strings and paths", [&] {
    // Characters that lie inside the destination's own handle move to its
    // start.
    LStrHandle h = Text("hello world");
    // The reference is a start, a length and a step between characters: 5 characters from offset
    // 6, which is "world".
    ZRSubStringRef sub{LStrBuf(*h) + 6, 5, 1};
    ASSERT_EQ(LStrFromSubString(&sub, &h), 0);
    EXPECT_EQ(TextOf(h), "world");
    // The handle shrinks to fit, 4 bytes of count plus 5 characters.
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(h)), 9);
    // With a step of 2 the characters are not contiguous, and this call refuses that.
    ZRSubStringRef strided{LStrBuf(*h), 2, 2};
    EXPECT_EQ(LStrFromSubString(&strided, &h), 1);
    ZRSubStringRef nothing{nullptr, 0, 1};
    LStrHandle none = nullptr;
    EXPECT_EQ(LStrFromSubString(&nothing, &none), 0);
    EXPECT_EQ(none, nullptr);
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
    // A null source path stores the not-a-path value.
    Path p = nullptr;
    // The destination gets a real path object even without a source, so it must be destroyed like
    // any other.
    ASSERT_EQ(CopyPathHandle(nullptr, &p), 0);
    EXPECT_FALSE(FIsAPath(p));
    EXPECT_TRUE(FIsAPathOrNotAPath(p));
    FDestroyPath(&p);
  });
}

TEST_F(CopyConvertTest, ClusterArraysCanBeLeftAlone) {
  ExpectNoLeak("cluster arrays", [&] {
    Value src(Cluster({Scalar(0x03), Array({-1}, Scalar(0x03))}));
    Value dst(Cluster({Scalar(0x0A), Array({-1}, Scalar(0x0A))}));
    src.Put<int32>(5);
    UHandle a = DSNewHandle(8);
    const int32 one[2] = {1, 9};
    std::memcpy(*a, one, 8);
    src.Put(a, 4);
    // The flag leaves the array inside the cluster unconverted, so its destination stays null,
    // while the scalar next to it is still converted. The same call without the flag fills both.
    ASSERT_EQ(CopyDataConvert(src.td(), dst.td(), src.data(), dst.data(), kCopySkipClusterArrays), 0);
    EXPECT_EQ(dst.At<double>(), 5.0);
    EXPECT_EQ(dst.At<UHandle>(8), nullptr);
    ASSERT_EQ(CopyDataConvert(src.td(), dst.td(), src.data(), dst.data(), 0), 0);
    ASSERT_NE(dst.At<UHandle>(8), nullptr);
  });
}

TEST_F(CopyConvertTest, VariantsTakeAndGiveValues) {
  ExpectNoLeak("variants", [&] {
    const Bytes i32 = Scalar(0x03).Native(), var = Scalar(0x53).Native(), dbl = Scalar(0x0A).Native();
    const int32 seven = 7;
    ZrVariant *v = nullptr;
    ASSERT_EQ(CopyDataConvert(i32.data(), var.data(), &seven, &v, 0), 0);
    ASSERT_NE(v, nullptr);
    double d = 0;
    // The variant remembers that it holds an I32, and the value is converted from that type to the
    // DBL asked for.
    ASSERT_EQ(CopyDataConvert(var.data(), dbl.data(), &v, &d, 0), 0);
    EXPECT_EQ(d, 7.0);
    ZrVariant *copy = nullptr;
    // The copy is a variant of its own, so both are destroyed below.
    ASSERT_EQ(CopyData(var.data(), &v, &copy), 0);
    EXPECT_EQ(ZrVariantCompare(v, copy), 0);
    ZrVariant *none = nullptr;
    // An empty variant has no value to convert, and this case has its own error code, 91, instead
    // of the 1 used for refused pairs.
    EXPECT_EQ(CopyDataConvert(var.data(), dbl.data(), &none, &d, 0), 91);
    ZrVariantDestroy(v, 1);
    ZrVariantDestroy(copy, 1);
  });
}

}  // namespace
