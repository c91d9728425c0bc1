// Flattened data from outside: seeded random round trips over many
// descriptors, and a table of malformed inputs each of which must give its
// error without a crash and without allocating more than the input holds.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fixtures/flat_builder.h"
#include "tests/data/data_fixture.h"
#include "tests/data/random_filler.h"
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
using FlattenHostileTest = DataTest;

// Type draws a random descriptor, and the two overrides supply the leaf values and array sizes
// when a value of that descriptor is filled. Both draw on the same random state, so one seed fixes
// the whole sequence, and an added or removed draw changes every descriptor and value after it.
class Generator : public RandomFiller {
 public:
  using RandomFiller::RandomFiller;

  // Builds a descriptor by recursion, with the outermost call at depth 0. Arrays and clusters pass
  // depth + 1 to their elements.
  Desc Type(int depth) {
    static const uint8_t kScalars[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
                                       0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x21};
    // The first four cases don't recurse, so drawing from just those past depth 2 ends the
    // recursion: containers can appear at depths 0, 1 and 2, and whatever is made at depth 3 is a
    // leaf. Above that limit half of the eight draws give a container.
    switch (depth > 2 ? Pick(4) : Pick(8)) {
      case 0: return Pick(4) ? Scalar(kScalars[Pick(sizeof kScalars)]) : Unit(0x19, {{1, 1}});
      case 1: return Pick(4) ? Scalar(kScalars[Pick(sizeof kScalars)]) : Enum(0x16, {"a", "b", "c"});
      case 2: return Str();
      case 3: return Pick(2) ? Str(-1, 0x32) : Measure(6, Cluster({Scalar(0x08), Scalar(0x04)}));
      case 4: case 5: {
        // One or two dimensions, each -1 and so of variable size; ArraySizes picks the real sizes
        // at fill time.
        std::vector<int32_t> dims(size_t(1 + Pick(2)), -1);
        // Array elements are never arrays themselves: a cluster holds them.
        Desc element = Type(depth + 1);
        // Byte 2 of the native form holds the type code, and 0x40 is the array's. Such an element
        // is wrapped in a cluster of one.
        if (element.Native()[2] == 0x40) element = Cluster({element});
        return Array(dims, element);
      }
      default: {
        std::vector<Desc> elements;
        for (int i = 0, n = 1 + Pick(4); i < n; ++i) elements.push_back(Type(depth + 1));
        return Cluster(elements);
      }
    }
  }

 protected:
  // Writes one random value at data and returns true, or returns false for a type it does not
  // handle. The place must already hold a valid value, since the path case loads what is there.
  bool FillLeaf(const TypeDesc *td, uInt8 *data) override {
    const uInt8 code = TDCode(td);
    // The low four bits give the plain number type under a unit or enum code: 0x19 is stored as
    // type 9 and 0x16 as type 6. Code 0x21 lies outside this range and ends at the default case.
    if (code >= 1 && code <= 30) {
      const double x = std::uniform_real_distribution<double>(-1e6, 1e6)(rng_);
      ConvertNum(kNumDouble, &x, code & 0x0F, data);
      // Codes 12 to 14 are pairs whose parts have the type three below. For 0x0D that is 0x0A, a
      // DBL, written at half the pair's size so that the second part is set too.
      if ((code & 0x0F) >= 12) ConvertNum(kNumDouble, &x, (code & 0x0F) - 3, data + NumTypeSize(code) / 2);
      return true;
    }
    switch (code) {
      case TypeCode::String: {
        // Lengths run from 0 to 8, so empty strings are covered as well.
        std::string text(size_t(Pick(9)), 'x');
        for (char &c : text) c = char('a' + Pick(26));
        PutString(data, text);
        return true;
      }
      case TypeCode::Path: {
        // The path already held is passed in and whatever the call leaves in p is stored back, so
        // the value doesn't keep an outdated handle.
        Path p = Load<Path>(data);
        const char *texts[] = {"/a/b", "/x", "rel/ative"};
        const char *text = texts[Pick(3)];
        EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(text), int32(std::strlen(text)), &p), 0);
        Store(data, p);
        return true;
      }
      default: return false;
    }
  }

  // Each size is 0 to 3, so empty arrays are common and a 2-D array has at most nine elements.
  std::vector<int32> ArraySizes(int32 dims) override {
    std::vector<int32> sizes(static_cast<size_t>(dims));
    for (int32 &s : sizes) s = Pick(4);
    return sizes;
  }
};

