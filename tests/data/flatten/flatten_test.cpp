// The flattened form: golden bytes written by the independent builder,
// reading rules, older layouts and the entry points.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures/flat_builder.h"
#include "tests/data/data_fixture.h"
#include "tests/data/flatten/flat_round_trip.h"
#include "tests/support/leak_check.h"
#include "zr/data_compare.h"
#include "zr/data_size.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/numeric.h"
#include "zr/path.h"
#include "zr/typed_data.h"

namespace {

using namespace tdb;
using FlattenTest = DataTest;

// A value of a descriptor, filled with its default and emptied at the end.
struct Value : TypedValue {
  explicit Value(const Desc &d) : TypedValue(d, true) {}
};

// Builds the in-memory form of an array: one int32 per dimension, then the elements with no gap
// between. The caller must pass as many values as the sizes multiply out to, since nothing here
// checks it. The new handle belongs to the caller.
template <typename T>
UHandle FlattenArrayOf(std::initializer_list<int32> sizes, std::initializer_list<T> values) {
  UHandle h = DSNewHClr(4 * sizes.size() + sizeof(T) * values.size());
  std::memcpy(*h, sizes.begin(), 4 * sizes.size());
  // An empty list may have a null begin(), which memcpy must not be given. Sizes {0, 5} with no
  // values thus yield a handle of just 8 bytes.
  if (values.size()) std::memcpy(*h + 4 * sizes.size(), values.begin(), sizeof(T) * values.size());
  return h;
}

TEST_F(FlattenTest, ScalarsAreBigEndian) {
  struct Row {
    Desc td;
    std::vector<uInt8> value;
    flat::Bytes expected;
  };
  // Copies a value in machine order, so each row sets the in-memory bytes against the big-endian
  // ones.
  auto bytes = [](auto v) {
    std::vector<uInt8> b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
  };
  // The cluster row gives its memory bytes by hand: 7, then 1, 0, 0, 0. The I32 follows the single
  // byte directly, without alignment padding, and has its low byte first.
  const std::vector<Row> rows = {
      {Scalar(0x03), bytes(int32(1)), flat::Builder().I32(1).Done()},
      {Scalar(0x0A), bytes(1.0), flat::Builder().Raw({0x3F, 0xF0, 0, 0, 0, 0, 0, 0}).Done()},
      {Scalar(0x02), bytes(int16(-2)), flat::Builder().U16(0xFFFE).Done()},
      {Scalar(0x08), bytes(uInt64(0x0102030405060708ull)), flat::Builder().I64(0x0102030405060708ll).Done()},
      {Scalar(0x09), bytes(1.5f), flat::Builder().F32(1.5f).Done()},
      {Scalar(0x0C), bytes(std::array<float, 2>{1.0f, 2.0f}), flat::Builder().F32(1).F32(2).Done()},
      {Enum(0x16, {"a", "b"}), bytes(uInt16(1)), flat::Builder().U16(1).Done()},
      {Unit(0x1A, {{1, 1}}), bytes(-0.5), flat::Builder().F64(-0.5).Done()},
      {Scalar(0x21), bytes(uInt8(1)), flat::Builder().U8(1).Done()},
      {Cluster({Scalar(0x05), Scalar(0x03)}), {7, 1, 0, 0, 0}, flat::Builder().U8(7).I32(1).Done()},
      {Refnum(3), bytes(uInt32(0x11223344)), flat::Builder().U32(0x11223344).Done()},
      {FixedBytes(3), {1, 2, 3}, flat::Builder().Raw({1, 2, 3}).Done()},
  };
  for (const Row &row : rows) {
    const Bytes td = row.td.Native();
    EXPECT_EQ(Flatten(td.data(), row.value.data()), row.expected);
    // Filled with 0xEE so that a byte the reader fails to write shows up in the comparison below
    // instead of passing as a zero.
    std::vector<uInt8> back(row.value.size() + 1, 0xEE);
    int32 used = 0;
    EXPECT_EQ(Unflatten(row.expected, td.data(), back.data(), 0, &used), 0);
    EXPECT_EQ(used, int32(row.expected.size()));
    EXPECT_EQ(std::memcmp(back.data(), row.value.data(), row.value.size()), 0);
  }
}

// An extended real has 10 bytes in memory and 16 in flattened form. For 1.0 the flattened form is
// 3F FF and fourteen zero bytes, so the ten bytes cannot simply be reversed and padded: the
// leading one of the mantissa is implied there.
TEST_F(FlattenTest, ExtendedRealsTakeSixteenBytes) {
  const Bytes td = Scalar(0x0B).Native();
  uInt8 ext[10];
  const double one = 1.0;
  // Makes the 10-byte input from a double; 10 and 11 are the type codes 0x0A and 0x0B in decimal.
  ConvertNum(10, &one, 11, ext);
  const std::vector<uInt8> expected = flat::Builder().Raw({0x3F, 0xFF}).Raw(flat::Bytes(14, 0)).Done();
  EXPECT_EQ(Flatten(td.data(), ext), expected);
  uInt8 back[10] = {};
  EXPECT_EQ(Unflatten(expected, td.data(), back), 0);
  EXPECT_EQ(std::memcmp(back, ext, 10), 0);
}

TEST_F(FlattenTest, StringsArraysAndClusters) {
  Value s(Str());
  // A default string flattens to its count alone, four zero bytes, without any special mark for
  // being empty.
  EXPECT_EQ(Flatten(s.td(), s.data()), flat::Builder().I32(0).Done());
  s.Put(StringHandle("abc"));
  EXPECT_EQ(Flatten(s.td(), s.data()), flat::Builder().Str("abc").Done());

  Value a(Array({-1}, Scalar(0x06)));
  EXPECT_EQ(Flatten(a.td(), a.data()), flat::Builder().I32(0).Done());
  a.Put(FlattenArrayOf<uInt16>({3}, {1, 2, 3}));
  EXPECT_EQ(Flatten(a.td(), a.data()), flat::Builder().Dims({3}).U16(1).U16(2).U16(3).Done());

  Value empty2d(Array({-1, -1}, Scalar(0x0A)));
  // With a zero dimension there are no elements, yet both sizes must be written. Dropping the 5
  // because the array is empty would change the value on the way back.
  empty2d.Put(FlattenArrayOf<double>({0, 5}, {}));
  const auto golden2d = flat::Builder().Dims({0, 5}).Done();
  EXPECT_EQ(Flatten(empty2d.td(), empty2d.data()), golden2d);
  Value back2d(Array({-1, -1}, Scalar(0x0A)));
  ASSERT_EQ(Unflatten(golden2d, back2d.td(), back2d.data()), 0);
  // Reading an array with no elements must still allocate a handle, because the sizes 0 and 5 have
  // nowhere else to be kept.
  UHandle h = back2d.At<UHandle>();
  ASSERT_NE(h, nullptr);
  int32 sizes[2];
  std::memcpy(sizes, *h, 8);
  EXPECT_EQ(sizes[0], 0);
  EXPECT_EQ(sizes[1], 5);

  // Nested clusters with a 2-D array, a string and a path.
  Path path = nullptr;
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>("/a/b"), 4, &path), 0);
  // The members lie packed at offsets 0 (I32), 4 (string handle), 8 (double), 16 (array handle)
  // and 20 (path). The inner cluster adds no header of its own, and the Put calls below depend on
  // these offsets.
  Value nested(Cluster({Scalar(0x03), Cluster({Str(), Scalar(0x0A)}), Array({-1, -1}, Scalar(0x02)), Str(-1, 0x32)}));
  nested.Put(int32(-7));
  nested.Put(StringHandle("hi"), 4);
  nested.Put(2.0, 8);
  nested.Put(FlattenArrayOf<int16>({2, 2}, {1, 2, 3, 4}), 16);
  // The default fill may have left a path in this slot, so that one is released before the new
  // path takes its place.
  FDisposePath(nested.At<Path>(20));
  nested.Put(path, 20);
  // The inner cluster leaves no trace in the output: its string and double stand in line with the
  // other members. The text "/a/b" becomes three path parts, "C", "a" and "b".
  const auto golden = flat::Builder()
                          .I32(-7)
                          .Str("hi")
                          .F64(2.0)
                          .Dims({2, 2})
                          .U16(1).U16(2).U16(3).U16(4)
                          .Path(0, {"C", "a", "b"})
                          .Done();
  EXPECT_EQ(Flatten(nested.td(), nested.data()), golden);
  Value again(Cluster({Scalar(0x03), Cluster({Str(), Scalar(0x0A)}), Array({-1, -1}, Scalar(0x02)), Str(-1, 0x32)}));
  ASSERT_EQ(Unflatten(golden, again.td(), again.data()), 0);
  // The two values hold different handles, so a plain memory comparison would fail. CompareData
  // compares what the handles refer to.
  EXPECT_EQ(CompareData(nested.td(), nested.data(), again.data()), 0);
}

