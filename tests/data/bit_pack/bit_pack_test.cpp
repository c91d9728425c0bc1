// Bit-packed flatten: golden bit vectors written from the format, round
// trips over many descriptors through both entry pairs, and hostile packed
// and type handles. Every test runs under ExpectNoLeak, which checks that
// no handle is lost.
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/data/data_fixture.h"
#include "tests/support/leak_check.h"
#include "zr/bit_pack.h"
#include "zr/data_compare.h"
#include "zr/fpu.h"
#include "zr/memory.h"
#include "zr/variant.h"

namespace {

using namespace tdb;
using BitPackTest = DataTest;


// A type handle in the word form: {i32 count of 16-bit words, each 16-bit
// field one word in machine order, 32-bit fields high half first}. That is
// the stored big-endian descriptor with the bytes of every word swapped.
UHandle TypeHandle(const Desc &d) {
  // Stored() yields the big-endian form, so the swap below is what turns it into words. The handle
  // is new on each call and the caller disposes of it.
  Bytes bytes = d.Stored();
  // Testing i + 1 rather than i keeps the swap inside the buffer if the length is odd, and an
  // empty descriptor skips the loop without wrapping an unsigned size.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  UHandle h = DSNewHandle(4 + bytes.size());
  // The count is in 16-bit words, so it is half the byte length: a 14-byte cluster descriptor gets
  // count 7.
  Store<int32>(*h, int32(bytes.size() / 2));
  std::memcpy(*h + 4, bytes.data(), bytes.size());
  return h;
}

// Takes the whole handle, count included, so comparing two snapshots catches a change in size or
// count as well as in the payload. A null handle gives an empty vector.
std::vector<uInt8> Bytes_(UHandle h) { return h ? std::vector<uInt8>(*h, *h + DSGetHandleSize(h)) : std::vector<uInt8>{}; }

// The packed handle's count and words.
std::vector<uInt32> Words(UHandle packed) {
  // The length comes from the stored count and not from the handle's size, so this is for handles
  // that a successful call or Packed() has filled. A negative count would turn into a huge size_t
  // in the cast below.
  const int32 n = Load<int32>(*packed);
  std::vector<uInt32> out(static_cast<size_t>(n));
  if (n > 0) std::memcpy(out.data(), *packed + 4, 4 * out.size());
  return out;
}

// The inverse of Words(): a count followed by the words in machine order. The count matches the
// data here; tests that need a mismatched count build their handles themselves.
UHandle Packed(const std::vector<uInt32> &words) {
  UHandle h = DSNewHandle(4 + 4 * words.size());
  Store<int32>(*h, int32(words.size()));
  std::memcpy(*h + 4, words.data(), 4 * words.size());
  return h;
}

// Flattens a value through a variant.
std::vector<uInt32> FlattenViaVariant(const Desc &d, TypedValue &value, MgErr *err = nullptr) {
  ZrVariant *v = nullptr;
  // EXPECT is used because an ASSERT macro returns void, which does not compile in a function that
  // returns a vector.
  EXPECT_EQ(ZrVariantSetValue(&v, value.td(), value.data()), 0);
  UHandle type = TypeHandle(d), packed = nullptr;
  const MgErr e = BitwiseFlatten(0, type, &v, &packed);
  if (err) *err = e;
  // The words are copied out before the handle is disposed of. A failed flatten that leaves packed
  // null comes back as an empty vector, which differs from every expected row.
  std::vector<uInt32> out = packed ? Words(packed) : std::vector<uInt32>{};
  DSDisposeHandle(packed);
  DSDisposeHandle(type);
  ZrVariantDestroy(v, 1);
  return out;
}

// One row of the golden table. An empty value means that the default bytes are kept or, for the
// fixed Booleans, that the elements are written through the array's handle.
struct Golden {
  const char *name;
  Desc td;
  std::vector<uInt8> value;  // the value's bytes in memory
  std::vector<uInt32> words;
};

std::vector<uInt8> Le(std::initializer_list<uInt8> bytes) { return bytes; }
// Copies the object representation, so multi-byte values are in machine order, as they are in a
// value in memory.
template <typename T>
std::vector<uInt8> Of(T v) {
  std::vector<uInt8> b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}
// Joins the parts without padding, because cluster elements lie directly behind one another: a
// U16, a Boolean and an I32 take 7 bytes, with the I32 at offset 3.
std::vector<uInt8> Cat(std::initializer_list<std::vector<uInt8>> parts) {
  std::vector<uInt8> out;
  for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// An EXT takes 10 bytes in memory, whatever sizeof(long double) is, so it goes through ExtStore
// instead of Of().
std::vector<uInt8> Ext(long double x) {
  std::vector<uInt8> b(10);
  ExtStore(x, b.data());
  return b;
}

// Every row is written from the format: bits most significant first,
// filling each word from bit 31 down, a single word right-aligned.
TEST_F(BitPackTest, GoldenVectors) {
  ExpectNoLeak("golden vectors", [&] {
    // The first row has 9 bits, 1 then 10100101, and right-aligned they read 0x1A5. The third has
    // 49: 0x1234, a one, then 32 ones. Fifteen of those finish word 0 as 0x1234FFFF, and the other
    // 17 start at bit 31 of word 1, giving 0xFFFF8000. Negative I8 and I16 values are padded with
    // zeros and not sign-extended, and the 10-byte EXT widens to 128 bits, hence four words.
    const Golden cases[] = {
        {"boolean and U8", Cluster({Scalar(0x21), Scalar(0x05)}), Le({1, 0xA5}), {0x000001A5}},
        {"two I32", Cluster({Scalar(0x03), Scalar(0x03)}), Cat({Of<int32>(1), Of<int32>(2)}), {1, 2}},
        {"U16, boolean, I32", Cluster({Scalar(0x06), Scalar(0x21), Scalar(0x03)}),
         Cat({Of<uInt16>(0x1234), Le({1}), Of<int32>(-1)}), {0x1234FFFF, 0xFFFF8000}},
        {"I16", Scalar(0x02), Of<int16>(-2), {0x0000FFFE}},
        {"I8", Scalar(0x01), Of<int8>(-128), {0x00000080}},
        {"EW enum", Enum(0x16, {"a", "b"}), Of<uInt16>(1), {0x00000001}},
        {"SGL", Scalar(0x09), Of(1.0f), {0x3F800000}},
        {"DBL", Scalar(0x0A), Of(-2.0), {0xC0000000, 0}},
        {"I64", Scalar(0x04), Of<int64_t>(0x0102030405060708), {0x01020304, 0x05060708}},
        {"CSG", Scalar(0x0C), Cat({Of(1.0f), Of(2.0f)}), {0x3F800000, 0x40000000}},
        {"EXT", Scalar(0x0B), Ext(1.0L), {0x3FFF0000, 0, 0, 0}},
        {"DBL with unit", Unit(0x1A, {{1, 1}}), Of(1.0), {0x3FF00000, 0}},
        {"fixed Booleans", Array({FixedBound(3)}, Scalar(0x21)), {}, {0x00000005}},
        {"string skipped", Cluster({Str(), Scalar(0x05)}), Le({0, 0, 0, 0, 0x7F}), {0x0000007F}},
        {"variable array skipped", Cluster({Array({-1}, Scalar(0x03)), Scalar(0x21)}), Le({0, 0, 0, 0, 1}),
         {0x00000001}},
        {"union by selector", Union({Scalar(0x05), Scalar(0x02)}), Of<int16>(1), {0x00000001}},
        {"33 bits", Cluster({Scalar(0x03), Scalar(0x21)}), Cat({Of<int32>(-1), Le({1})}), {0xFFFFFFFF, 0x80000000}},
    };
    for (const auto &c : cases) {
      SCOPED_TRACE(c.name);
      // With true the value starts from its defaults and its fixed arrays already have storage,
      // which the Boolean row below depends on.
      TypedValue value(c.td, true);
      if (std::string(c.name) == "fixed Booleans") {
        UHandle h = value.At<UHandle>();
        ASSERT_NE(h, nullptr);
        const uInt8 bits[] = {1, 0, 1};
        // The three Booleans sit behind the 4-byte dimension size. As bits 1, 0, 1 they pack to
        // binary 101, the 5 in the table.
        std::memcpy(*h + 4, bits, 3);
      } else if (!c.value.empty()) {
        std::memcpy(value.data(), c.value.data(), c.value.size());
      }
      EXPECT_EQ(FlattenViaVariant(c.td, value), c.words) << c.name;
      // The run-time form gives the same words for these types.
      UHandle type = TypeHandle(c.td), packed = nullptr;
      // packed starts null, which the call reports in the debug output while still allocating the
      // handle, so the output is captured here.
      CaptureDebugOutput([&] { EXPECT_EQ(BitwiseFlattenRT(0, type, value.data(), &packed), 0) << c.name; });
      EXPECT_EQ(Words(packed), c.words) << c.name;
      DSDisposeHandle(packed);
      DSDisposeHandle(type);
    }
  });
}

TEST_F(BitPackTest, TypesWithoutABitFormAreSkippedWithAWarning) {
  ExpectNoLeak("types without a bit form", [&] {
    const struct {
      Desc td;
      const char *warning;
    } cases[] = {
        {Cluster({Str(-1, 0x32), Scalar(0x05)}), "Unsupported type in flatten to bit compacted vector."},
        {Cluster({Scalar(0x53), Scalar(0x05)}), "Unsupported type in flatten to bit compacted vector."},
        {Cluster({Refnum(3), Scalar(0x05)}), "Unsupported type in flatten to bit compacted vector."},
        {Cluster({Scalar(0x20), Scalar(0x05)}), "can't flatten old-style boolean"},
    };
    for (const auto &c : cases) {
      TypedValue value(c.td, true);
      // The U8 lies right behind the first element, whose size differs from row to row, so its
      // offset is computed from the type.
      value.Put<uInt8>(0x7F, DataSize(NthTDPtr(value.td(), 0)));
      std::vector<uInt32> words;
      const std::string out = CaptureDebugOutput([&] { words = FlattenViaVariant(c.td, value); });
      EXPECT_NE(out.find(c.warning), std::string::npos) << out;
      // Only the U8's bits remain (the old-style Boolean's 16 zero bits
      // stand in front of them).
      EXPECT_EQ(words, std::vector<uInt32>{0x7F}) << c.warning;
    }
  });
}

// Sets every scalar leaf of a value (fixed arrays already allocated) to a
// value drawn from rng that the bit form can carry.
void Fill(const TypeDesc *td, uInt8 *data, std::mt19937 &rng) {
  // Typedef wrappers are removed first, so that the switch sees the code of the type underneath,
  // as with typedef.ctl in RoundTripTypes().
  td = TDPSkipNames(td);
  const uInt8 code = TDCode(td);
  switch (code) {
    case 0x21:
      // One bit is all that is packed for a Boolean, so a byte other than 0 or 1 could not come
      // back unchanged.
      data[0] = rng() & 1;
      return;
    case 0x09: case 0x19:
      // A random int32 divided by a constant is always finite, whereas random raw bits could form
      // an infinity or a NaN. The other floating-point cases work the same way.
      Store(data, float(int32(rng())) / 7.0f);
      return;
    case 0x0A: case 0x1A:
      Store(data, double(int32(rng())) / 3.0);
      return;
    case 0x0B: case 0x1B:
      ExtStore((long double)int32(rng()) / 3.0L, data);
      return;
    case 0x0C: case 0x1C:
      Store(data, float(int32(rng())) / 7.0f);
      // The second half of a complex number follows the first directly: at 4 for a pair of floats,
      // 8 for doubles and 10 for EXT.
      Store(data + 4, float(int32(rng())) / 9.0f);
      return;
    case 0x0D: case 0x1D:
      Store(data, double(int32(rng())) / 3.0);
      Store(data + 8, double(int32(rng())) / 11.0);
      return;
    case 0x0E: case 0x1E:
      ExtStore((long double)int32(rng()) / 3.0L, data);
      ExtStore((long double)int32(rng()) / 13.0L, data + 10);
      return;
    case 0x50: {
      // A cluster descriptor opens with three 16-bit fields, size, type word and element count, so
      // the first element's descriptor is at byte 6 and the count at byte 4.
      const TypeDesc *e = td + 6;
      int32 offset = 0;
      for (int32 i = 0; i < TDGetU16(td, 4); ++i, e = TDPNext(e)) {
        Fill(e, data + offset, rng);
        // Offsets add up without alignment gaps: after a Boolean and a DBL the next element is at
        // offset 9.
        offset += DataSize(e);
      }
      return;
    }
    case 0x40: {
      UHandle h = Load<UHandle>(data);
      // An array without storage has no elements to fill. The types in RoundTripTypes() use fixed
      // bounds, so their arrays are allocated when the value is made.
      if (!h) return;
      const int32 dims = TDGetU16(td, 4);
      // The element count is the product of the sizes stored in the handle. A 2 by 3 array of U16
      // has 8 bytes of sizes and then 6 elements of 2 bytes each.
      const int32 count = ArrayNumElts(dims, reinterpret_cast<const int32 *>(*h));
      const TypeDesc *e = TDPArrayElement(td);
      for (int32 i = 0; i < count; ++i) Fill(e, *h + 4 * dims + i * DataSize(e), rng);
      return;
    }
    default:
      // Any bit pattern is a valid integer or enum value here. Types that hold handles, such as
      // strings, must not reach this case, since random bytes would overwrite the handle.
      for (int32 i = 0; i < DataSize(td); ++i) data[i] = uInt8(rng());
  }
}

// Types whose values survive a round trip exactly. Strings, paths, unions and variable arrays are
// left out, because they have no bits, are refused on decoding, or are not filled by Fill().
std::vector<Desc> RoundTripTypes() {
  std::vector<Desc> out;
  for (uInt8 code : {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x21})
    out.push_back(Scalar(code));
  out.push_back(Enum(0x15, {"x"}));
  out.push_back(Enum(0x17, {"x", "y"}));
  out.push_back(Unit(0x19, {{2, 1}}));
  out.push_back(Unit(0x1E, {{2, 1}}));
  // The leading Boolean pushes every later field off its natural boundary. The fields take 1 + 8 +
  // 1 + 128 + 16 = 154 bits, so the EXT starts at bit 10 and straddles words; the result is 5
  // words.
  out.push_back(Cluster({Scalar(0x21), Scalar(0x05), Scalar(0x21), Scalar(0x0B), Scalar(0x02)}).Name("mixed"));
  out.push_back(Cluster({Cluster({Scalar(0x21), Scalar(0x0D)}), Scalar(0x21), Cluster({Scalar(0x01)})}));
  out.push_back(Array({FixedBound(5)}, Scalar(0x21)));
  out.push_back(Array({FixedBound(2), FixedBound(3)}, Scalar(0x06)));
  // Each element takes 1 + 64 + 64 = 129 bits, so the three start at bits 0, 129 and 258, each one
  // bit further into its word than the last.
  out.push_back(Array({FixedBound(3)}, Cluster({Scalar(0x21), Scalar(0x0A), Scalar(0x0C)})));
  out.push_back(Cluster({Array({FixedBound(4)}, Scalar(0x01)), Scalar(0x21), Array({FixedBound(1)}, Scalar(0x0E))}));
  // Here each array element is a cluster that holds a handle of its own, so packing has to follow
  // handles inside handles. The whole value is 2 x 3 = 6 bits.
  out.push_back(Cluster({Array({FixedBound(2)}, Cluster({Array({FixedBound(3)}, Scalar(0x21))}))}));
  out.push_back(NamedType(0, "typedef.ctl", Cluster({Scalar(0x07), Scalar(0x21)})));
  return out;
}

TEST_F(BitPackTest, RoundTripsThroughVariants) {
  ExpectNoLeak("round trips through variants", [&] {
    // A constant seed makes a failing value come up again on the next run. The generator runs on
    // across types and rounds, so each round draws new values.
    std::mt19937 rng(12345);
    for (const Desc &d : RoundTripTypes()) {
      for (int round = 0; round < 3; ++round) {
        TypedValue value(d, true);
        Fill(value.td(), value.data(), rng);
        ZrVariant *v = nullptr;
        ASSERT_EQ(ZrVariantSetValue(&v, value.td(), value.data()), 0);
        UHandle type = TypeHandle(d), packed = nullptr;
        ASSERT_EQ(BitwiseFlatten(0, type, &v, &packed), 0);
        const int32 bits = TDBitSize(value.td());
        // The bit count is rounded up to whole words: 32 bits need 1 word and 33 need 2.
        EXPECT_EQ(Load<int32>(*packed), (bits + 31) / 32);
        // The variant is created by the call, so back starts null and is destroyed separately from
        // v.
        ZrVariant *back = nullptr;
        ASSERT_EQ(BitwiseUnflatten(0, &packed, type, &back), 0);
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->data, nullptr);
        // The comparison goes by type rather than by raw bytes, because the arrays of the two
        // values live in different handles.
        EXPECT_EQ(CompareData(value.td(), value.data(), back->data), 0) << TDCode(TDPSkipNames(value.td()));
        ZrVariantDestroy(back, 1);
        ZrVariantDestroy(v, 1);
        DSDisposeHandle(packed);
        DSDisposeHandle(type);
      }
    }
  });
}

TEST_F(BitPackTest, RoundTripsThroughCallerStorage) {
  ExpectNoLeak("round trips through caller storage", [&] {
    std::mt19937 rng(777);
    for (const Desc &d : RoundTripTypes()) {
      // back needs its defaults as well: this entry decodes into storage the caller has prepared
      // and refuses a fixed array whose handle is null.
      TypedValue value(d, true), back(d, true);
      Fill(value.td(), value.data(), rng);
      // The handle is made exactly large enough, 4 bytes of count plus the rounded-up words, so
      // this covers the path where flattening finds proper storage.
      UHandle type = TypeHandle(d), packed = DSNewHClr(4 + 4 * size_t((TDBitSize(value.td()) + 31) / 32));
      ASSERT_EQ(BitwiseFlattenRT(0, type, value.data(), &packed), 0);
      std::string out = CaptureDebugOutput([&] { ASSERT_EQ(BitwiseUnflattenRT(0, &packed, type, back.data()), 0); });
      EXPECT_EQ(out.find("inconsistent"), std::string::npos) << out;
      EXPECT_EQ(CompareData(value.td(), value.data(), back.data()), 0) << TDCode(TDPSkipNames(value.td()));
      DSDisposeHandle(packed);
      DSDisposeHandle(type);
    }
  });
}

// Unflattening must leave the caller's packed words and type words as they
// were (a short type used to have its first word shifted in place).
TEST_F(BitPackTest, UnflattenLeavesTheCallersHandlesAlone) {
  ExpectNoLeak("unflatten", [&] {
    const Desc d = Cluster({Scalar(0x21), Scalar(0x05)});
    UHandle type = TypeHandle(d), packed = Packed({0x000001A5});
    // The snapshots are taken before both unflatten calls and compared only after the final
    // flatten, so a change made by any of the three calls shows up.
    const std::vector<uInt8> typeBefore = Bytes_(type), packedBefore = Bytes_(packed);
    TypedValue out(d, true);
    ASSERT_EQ(BitwiseUnflattenRT(0, &packed, type, out.data()), 0);
    EXPECT_EQ(out.At<uInt8>(0), 1);
    EXPECT_EQ(out.At<uInt8>(1), 0xA5);
    ZrVariant *v = nullptr;
    ASSERT_EQ(BitwiseUnflatten(0, &packed, type, &v), 0);
    EXPECT_EQ(Load<uInt8>(static_cast<uInt8 *>(v->data) + 1), 0xA5);
    UHandle again = nullptr;
    ASSERT_EQ(BitwiseFlatten(0, type, &v, &again), 0);
    EXPECT_EQ(Bytes_(type), typeBefore);
    EXPECT_EQ(Bytes_(packed), packedBefore);
    // This is the round trip the other way, from packed words to a value and back, and it must
    // reproduce the count and handle size as well as the word.
    EXPECT_EQ(Bytes_(again), packedBefore);
    ZrVariantDestroy(v, 1);
    DSDisposeHandle(again);
    DSDisposeHandle(packed);
    DSDisposeHandle(type);
  });
}

// Strings carry no bits: caller storage gets an empty string and its old
// handle is freed, not dropped.
TEST_F(BitPackTest, StringsComeBackEmpty) {
  ExpectNoLeak("strings", [&] {
    const Desc d = Cluster({Str(), Scalar(0x05)});
    TypedValue out(d, true);
    UHandle text = DSNewHandle(7);
    Store<int32>(*text, 3);
    std::memcpy(*text + 4, "abc", 3);
    // The value owns the string from here on. The decode is expected to free it when it stores
    // null, so the test does not dispose of it and a dropped handle would show as a leak.
    out.Put(text);
    UHandle type = TypeHandle(d), packed = Packed({0x42});
    ASSERT_EQ(BitwiseUnflattenRT(0, &packed, type, out.data()), 0);
    EXPECT_EQ(out.At<UHandle>(), nullptr);
    // The string handle occupies the first 4 bytes of the value although it adds nothing to the
    // packed word, so the U8 is at offset 4.
    EXPECT_EQ(out.At<uInt8>(4), 0x42);
    ZrVariant *v = nullptr;
    ASSERT_EQ(BitwiseUnflatten(0, &packed, type, &v), 0);
    EXPECT_EQ(Load<UHandle>(v->data), nullptr);
    EXPECT_EQ(Load<uInt8>(static_cast<uInt8 *>(v->data) + 4), 0x42);
    ZrVariantDestroy(v, 1);
    DSDisposeHandle(packed);
    DSDisposeHandle(type);
  });
}

TEST_F(BitPackTest, FlattenRTAllocatesAMissingOrShortHandle) {
  ExpectNoLeak("missing or short handle", [&] {
    const Desc d = Cluster({Scalar(0x03), Scalar(0x21)});
    TypedValue value(d, true);
    value.Put<int32>(-1);
    value.Put<uInt8>(1, 4);
    UHandle type = TypeHandle(d);
    // The type has 33 bits, so it needs 4 + 2 x 4 = 12 bytes. One run starts with no handle, the
    // other with one that has room for the count alone.
    for (UHandle start : {static_cast<UHandle>(nullptr), DSNewHClr(4)}) {
      UHandle packed = start;
      const std::string out =
          CaptureDebugOutput([&] { ASSERT_EQ(BitwiseFlattenRT(0, type, value.data(), &packed), 0); });
      // start is only tested for null here, to choose the expected message. The handle to read and
      // free is packed, since the call may have had to allocate or grow it.
      EXPECT_NE(out.find(start ? "should be allocated properly!" : "should be allocated!"), std::string::npos) << out;
      EXPECT_EQ(Words(packed), (std::vector<uInt32>{0xFFFFFFFF, 0x80000000}));
      DSDisposeHandle(packed);
    }
    DSDisposeHandle(type);
  });
}

TEST_F(BitPackTest, TypeRequiresBitwiseFlatten) {
  ExpectNoLeak("bit form query", [&] {
    // The first number is the answer and the second the word count. An I16, a Boolean or a U32
    // alone needs no flattening, but a U8, a DBL or a cluster does, even a cluster that fits one
    // word. I32 plus Boolean is 33 bits, hence 2 words.
    const struct {
      Desc td;
      int32 required, words;
    } cases[] = {
        {Scalar(0x03), 0, 1},      {Scalar(0x02), 0, 1},
        {Scalar(0x21), 0, 1},      {Enum(0x17, {"a"}), 0, 1},
        {Scalar(0x05), 1, 1},      {Enum(0x15, {"a"}), 1, 1},
        {Scalar(0x0A), 1, 2},      {Cluster({Scalar(0x21), Scalar(0x05)}), 1, 1},
        {Cluster({Scalar(0x03), Scalar(0x21)}), 1, 2},
        {NamedType(0, "t.ctl", Scalar(0x07)), 0, 1},
    };
    for (const auto &c : cases) {
      UHandle type = TypeHandle(c.td);
      // The outputs start at -1, which no row expects, so one that is never written fails the
      // comparison.
      int32 required = -1, words = -1;
      ASSERT_EQ(TypeRequiresBitwiseFlatten(0, type, &required, &words), 0);
      EXPECT_EQ(required, c.required);
      EXPECT_EQ(words, c.words);
      // A nonzero first argument is refused, and so is a null output pointer.
      EXPECT_EQ(TypeRequiresBitwiseFlatten(1, type, &required, &words), 1);
      EXPECT_EQ(TypeRequiresBitwiseFlatten(0, type, nullptr, &words), 1);
      DSDisposeHandle(type);
    }
  });
}

// A type handle written word by word from the format: each 16-bit field is
// one word in machine order, and the type word holds the code in its low
// byte, so a cluster is 0x0050. Guards against reading the code from the
// high byte of the type word.
UHandle TypeWords(std::initializer_list<uInt16> words) {
  // The words are copied as given, without swapping, so the test does not depend on the conversion
  // in TypeHandle().
  UHandle h = DSNewHandle(4 + 2 * words.size());
  Store<int32>(*h, int32(words.size()));
  std::memcpy(*h + 4, words.begin(), 2 * words.size());
  return h;
}

TEST_F(BitPackTest, HandWrittenTypeWordsAreAccepted) {
  ExpectNoLeak("hand-written type words", [&] {
    // {size 14, cluster, 2 elements: {4, Boolean}, {4, U8}}.
    UHandle cluster = TypeWords({14, 0x0050, 2, 4, 0x0021, 4, 0x0005});
    int32 required = -1, words = -1;
    ASSERT_EQ(TypeRequiresBitwiseFlatten(0, cluster, &required, &words), 0);
    EXPECT_EQ(required, 1);
    EXPECT_EQ(words, 1);
    const uInt8 value[2] = {1, 0xA5};
    // Eight bytes hold the count and one word, which is enough for the cluster's 1 + 8 = 9 bits.
    UHandle packed = DSNewHClr(8);
    ASSERT_EQ(BitwiseFlattenRT(0, cluster, value, &packed), 0);
    EXPECT_EQ(Words(packed), std::vector<uInt32>{0x000001A5});
    // The caller's words are left as they were.
    const uInt16 expected[7] = {14, 0x0050, 2, 4, 0x0021, 4, 0x0005};
    EXPECT_EQ(std::memcmp(*cluster + 4, expected, sizeof expected), 0);
    DSDisposeHandle(packed);
    DSDisposeHandle(cluster);

    // {size 4, I32}: a type that needs no bit packing.
    UHandle i32 = TypeWords({4, 0x0003});
    ASSERT_EQ(TypeRequiresBitwiseFlatten(0, i32, &required, &words), 0);
    EXPECT_EQ(required, 0);
    EXPECT_EQ(words, 1);
    DSDisposeHandle(i32);
    // The code in the high byte is not an I32 (it reads as void with flags).
    UHandle swapped = TypeWords({4, 0x0300});
    // The I32 query above left 0 in required, so it is reset; otherwise a successful call that did
    // not write it would look like the wrong answer.
    required = -1;
    // Either outcome is accepted, a refusal or some other type, as long as the word is not taken
    // for an I32, which would give 0.
    if (TypeRequiresBitwiseFlatten(0, swapped, &required, &words) == 0) {
      EXPECT_NE(required, 0);
    }
    DSDisposeHandle(swapped);
  });
}

TEST_F(BitPackTest, UnflattenDefaultsAndRefusals) {
  ExpectNoLeak("defaults and refusals", [&] {
    // A null packed handle: the type's default in the variant, nothing in
    // caller storage.
    const Desc d = Cluster({Scalar(0x03), Array({FixedBound(2)}, Scalar(0x05))});
    UHandle type = TypeHandle(d), none = nullptr;
    ZrVariant *v = nullptr;
    ASSERT_EQ(BitwiseUnflatten(0, &none, type, &v), 0);
    // A value built from its defaults is the reference, with the array's two elements allocated,
    // so the comparison also covers the storage behind the handle.
    TypedValue defaults(d, true);
    EXPECT_EQ(CompareData(defaults.td(), defaults.data(), v->data), 0);
    ZrVariantDestroy(v, 1);
    EXPECT_EQ(BitwiseUnflattenRT(0, &none, type, defaults.data()), 0);
    DSDisposeHandle(type);

    // Unions, paths and sub-arrays have no decoding.
    for (const Desc &refused : {Union({Scalar(0x05), Scalar(0x02)}), Cluster({Str(-1, 0x32)}),
                                Array({FixedBound(1)}, Scalar(0x05), 0x4F)}) {
      // A real packed word is needed, since a null handle is answered with defaults, as shown
      // above, and would not exercise the refusal.
      UHandle t = TypeHandle(refused), packed = Packed({0});
      TypedValue out(refused, true);
      std::string text = CaptureDebugOutput([&] { EXPECT_EQ(BitwiseUnflattenRT(0, &packed, t, out.data()), 1); });
      EXPECT_TRUE(text.find("Invalid Type for BitwiseUnflatten") != std::string::npos ||
                  text.find("Why are we flattening a subarray") != std::string::npos)
          << text;
      ZrVariant *w = nullptr;
      CaptureDebugOutput([&] { EXPECT_EQ(BitwiseUnflatten(0, &packed, t, &w), 1); });
      // A refused type must not leave a half-built variant behind, so there is nothing to destroy
      // here.
      EXPECT_EQ(w, nullptr);
      DSDisposeHandle(packed);
      DSDisposeHandle(t);
    }
  });
}

TEST_F(BitPackTest, CallerArraysMustBePreallocated) {
  ExpectNoLeak("caller arrays", [&] {
    const Desc d = Array({FixedBound(3)}, Scalar(0x05));
    // Three U8 elements make 24 bits, right-aligned in the word: the top byte is unused and the
    // elements are 1, 2 and 3.
    UHandle type = TypeHandle(d), packed = Packed({0x00010203});
    UHandle none = nullptr;
    std::string text = CaptureDebugOutput([&] { EXPECT_EQ(BitwiseUnflattenRT(0, &packed, type, &none), 1); });
    EXPECT_NE(text.find("prealloced correctly"), std::string::npos) << text;
    // Wrong stored size: reported, decoded anyway.
    UHandle wrong = DSNewHClr(4 + 3);
    Store<int32>(*wrong, 2);
    text = CaptureDebugOutput([&] { EXPECT_EQ(BitwiseUnflattenRT(0, &packed, type, &wrong), 1); });
    EXPECT_NE(text.find("Data Size does match type descriptor"), std::string::npos) << text;
    EXPECT_EQ(std::vector<uInt8>(*wrong + 4, *wrong + 7), (std::vector<uInt8>{1, 2, 3}));
    // Too small for the elements: refused before anything is written.
    UHandle small = DSNewHClr(4 + 2);
    Store<int32>(*small, 3);
    CaptureDebugOutput([&] { EXPECT_EQ(BitwiseUnflattenRT(0, &packed, type, &small), 1); });
    DSDisposeHandle(small);
    DSDisposeHandle(wrong);
    DSDisposeHandle(packed);
    DSDisposeHandle(type);
  });
}

// Malformed packed handles: a bad count is refused; a vector shorter than
// the type reads its missing bits as 0 and never past the handle.
TEST_F(BitPackTest, HostilePackedHandles) {
  ExpectNoLeak("hostile packed handles", [&] {
    const Desc d = Cluster({Scalar(0x0A), Scalar(0x03)});
    UHandle type = TypeHandle(d);
    const auto make = [](int32 count, int32 bytes) {
      UHandle h = DSNewHClr(size_t(bytes));
      // bytes is the size of the whole handle, count included, so a 2-byte handle cannot take the
      // count at all.
      if (bytes >= 4) Store<int32>(*h, count);
      return h;
    };
    // The type has 64 + 32 = 96 bits, so a full handle has 3 words in 16 bytes. Twelve bytes hold
    // only 2 of the 3 words claimed. For the huge count, 4 + 4 x 0x7FFFFFFF wraps to 0 in 32-bit
    // arithmetic, so a size check done that way would let it through. Too few words is not an
    // error, and neither is none.
    const struct {
      const char *name;
      int32 count, bytes;
      MgErr result;
    } cases[] = {
        {"negative count", -1, 16, 1},        {"count past the handle", 3, 12, 1},
        {"huge count", 0x7FFFFFFF, 8, 1},     {"handle without a count", 0, 2, 1},
        {"empty vector", 0, 4, 0},            {"short vector", 1, 8, 0},
    };
    for (const auto &c : cases) {
      UHandle packed = make(c.count, c.bytes);
      TypedValue out(d, true);
      out.Put<int32>(99, 8);
      CaptureDebugOutput([&] { EXPECT_EQ(BitwiseUnflattenRT(0, &packed, type, out.data()), c.result) << c.name; });
      ZrVariant *v = nullptr;
      EXPECT_EQ(BitwiseUnflatten(0, &packed, type, &v), c.result) << c.name;
      if (v) ZrVariantDestroy(v, 1);
      DSDisposeHandle(packed);
    }
    // A short vector: the double's high word is 0x40000000, the rest zeros.
    UHandle packed = Packed({0x40000000});
    TypedValue out(d, true);
    // The nonzero value makes the later check meaningful: a 0 there must have been written by the
    // decode and cannot be left over.
    out.Put<int32>(99, 8);
    CaptureDebugOutput([&] { EXPECT_EQ(BitwiseUnflattenRT(0, &packed, type, out.data()), 0); });
    EXPECT_EQ(out.At<double>(), 2.0);
    EXPECT_EQ(out.At<int32>(8), 0);
    DSDisposeHandle(packed);
    DSDisposeHandle(type);
  });
}

TEST_F(BitPackTest, HostileTypeHandlesAndArguments) {
  ExpectNoLeak("hostile type handles", [&] {
    const Desc d = Cluster({Scalar(0x03)});
    UHandle good = TypeHandle(d);
    // The type's words without their count, so each case below can pair them with a count of its
    // own or damage a copy.
    const std::vector<uInt8> body(*good + 4, *good + DSGetHandleSize(good));
    const auto make = [&](int32 count, std::vector<uInt8> bytes) {
      UHandle h = DSNewHandle(4 + bytes.size());
      Store<int32>(*h, count);
      if (!bytes.empty()) std::memcpy(*h + 4, bytes.data(), bytes.size());
      return h;
    };
    std::vector<uInt8> badSize = body;
    badSize[1] = 0x7F;  // the size word (its low byte, word form) claims more than there is
    std::vector<uInt8> badChild = body;
    // The cluster's size, type and count words take the first 6 bytes, so the element's descriptor
    // starts at index 6.
    badChild[6 + 1] = 0x40;  // the element's size word
    std::vector<uInt8> saturated = body;
    saturated[0] = saturated[1] = 0xFF;  // a top-level cluster's size word saturated at 0xFFFF
    // In order: no words, a size word alone, the byte length given as the count, which claims
    // twice the words present, a negative count, and the three damaged bodies with their right
    // count.
    std::vector<UHandle> hostile = {make(0, {}), make(1, {0, 8}), make(int32(body.size()), body),
                                    make(-3, body), make(int32(body.size() / 2), badSize),
                                    make(int32(body.size() / 2), badChild), make(int32(body.size() / 2), saturated)};
    TypedValue value(d, true);
    ZrVariant *v = nullptr;
    ASSERT_EQ(ZrVariantSetValue(&v, value.td(), value.data()), 0);
    // The packed word is well formed, so the refusals in the loop come from the type handle.
    UHandle packed = Packed({1});
    for (UHandle type : hostile) {
      UHandle out = nullptr;
      int32 required, words;
      EXPECT_EQ(BitwiseFlatten(0, type, &v, &out), 1);
      EXPECT_EQ(BitwiseFlattenRT(0, type, value.data(), &out), 1);
      // Both flatten calls share out, and neither may allocate a handle before it has accepted the
      // type.
      EXPECT_EQ(out, nullptr);
      EXPECT_EQ(BitwiseUnflattenRT(0, &packed, type, value.data()), 1);
      ZrVariant *w = nullptr;
      EXPECT_EQ(BitwiseUnflatten(0, &packed, type, &w), 1);
      EXPECT_EQ(TypeRequiresBitwiseFlatten(0, type, &required, &words), 1);
      DSDisposeHandle(type);
    }
    // Null arguments and flag words.
    UHandle out = nullptr;
    ZrVariant *none = nullptr;
    EXPECT_EQ(BitwiseFlatten(1, good, &v, &out), 1);
    EXPECT_EQ(BitwiseFlatten(0, nullptr, &v, &out), 1);
    EXPECT_EQ(BitwiseFlatten(0, good, nullptr, &out), 1);
    // Here the pointer is valid but the variant it points to is null, which is refused like a null
    // pointer.
    EXPECT_EQ(BitwiseFlatten(0, good, &none, &out), 1);
    EXPECT_EQ(BitwiseFlatten(0, good, &v, nullptr), 1);
    EXPECT_EQ(BitwiseFlattenRT(0, good, nullptr, &out), 1);
    EXPECT_EQ(BitwiseUnflatten(0, nullptr, good, &none), 1);
    EXPECT_EQ(BitwiseUnflatten(0, &packed, good, nullptr), 1);
    EXPECT_EQ(BitwiseUnflattenRT(2, &packed, good, value.data()), 1);
    EXPECT_EQ(out, nullptr);
    // A type that reaches past the variant's value, or lays out handles the
    // value does not hold, is refused instead of read.
    const Desc wider = Cluster({Scalar(0x03), Scalar(0x0A)});
    // A string handle is 4 bytes, just like the stored I32, so a check on size alone would accept
    // this type and then follow the integer as a pointer.
    const Desc handles = Cluster({Str()});
    for (const Desc &t : {wider, handles}) {
      UHandle type = TypeHandle(t);
      EXPECT_EQ(BitwiseFlatten(0, type, &v, &out), 1);
      DSDisposeHandle(type);
    }
    EXPECT_EQ(out, nullptr);
    ZrVariantDestroy(v, 1);
    DSDisposeHandle(packed);
    DSDisposeHandle(good);
  });
}

}  // namespace