TEST_F(FlattenHostileTest, SeededRoundTripsOverManyDescriptors) {
  // A fixed seed makes a failing round come up again on the next run.
  Generator gen(20261212);
  for (int round = 0; round < 300; ++round) {
    const Bytes td = gen.Type(0).Native();
    ASSERT_EQ(TDValidate(td.data(), int32(td.size()), false), 0);
    const int32 size = DataSize(td.data());
    // The spare byte keeps the buffer from being empty should the data size be 0.
    std::vector<uInt8> a(size_t(size) + 1), b(size_t(size) + 1);
    // Defaults must be in place before Fill, because filling a path reads the handle already
    // there.
    ASSERT_EQ(InflateDefData(td.data(), a.data()), 0);
    ASSERT_EQ(InflateDefData(td.data(), b.data()), 0);
    gen.Fill(td.data(), a.data());
    // b is not reset between the two passes, so the second one reads into a value that still holds
    // the handles of the first.
    for (int32 flags : {int32(0), int32(kFlatOld450)}) {
      LStrHandle h = nullptr;
      ASSERT_EQ(FlattenToLStr(&h, td.data(), a.data(), flags), 0);
      ASSERT_EQ(FlatSizeFlags(td.data(), a.data(), flags), (*h)->cnt);
      ASSERT_EQ(UnflattenFromLStr(h, td.data(), b.data(), flags), 0) << round;
      EXPECT_EQ(CompareData(td.data(), a.data(), b.data()), 0) << round;
      // Flattening the value read back and comparing bytes also catches differences that
      // CompareData might accept.
      LStrHandle again = nullptr;
      ASSERT_EQ(FlattenToLStr(&again, td.data(), b.data(), flags), 0);
      EXPECT_EQ(LStrCmp(*h, *again), 0);
      DSDisposeHandle(reinterpret_cast<UHandle>(h));
      DSDisposeHandle(reinterpret_cast<UHandle>(again));
    }
    DeflateData(td.data(), a.data(), a.data() + size);
    DeflateData(td.data(), b.data(), b.data() + size);
  }
}

// One malformed input. The text in what is more than a label: a row with "preallocation" in it
// skips the default inflation below, so rewording it changes the test.
struct Hostile {
  const char *what;
  Desc td;
  flat::Bytes bytes;
  // The error the reader itself reports; UnflattenDataOrFree shows failure only through its count.
  MgErr expected;
};