// Arrays of number-only clusters are converted in one pass.
TEST_F(FlattenTest, ArraysOfNumberClusters) {
  // One element takes 1 + 4 + 8 = 13 bytes, the nested cluster of an I32 and two floats being laid
  // directly after the byte.
  Value a(Array({-1}, Cluster({Scalar(0x05), Cluster({Scalar(0x03), Scalar(0x0C)})})));
  UHandle h = DSNewHClr(4 + 2 * 13);
  const int32 two = 2;
  std::memcpy(*h, &two, 4);
  // In machine order: the byte 9, the I32 1, then 1.0f as 00 00 80 3F and 2.0f as 00 00 00 40. The
  // second element starts at 4 + 13 and gets just its first byte set, the rest staying zero from
  // the cleared allocation.
  const uInt8 first[13] = {9, 1, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40};
  std::memcpy(*h + 4, first, 13);
  (*h)[4 + 13] = 7;
  a.Put(h);
  const auto golden = flat::Builder()
                          .Dims({2})
                          .U8(9).I32(1).F32(1.0f).F32(2.0f)
                          .U8(7).I32(0).F32(0).F32(0)
                          .Done();
  EXPECT_EQ(Flatten(a.td(), a.data()), golden);
  Value b(Array({-1}, Cluster({Scalar(0x05), Cluster({Scalar(0x03), Scalar(0x0C)})})));
  ASSERT_EQ(Unflatten(golden, b.td(), b.data()), 0);
  EXPECT_EQ(CompareData(a.td(), a.data(), b.data()), 0);
  // Cut short inside the second cluster: the count claims more than is left.
  const std::vector<uInt8> cut(golden.begin(), golden.end() - 1);
  Value c(Array({-1}, Cluster({Scalar(0x05), Cluster({Scalar(0x03), Scalar(0x0C)})})));
  // The cut input has 29 bytes: 4 for the count and 25 for elements, where two elements need 26.
  // The read must end in error 116 and not in a shorter array.
  EXPECT_EQ(Unflatten(cut, c.td(), c.data()), 116);
}

TEST_F(FlattenTest, FixedAndBoundedStringsOnReading) {
  const auto five = flat::Builder().Str("abcde").Done();
  // The top bit of the bound marks a fixed length and the low bits give it, so 0x80000003 is
  // exactly 3 characters. The plain 8 further down is just an upper limit.
  Value fixed3(Str(int32_t(0x80000003)));
  int32 used = 0;
  ASSERT_EQ(Unflatten(five, fixed3.td(), fixed3.data(), 0, &used), 0);
  // All 4 + 5 bytes count as used although three characters are kept. Otherwise the next value in
  // a larger input would be read from the middle of this string.
  EXPECT_EQ(used, 9);
  UHandle h = fixed3.At<UHandle>();
  EXPECT_EQ(std::string(reinterpret_cast<char *>(*h + 4), 3), "abc");
  EXPECT_EQ(*reinterpret_cast<int32 *>(*h), 3);
  Value fixed8(Str(int32_t(0x80000008)));
  ASSERT_EQ(Unflatten(five, fixed8.td(), fixed8.data()), 0);
  h = fixed8.At<UHandle>();
  EXPECT_EQ(*reinterpret_cast<int32 *>(*h), 8);
  // A fixed string longer than its input is filled up with zero bytes, and its count says 8, not
  // 5.
  EXPECT_EQ(std::memcmp(*h + 4, "abcde\0\0\0", 8), 0);
  Value bounded8(Str(8));
  ASSERT_EQ(Unflatten(five, bounded8.td(), bounded8.data()), 0);
  // Five characters fit the limit of 8, so a bounded string keeps the input's length and gets no
  // padding.
  EXPECT_EQ(*reinterpret_cast<int32 *>(*bounded8.At<UHandle>()), 5);
}