TEST_F(FlattenHostileTest, MalformedDataIsRefused) {
  // Lengths and counts that the input cannot back give 116: 200000 I32 need 800000 bytes where 96
  // follow. The product 0x10000 * 0x10000 is 2^32, which wraps to 0 in 32 bits and would pass for
  // an empty array if unchecked. In the inner array row the first cluster is good and the second
  // claims 0x01000000 DBLs with nothing left, so the check must use the remaining bytes, not the
  // total.
  const std::vector<Hostile> rows = {
      {"200000 I32 in 100 bytes", Array({-1}, Scalar(0x03)),
       flat::Builder().I32(200000).Raw(flat::Bytes(96, 0)).Done(), 116},
      {"string longer than the input", Str(), flat::Builder().I32(0x7FFFFFF0).Raw({1, 2, 3}).Done(), 116},
      {"string of negative length", Str(), flat::Builder().I32(-5).Done(), 116},
      {"string one byte short", Str(), flat::Builder().I32(4).Raw({1, 2, 3}).Done(), 116},
      {"negative dimension", Array({-1}, Scalar(0x05)), flat::Builder().I32(-1).Done(), 116},
      {"negative dimension beside an empty one", Array({-1, -1}, Scalar(0x05)), flat::Builder().Dims({0, -5}).Done(), 116},
      {"dimensions whose product overflows", Array({-1, -1}, Scalar(0x05)),
       flat::Builder().Dims({0x10000, 0x10000}).Done(), 116},
      {"2-D strings claiming a million", Array({-1, -1}, Str()), flat::Builder().Dims({1000, 1000}).I32(0).Done(), 116},
      {"inner array claiming more than is left", Array({-1}, Cluster({Array({-1}, Scalar(0x0A))})),
       flat::Builder().Dims({2}).Dims({1}).F64(1).Dims({0x01000000}).Done(), 116},
      {"empty arrays claiming elements", Array({-1}, Cluster({Array({-1}, Scalar(0x0A))})),
       flat::Builder().Dims({0x00FFFFFF}).Done(), 116},
      {"truncated I32", Scalar(0x03), flat::Bytes{0, 0, 1}, 74},
      {"truncated cluster", Cluster({Scalar(0x03), Scalar(0x0A)}), flat::Builder().I32(1).U16(0).Done(), 74},
      {"no bytes for a DBL", Scalar(0x0A), flat::Bytes{}, 1},
      {"path without its magic", Str(-1, 0x32), flat::Builder().Raw({'P', 'T', 'H', '1'}).U32(4).U32(0).Done(), 74},
      {"path body cut short", Str(-1, 0x32), flat::Builder().Raw({'P', 'T', 'H', '0'}).U32(40).U32(0).Done(), 74},
      {"path with a bad kind", Str(-1, 0x32), flat::Builder().Raw({'P', 'T', 'H', '0'}).U32(4).U16(9).U16(0).Done(), 74},
      {"fixed array of the wrong preallocation", Array({int32_t(0x80000002)}, Scalar(0x03)),
       flat::Builder().Dims({2}).I32(1).I32(2).Done(), 74},
      {"sub-strings are not read", Str(-1, 0x3F), flat::Builder().Str("a").Done(), 1},
      {"unions are not read", Union({Scalar(0x03)}), flat::Builder().I32(0).Done(), 1},
      {"unknown external object", ExtObject(5), flat::Builder().I32(0).Done(), 74},
      {"handle bytes from outside", Handle(5), flat::Builder().U32(0x12345678).Done(), 74},
      {"pointer bytes from outside", Desc(0x34), flat::Builder().U32(0x12345678).Done(), 74},
      {"time-stamp flavour around a short layout", Measure(6, Scalar(0x02)), flat::Bytes{1}, 74},
      {"timestamp cut short", Measure(6, Cluster({Scalar(0x08), Scalar(0x04)})), flat::Bytes(12, 0), 74},
  };
  for (const Hostile &row : rows) {
    const Bytes td = row.td.Native();
    const int32 size = DataSize(td.data());
    std::vector<uInt8> value(size_t(size) + 1, 0);
    // The wrongly preallocated fixed array stays without storage; other
    // values start from their default where the type has one.
    if (std::string(row.what).find("preallocation") == std::string::npos) (void)InflateDefData(td.data(), value.data());
    MemInputBuf source(row.bytes.empty() ? nullptr : row.bytes.data(), int32(row.bytes.size()));
    MgErr err;
    {
      // The reader lives only in this block, so its error is copied out before the same value goes
      // through the entry point.
      ZRDataReader reader(&source, kFlattenVersion, 0, &kBigEndianizer);
      reader.ReadData(td.data(), value.data(), 1);
      err = reader.Error();
    }
    EXPECT_EQ(err, row.expected) << row.what;
    // Through the entry point the value keeps no handle of the failed read.
    const int32 used = UnflattenDataOrFree(row.bytes.data(), 0, td.data(), value.data(), int32(row.bytes.size()), 0);
    // One more than the input size marks failure, as no successful read can use that many bytes.
    EXPECT_EQ(used, int32(row.bytes.size()) + 1) << row.what;
    DeflateData(td.data(), value.data(), value.data() + size);
  }
}

// Handles and pointers hold addresses of this process: never written out.
TEST_F(FlattenHostileTest, AddressesAreNeverFlattened) {
  const Bytes handle = Handle(5).Native();
  UHandle h = AZNewHandle(4);
  // The size query has no error to return and just gives 0; the refusal shows in FlattenToLStr,
  // which leaves out null.
  EXPECT_EQ(FlatSize(handle.data(), &h), 0);
  LStrHandle out = nullptr;
  EXPECT_EQ(FlattenToLStr(&out, handle.data(), &h, 0), 1);
  EXPECT_EQ(out, nullptr);
  AZDisposeHandle(h);
}