TEST_F(FlattenTest, EnumsAndTimestamps) {
  const Bytes eb = Enum(0x15, {"a", "b", "c"}).Native();
  uInt8 v = 0;
  // The enum has three names, so 7 is out of range. It is brought down to the last valid index, 2,
  // and the read still succeeds.
  ASSERT_EQ(Unflatten({7}, eb.data(), &v), 0);
  EXPECT_EQ(v, 2);
  const Bytes ts = Measure(6, Cluster({Scalar(0x08), Scalar(0x04)})).Native();
  // In memory the fraction fills bytes 0 to 7 and the seconds bytes 8 to 15. The flattened form
  // puts the seconds first, so the halves change places as well as byte order.
  uInt8 t[16] = {};
  t[8] = 1;  // one second, no fraction
  const auto golden = flat::Builder().I64(1).I64(0).Done();
  EXPECT_EQ(Flatten(ts.data(), t), golden);
  uInt8 back[16] = {0xEE};
  ASSERT_EQ(Unflatten(golden, ts.data(), back), 0);
  EXPECT_EQ(std::memcmp(back, t, 16), 0);
}

TEST_F(FlattenTest, OlderLayouts) {
  const Bytes boolean = Scalar(0x21).Native();
  const uInt8 yes = 1;
  // In this layout a Boolean takes a 16-bit word with its value in the top bit, hence 80 00 where
  // the current form has the single byte 1.
  EXPECT_EQ(Flatten(boolean.data(), &yes, kFlatOld450), (flat::Bytes{0x80, 0x00}));
  uInt8 back = 0;
  ASSERT_EQ(Unflatten({0x80, 0x00}, boolean.data(), &back, kFlatOld450), 0);
  EXPECT_EQ(back, 1);
  // Twenty Booleans: two words, each row starting at bit 15.
  Value bits(Array({-1}, Scalar(0x21)));
  UHandle h = DSNewHClr(4 + 20);
  const int32 n = 20;
  std::memcpy(*h, &n, 4);
  (*h)[4] = (*h)[4 + 16] = (*h)[4 + 19] = 1;
  bits.Put(h);
  // Element 0 is bit 15 of the first word, 0x8000. Elements 16 and 19 are bits 15 and 12 of the
  // second, 0x8000 + 0x1000 = 0x9000. The count stays 20, the number of Booleans and not of words.
  const auto golden = flat::Builder().I32(20).U16(0x8000).U16(0x9000).Done();
  EXPECT_EQ(Flatten(bits.td(), bits.data(), kFlatOld450), golden);
  Value unpacked(Array({-1}, Scalar(0x21)));
  ASSERT_EQ(Unflatten(golden, unpacked.td(), unpacked.data(), kFlatOld450), 0);
  EXPECT_EQ(CompareData(bits.td(), bits.data(), unpacked.data()), 0);
  // A 2-D array packs each row on its own.
  Value grid(Array({-1, -1}, Scalar(0x21)));
  UHandle g = DSNewHClr(8 + 6);
  const int32 sizes[2] = {2, 3};
  std::memcpy(*g, sizes, 8);
  (*g)[8 + 3] = 1;
  grid.Put(g);
  // The set element has index 3, the first of row 1. Each row begins a new word, giving 0 and
  // 0x8000; packing straight through would give a single word, 0x1000.
  EXPECT_EQ(Flatten(grid.td(), grid.data(), kFlatOld450), flat::Builder().Dims({2, 3}).U16(0).U16(0x8000).Done());
  // Variants before their own form: sixteen zero bytes.
  const Bytes variant = Scalar(0x53).Native();
  void *none = nullptr;
  EXPECT_EQ(Flatten(variant.data(), &none, kFlatOld600), flat::Bytes(16, 0));
  // Refnums are skipped up to 0x06001FFF.
  const Bytes ref = Refnum(3).Native();
  uInt32 cookie = 5;
  int32 used = 0;
  // The four bytes are consumed so that later values stay in step, but the result is 0: neither
  // the input's number nor the earlier 5 survives.
  ASSERT_EQ(Unflatten({1, 2, 3, 4}, ref.data(), &cookie, kFlatOld600b, &used), 0);
  EXPECT_EQ(used, 4);
  EXPECT_EQ(cookie, 0u);
}

TEST_F(FlattenTest, FixedArraysOnReading) {
  // A bounded array of 4 receiving 6 elements keeps 4 and drops 2.
  Value bounded(Array({4}, Scalar(0x03)));
  const auto six = flat::Builder().Dims({6}).I32(1).I32(2).I32(3).I32(4).I32(5).I32(6).Done();
  int32 used = 0;
  ASSERT_EQ(Unflatten(six, bounded.td(), bounded.data(), 0, &used), 0);
  // The two dropped elements are consumed too: 4 + 6 * 4 = 28 bytes.
  EXPECT_EQ(used, int32(six.size()));
  int32 got[5];
  // Twenty bytes are the count and four elements, so got[4] is the last element kept.
  std::memcpy(got, *bounded.At<UHandle>(), 20);
  EXPECT_EQ(got[0], 4);
  EXPECT_EQ(got[1], 1);
  EXPECT_EQ(got[4], 4);
  // A fixed array of 3 receiving 2: the third element is reset.
  Value fixed(Array({int32_t(0x80000003)}, Scalar(0x03)));
  // Puts 1 into the third element, at offset 4 + 2 * 4. The default is already 0, so without this
  // the check of the reset could not fail. The write needs the default fill to have allocated all
  // three elements.
  std::memcpy(*fixed.At<UHandle>() + 12, &got[1], 4);
  ASSERT_EQ(Unflatten(flat::Builder().Dims({2}).I32(8).I32(9).Done(), fixed.td(), fixed.data()), 0);
  std::memcpy(got, *fixed.At<UHandle>(), 16);
  EXPECT_EQ(got[0], 3);
  EXPECT_EQ(got[1], 8);
  EXPECT_EQ(got[2], 9);
  EXPECT_EQ(got[3], 0);
  // With flag 0x80 the array is read as variable.
  Value loose(Array({4}, Scalar(0x03)));
  ASSERT_EQ(Unflatten(six, loose.td(), loose.data(), kFlatArraysVariable), 0);
  // Copies the count alone, since six elements would not fit in got.
  std::memcpy(got, *loose.At<UHandle>(), 4);
  EXPECT_EQ(got[0], 6);
}

// Read as variable, a fixed array of strings holds as many strings as the
// input counts, more than its bound: disposing it releases every one.
TEST_F(FlattenTest, FixedArrayReadAsVariableIsReleasedWhole) {
  const auto three = flat::Builder().Dims({3}).Str("a").Str("bc").Str("def").Done();
  ExpectNoLeak("a fixed array of strings read as variable", [&] {
    // Declared inside the lambda so that the value is emptied before the leak check ends.
    // Releasing by the type's bound would free one string and leave two behind.
    Value fixed(Array({int32_t(0x80000001)}, Str()));
    ASSERT_EQ(Unflatten(three, fixed.td(), fixed.data(), kFlatArraysVariable), 0);
    int32 count = 0;
    std::memcpy(&count, *fixed.At<UHandle>(), 4);
    EXPECT_EQ(count, 3);
  });
}

TEST_F(FlattenTest, TypeDescriptorsTravelInStoredForm) {
  const Bytes td = Cluster({Scalar(0x03), Str(), Array({-1}, Scalar(0x0A))}).Name("c").Native();
  const Bytes stored = Cluster({Scalar(0x03), Str(), Array({-1}, Scalar(0x0A))}).Name("c").Stored();
  CountingOutputBuf counter;
  // The stored form is as long as the one in memory, since just the byte order of its fields
  // differs; the exact size here and the memory comparison below rely on that.
  std::vector<uInt8> out(td.size());
  StaticOutputBuf sink(out.data(), int32(out.size()));
  ZRDataWriter writer(&sink, kFlattenVersion, &kBigEndianizer);
  EXPECT_EQ(writer.WriteTD(td.data()), int32(td.size()));
  EXPECT_EQ(out, stored);
  MemInputBuf source(stored.data(), int32(stored.size()));
  ZRDataReader reader(&source, kFlattenVersion, 0, &kBigEndianizer);
  // The descriptor comes back in a block of its own, which the caller must free with DSDisposePtr.
  TypeDesc *back = reader.ReadTD();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::memcmp(back, td.data(), td.size()), 0);
  DSDisposePtr(back);
}