// A zero-dimension array holds exactly one element.
TEST_F(FlattenHostileTest, ZeroDimensionArrays) {
  const Bytes td = Array({}, Str()).Native();
  // With no dimensions there is no size in front, so the flat form is just the string: four count
  // bytes and two letters.
  const auto bytes = flat::Builder().Str("ab").Done();
  UHandle h = nullptr;
  ASSERT_EQ(InflateDefData(td.data(), &h), 0);
  EXPECT_EQ(UnflattenDataCore(bytes.data(), 0, td.data(), &h, int32(bytes.size()), 0), int32(bytes.size()));
  LStrHandle s = nullptr;
  ASSERT_EQ(FlattenToLStr(&s, td.data(), &h, 0), 0);
  EXPECT_EQ(std::vector<uInt8>(LStrBuf(*s), LStrBuf(*s) + (*s)->cnt), bytes);
  DSDisposeHandle(reinterpret_cast<UHandle>(s));
  DeflateData(td.data(), &h, &h + 1);
}

// A bounded array whose capacity passes the array limit can only be read
// with every array taken as variable; emptying it frees the elements read.
TEST_F(FlattenHostileTest, OverLimitBoundedArrayReadAsVariableIsEmptiedWhole) {
  ExpectNoLeak("over-limit bounded array", [&] {
    const Bytes td = Array({0x30000000}, Str()).Native();
    const auto bytes = flat::Builder().I32(1).Str("ab").Done();
    UHandle h = nullptr;
    ASSERT_EQ(UnflattenDataCore(bytes.data(), 0, td.data(), &h, int32(bytes.size()), kFlatArraysVariable),
              int32(bytes.size()));
    ASSERT_NE(h, nullptr);
    // Taken before DeflateData, which frees the handle.
    const int32 arrayBytes = DSGetHandleSize(h);
    // The count returned covers the array's own block plus its one string, 4 bytes of count and 2
    // letters. A smaller result would mean the element was passed over.
    EXPECT_EQ(DeflateData(td.data(), &h, &h + 1), arrayBytes + 4 + 2);
    EXPECT_EQ(h, nullptr);
  });
}

// A huge claim must fail before anything is allocated for it.
TEST_F(FlattenHostileTest, LargeClaimsAllocateNothing) {
  const Bytes td = Array({-1}, Scalar(0x03)).Native();
  const auto bytes = flat::Builder().I32(200000).Raw(flat::Bytes(96, 0)).Done();
  UHandle h = nullptr;
  MemCounters before, after;
  DSGetCounters(&before);
  // The input is 4 + 96 = 100 bytes, so failure returns 101.
  EXPECT_EQ(UnflattenDataCore(bytes.data(), 0, td.data(), &h, int32(bytes.size()), 0), 101);
  DSGetCounters(&after);
  EXPECT_EQ(h, nullptr);
  // The counters are compared as a whole, so even a block made and freed again during the read
  // would show.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(FlattenHostileTest, MalformedDescriptorsAreRefused) {
  struct Row {
    const char *what;
    flat::Bytes bytes;
    const Endianizer *table;
    MgErr expected;
  };
  const Bytes good = Cluster({Scalar(0x03), Str()}).Stored();
  flat::Bytes badCount = good;
  // In stored order the count's low byte is at offset 5; the cluster really has two elements.
  badCount[5] = 9;  // claims nine elements
  flat::Bytes longer = good;
  // Offset 1 is the low byte of the descriptor's size, which now runs ten bytes past the end.
  longer[1] = uint8_t(good.size() + 10);
  const std::vector<Row> rows = {
      {"size 2", {0x00, 0x02, 0x00, 0x03}, &kBigEndianizer, 74},
      {"size below the header", {0x00, 0x03, 0x00}, &kBigEndianizer, 74},
      {"size past the input", longer, &kBigEndianizer, 74},
      {"element count past the body", badCount, &kBigEndianizer, 74},
      {"native order", good, &kNativeEndianizer, 53},
      {"nothing at all", {}, &kBigEndianizer, 1},
  };
  for (const Row &row : rows) {
    MemInputBuf source(row.bytes.empty() ? nullptr : row.bytes.data(), int32(row.bytes.size()));
    ZRDataReader reader(&source, kFlattenVersion, 0, row.table);
    // A refused descriptor comes back as null, so there is nothing to free here.
    EXPECT_EQ(reader.ReadTD(), nullptr) << row.what;
    EXPECT_EQ(reader.Error(), row.expected) << row.what;
  }
}

}  // namespace