// Descriptors written by hand from the format: in memory the header is
// {u16 size, u16 type word} in machine order, the type word holding the
// code in its low byte and the flags in its high byte; stored, every 16-bit
// field is big-endian, so the flags byte comes before the code.
TEST_F(FlattenTest, DescriptorGoldenBytes) {
  // Flag 0x40 goes with a name, held as a length byte and the text, padded to an even size. The
  // named cluster takes 4 + 2 + 4 + 3 + 1 = 14 bytes (0x0E). The I32 named "n" takes 4 + 2 = 6 and
  // needs no padding, which makes its cluster 4 + 2 + 6 = 12 (0x0C).
  const struct {
    const char *what;
    std::vector<uInt8> native, stored;
  } rows[] = {
      {"I32", {0x04, 0x00, 0x03, 0x00}, {0x00, 0x04, 0x00, 0x03}},
      {"cluster named \"ab\" of one I32",
       {0x0E, 0x00, 0x50, 0x40, 0x01, 0x00, 0x04, 0x00, 0x03, 0x00, 0x02, 'a', 'b', 0x00},
       {0x00, 0x0E, 0x40, 0x50, 0x00, 0x01, 0x00, 0x04, 0x00, 0x03, 0x02, 'a', 'b', 0x00}},
      {"cluster of an I32 named \"n\"",
       {0x0C, 0x00, 0x50, 0x00, 0x01, 0x00, 0x06, 0x00, 0x03, 0x40, 0x01, 'n'},
       {0x00, 0x0C, 0x00, 0x50, 0x00, 0x01, 0x00, 0x06, 0x40, 0x03, 0x01, 'n'}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<uInt8> out(row.native.size());
    StaticOutputBuf sink(out.data(), int32(out.size()));
    ZRDataWriter writer(&sink, kFlattenVersion, &kBigEndianizer);
    EXPECT_EQ(writer.WriteTD(row.native.data()), int32(row.native.size()));
    EXPECT_EQ(out, row.stored);
    MemInputBuf source(row.stored.data(), int32(row.stored.size()));
    ZRDataReader reader(&source, kFlattenVersion, 0, &kBigEndianizer);
    TypeDesc *back = reader.ReadTD();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::vector<uInt8>(back, back + row.native.size()), row.native);
    DSDisposePtr(back);
  }
}

TEST_F(FlattenTest, EntryPoints) {
  const Bytes i32 = Scalar(0x03).Native();
  const int32 value = 0x01020304;
  LStrHandle h = nullptr;
  ASSERT_EQ(FlattenToLStr(&h, i32.data(), &value, 0), 0);
  // Starting from a null handle, the call allocates one holding a 4-byte count and the 4 data
  // bytes.
  EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(h)), 8);
  EXPECT_EQ((*h)->cnt, 4);
  EXPECT_EQ(std::memcmp(LStrBuf(*h), "\x01\x02\x03\x04", 4), 0);
  // With no place to put the string, the call reports success.
  EXPECT_EQ(FlattenToLStr(nullptr, i32.data(), &value, 0), 0);
  int32 back = 0;
  // The result is 4 whether 3, 4 or 12 bytes are offered. A caller must compare it with the length
  // it passed to notice input that is short or left over.
  EXPECT_EQ(UnflattenDataCore(LStrBuf(*h), 0, i32.data(), &back, 3, 0), 4);
  EXPECT_EQ(UnflattenDataCore(LStrBuf(*h), 0, i32.data(), &back, 4, 0), 4);
  EXPECT_EQ(back, value);
  const uInt8 twelve[12] = {0, 0, 0, 9};
  EXPECT_EQ(UnflattenDataCore(twelve, 0, i32.data(), &back, 12, 0), 4);
  (*h)->cnt = 3;
  // Here short input is an error: a count of 3 cannot hold an I32, even though the fourth byte is
  // still in the block. A null string gives the same code.
  EXPECT_EQ(UnflattenFromLStr(h, i32.data(), &back, 0), 1);
  EXPECT_EQ(UnflattenFromLStr(nullptr, i32.data(), &back, 0), 1);
  DSDisposeHandle(reinterpret_cast<UHandle>(h));
  uInt8 buffer[8];
  // The result points just past the last byte written, so calls can be chained to fill one buffer.
  EXPECT_EQ(FlattenData(buffer, i32.data(), &value), buffer + 4);
  EXPECT_EQ(FlatSize(i32.data(), &value), 4);
  UHandle az = FlattenToAZHandle(nullptr, i32.data(), &value, 0);
  ASSERT_NE(az, nullptr);
  // This handle holds the flattened bytes alone, with no count in front, and must be freed by the
  // AZ call. Its last byte, 4, is the low byte of the value.
  EXPECT_EQ(AZGetHandleSize(az), 4);
  EXPECT_EQ((*az)[3], 4);
  AZDisposeHandle(az);
}

TEST_F(FlattenTest, NullDataSizes) {
  // A writer without an output can still measure. Null data stands for the default value of the
  // type, so the sizes below are the smallest or the fixed ones.
  ZRDataWriter sizer(nullptr, kFlattenVersion, &kBigEndianizer);
  // A fixed string of 6 takes 4 + 6 = 10 bytes and a fixed array of three doubles 4 + 3 * 8 = 28.
  // The cluster takes 16 for the extended real, 1 for the Boolean and 8 for the empty variant, 25
  // together.
  const struct {
    Desc td;
    int32 size;
  } rows[] = {
      {Str(), 4},
      {Str(int32_t(0x80000006)), 10},
      {Str(-1, 0x32), 12},
      {Array({-1, -1}, Scalar(0x03)), 8},
      {Array({int32_t(0x80000003)}, Scalar(0x0A)), 28},
      {Cluster({Scalar(0x0B), Scalar(0x21), Scalar(0x53)}), 25},
      {Measure(6, Cluster({Scalar(0x08), Scalar(0x04)})), 16},
      {Refnum(2), 4},
  };
  for (const auto &row : rows) {
    const Bytes td = row.td.Native();
    EXPECT_EQ(sizer.FlatSize(td.data(), nullptr), row.size);
  }
}

TEST_F(FlattenTest, GatheredArrays) {
  const Bytes element = Scalar(0x03).Native();
  const int32 a[2] = {1, 2}, b[4] = {3, 4, 5, 6};
  const int32 sizes[2] = {2, 3};
  // Each piece gives an element count and a pointer. Pieces need not match rows: 2 and 4 elements
  // together fill the 2 by 3 array, whose rows have 3.
  const FlattenPiece pieces[2] = {{2, a}, {4, b}};
  uInt8 out[8 + 24];
  EXPECT_EQ(FlattenArrayGather(out, element.data(), 2, sizes, 2, pieces), out + sizeof out);
  EXPECT_EQ(std::vector<uInt8>(out, out + sizeof out),
            flat::Builder().Dims({2, 3}).I32(1).I32(2).I32(3).I32(4).I32(5).I32(6).Done());
  // Five elements against 2 * 3 = 6: the mismatch is reported as debug output, which has to be
  // captured to be seen.
  const FlattenPiece short_pieces[2] = {{2, a}, {3, b}};
  const std::string text = CaptureDebugOutput([&] { FlattenArrayGather(out, element.data(), 2, sizes, 2, short_pieces); });
  EXPECT_NE(text.find("FlattenArrayGather expected 6 but wrote 5"), std::string::npos);
}

TEST_F(FlattenTest, XMLEntryPoints) {
  const Bytes i32 = Scalar(0x03).Native();
  int32 value = 1;
  LStrHandle h = nullptr;
  EXPECT_EQ(FlattenToXML(&h, i32.data(), &value, 0), 0);
  // Cleared so that the 1 found afterwards must have come from the text.
  value = 0;
  EXPECT_EQ(UnflattenFromXML(&h, i32.data(), &value, 0), 0);
  EXPECT_EQ(value, 1);
  DSDisposeHandle(reinterpret_cast<UHandle>(h));
  EXPECT_EQ(UnflattenFromXML(nullptr, i32.data(), &value, 0), 1102);
  // Four cleared bytes make a string with count 0. Empty text has its own error, 1103, apart from
  // 1102 for a missing string.
  LStrHandle text = reinterpret_cast<LStrHandle>(DSNewHClr(4));
  EXPECT_EQ(UnflattenFromXML(&text, i32.data(), &value, 0), 1103);
  DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

// Without a destination the text is still read, values included (their
// errors reported), and the value dropped: a small type in place, one
// larger than the in-place room in a block of its own, each holding a
// string that must be freed.
TEST_F(FlattenTest, XMLUnflattenWithoutDestinationReadsAndDrops) {
  // Seventy I32 members and a string handle make 70 * 4 + 4 = 284 bytes, above the 256 checked
  // below; the small cluster takes 8.
  std::vector<Desc> wide(70, Scalar(0x03));
  wide.push_back(Str());
  const Bytes small = Cluster({Scalar(0x03), Str()}).Native(), large = Cluster(wide).Native();
  ASSERT_GT(DataSize(large.data()), 256);
  for (const Bytes *td : {&small, &large}) {
    SCOPED_TRACE(DataSize(td->data()));
    std::vector<uInt8> value(size_t(DataSize(td->data())), 0);
    ASSERT_EQ(InflateDefData(td->data(), value.data()), 0);
    LStrHandle name = reinterpret_cast<LStrHandle>(DSNewHandle(4 + 3));
    (*name)->cnt = 3;
    std::memcpy(LStrBuf(*name), "abc", 3);
    // The string is the last member of both types, so its handle is in the last four bytes
    // whatever the size.
    std::memcpy(value.data() + value.size() - 4, &name, 4);
    LStrHandle xml = nullptr;
    ASSERT_EQ(FlattenToXML(&xml, td->data(), value.data(), 0), 0);
    // Frees the source value, string included, before the leak check starts, leaving the XML text
    // as the input.
    DeflateData(td->data(), value.data(), value.data() + value.size());
    ExpectNoLeak("XML read without a destination", [&] {
      EXPECT_EQ(UnflattenFromXML(&xml, td->data(), nullptr, 0), 0);
      // Cut short, the text no longer holds the value.
      const int32 whole = (*xml)->cnt;
      (*xml)->cnt = whole / 2;
      // The failing read must also release whatever it had built by then, so it runs inside the
      // same leak check.
      EXPECT_NE(UnflattenFromXML(&xml, td->data(), nullptr, 0), 0);
      (*xml)->cnt = whole;
    });
    DSDisposeHandle(reinterpret_cast<UHandle>(xml));
  }
  // A value the type cannot take is the same error with or without one.
  const Bytes i32 = Scalar(0x03).Native();
  const int32 seven = 7;
  LStrHandle xml = nullptr;
  ASSERT_EQ(FlattenToXML(&xml, i32.data(), &seven, 0), 0);
  const std::string text(reinterpret_cast<const char *>(LStrBuf(*xml)), size_t((*xml)->cnt));
  const size_t at = text.find("<Val>7</Val>");
  ASSERT_NE(at, std::string::npos) << text;
  // "<Val>" has five characters, so at + 5 is the digit 7. Replacing one character by another
  // keeps the length, and the count needs no change.
  LStrBuf(*xml)[at + 5] = 'q';
  int32 into = 0;
  const MgErr withDestination = UnflattenFromXML(&xml, i32.data(), &into, 0);
  EXPECT_NE(withDestination, 0);
  // The first error is compared with the second instead of a fixed number, so the test holds
  // whichever code the reader uses for bad digits.
  EXPECT_EQ(UnflattenFromXML(&xml, i32.data(), nullptr, 0), withDestination);
  DSDisposeHandle(reinterpret_cast<UHandle>(xml));
}

}  // namespace
