// Data-space statistics: the handles a value holds and their sizes, found
// by walking descriptors laid out by the test's own descriptor builder,
// with the counts worked out by hand from the handles each case makes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "tests/support/engine_setup.h"
#include "zr/app_services.h"
#include "zr/memory.h"

namespace {

// A DS long string of the text: 4 + length bytes.
UHandle DSString(const std::string &text) {
  UHandle h = DSNewHandle(4 + text.size());
  const int32 n = int32(text.size());
  // The length goes first as a 4-byte count in native byte order, so "abc" makes a handle of 4 + 3
  // = 7 bytes, the size the cases below expect.
  std::memcpy(*h, &n, 4);
  std::memcpy(*h + 4, text.data(), text.size());
  return h;
}

// A one-dimensional array handle of count elements of 4 bytes.
UHandle DSArray(const std::vector<uintptr_t> &elements) {
  UHandle h = DSNewHClr(4 + 4 * elements.size());
  const int32 n = int32(elements.size());
  std::memcpy(*h, &n, 4);
  for (size_t i = 0; i < elements.size(); ++i) {
    // Elements are stored as 32-bit words, so a handle passed as an element survives only if its
    // address fits in 32 bits.
    const uInt32 word = uInt32(elements[i]);
    std::memcpy(*h + 4 + 4 * i, &word, 4);
  }
  return h;
}

void Put(std::vector<uInt8> &data, size_t offset, uintptr_t word) {
  // The word is cut to 32 bits like an array element. The caller must leave 4 bytes at the offset,
  // as nothing here checks the size of the data.
  const uInt32 w = uInt32(word);
  std::memcpy(data.data() + offset, &w, 4);
}

struct Result {
  int32 handles;
  int32 bytes;
};

Result Stats(const tdb::Bytes &td, const std::vector<uInt8> &data) {
  // Starting from -1 keeps a result that was never written apart from a true count of 0.
  Result r{-1, -1};
  CalcDSStats(data.data(), int32(data.size()), td.data(), 0, &r.handles, &r.bytes);
  return r;
}

// Owns the handles a test makes and disposes them after it, also when an expectation fails. The
// two lists are separate because each zone has its own dispose call. A string inside an array is
// kept in its own right, beside the array that refers to it.
class DSStatsTest : public testing::Test {
 protected:
  void SetUp() override { EnsureManagerCore(); }
  void TearDown() override {
    for (UHandle h : made_) DSDisposeHandle(h);
    for (UHandle h : madeAZ_) AZDisposeHandle(h);
  }
  UHandle Keep(UHandle h) {
    made_.push_back(h);
    return h;
  }
  std::vector<UHandle> made_, madeAZ_;
};

TEST_F(DSStatsTest, CountsTheHandlesOfEachKindOfValue) {
  UHandle abc = Keep(DSString("abc"));  // 7 bytes
  UHandle x = Keep(DSString("x"));      // 5
  UHandle yz = Keep(DSString("yz"));    // 6
  // Two elements take 4 + 2 * 4 = 12 bytes. With the strings of 5 and 6 bytes that gives 3 handles
  // and 23 bytes; the cluster case adds "abc" for 4 handles and 30 bytes.
  UHandle strings = Keep(DSArray({uintptr_t(x), uintptr_t(yz)}));  // 12
  UHandle numbers = Keep(DSArray({1, 2, 3}));                      // 16
  UHandle az = AZNewHandle(10);
  madeAZ_.push_back(az);
  UHandle notAHandle = reinterpret_cast<UHandle>(&made_);  // logged, not counted

  const tdb::Desc str = tdb::Str();
  const struct {
    const char *what;
    tdb::Bytes td;
    std::vector<uintptr_t> words;  // the value's 32-bit words
    Result expected;
  } cases[] = {
      {"a number", tdb::Scalar(0x03).Native(), {42}, {0, 0}},
      {"an empty string", str.Native(), {0}, {0, 0}},
      {"a string", str.Native(), {uintptr_t(abc)}, {1, 7}},
      {"a path", tdb::Str(-1, 0x32).Native(), {uintptr_t(abc)}, {1, 7}},
      {"an AZ handle", tdb::Handle(0).Native(), {uintptr_t(az)}, {1, 10}},
      {"an array of numbers: the handle only", tdb::Array({-1}, tdb::Scalar(0x03)).Native(), {uintptr_t(numbers)},
       {1, 16}},
      {"an array of strings: the handle and each string", tdb::Array({-1}, str).Native(), {uintptr_t(strings)},
       {3, 23}},
      {"a cluster of a string, a number and an array of strings",
       tdb::Cluster({str, tdb::Scalar(0x03), tdb::Array({-1}, str)}).Native(),
       {uintptr_t(abc), 7, uintptr_t(strings)},
       {4, 30}},
      {"a measure around a string", tdb::Measure(1, str).Native(), {uintptr_t(abc)}, {1, 7}},
      {"a named type around a string", tdb::NamedType(1, "t.ctl", str).Native(), {uintptr_t(abc)}, {1, 7}},
      {"a string that is not a handle", str.Native(), {uintptr_t(notAHandle)}, {0, 0}},
      {"a cluster cut short by the data space's end",
       tdb::Cluster({str, tdb::Scalar(0x03), tdb::Array({-1}, str)}).Native(), {uintptr_t(abc)}, {0, 0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The data space is exactly as long as the words given. The cut-short cluster thus has 4 bytes
    // where its three members need 12, and not even its valid first string is counted.
    std::vector<uInt8> data(4 * c.words.size());
    for (size_t i = 0; i < c.words.size(); ++i) Put(data, 4 * i, c.words[i]);
    const Result r = Stats(c.td, data);
    EXPECT_EQ(r.handles, c.expected.handles);
    EXPECT_EQ(r.bytes, c.expected.bytes);
  }
}

TEST_F(DSStatsTest, TheDescriptorIsFoundAtItsOffset) {
  UHandle abc = Keep(DSString("abc"));
  tdb::Bytes types = tdb::Scalar(0x03).Native();
  const size_t offset = types.size();
  const tdb::Bytes str = tdb::Str().Native();
  types.insert(types.end(), str.begin(), str.end());
  std::vector<uInt8> data(4);
  Put(data, 0, uintptr_t(abc));
  Result r{-1, -1};
  CalcDSStats(data.data(), 4, types.data(), int32(offset), &r.handles, &r.bytes);
  EXPECT_EQ(r.handles, 1);
  EXPECT_EQ(r.bytes, 7);
  // The same word read through the scalar descriptor at offset 0 counts no handle. The result
  // still holds 1 from the call before, so this also shows that the count is written afresh.
  CalcDSStats(data.data(), 4, types.data(), 0, &r.handles, &r.bytes);
  EXPECT_EQ(r.handles, 0) << "read as a number";
}

TEST_F(DSStatsTest, FatalDescriptorsAndArrays) {
  std::vector<uInt8> word(4, 0);
  EXPECT_DEATH((void)Stats(tdb::Function(0, {}, {}).Native(), word), "what\\?");
  // Two dimensions of 65536: a product past what an array may hold.
  UHandle huge = Keep(DSNewHClr(8));
  // The product is 2^32, which would wrap to 0 in 32 bits. The handle holds the two sizes and no
  // elements, so the walk has to stop on the sizes alone.
  const int32 sizes[2] = {65536, 65536};
  std::memcpy(*huge, sizes, 8);
  Put(word, 0, uintptr_t(huge));
  EXPECT_DEATH((void)Stats(tdb::Array({-1, -1}, tdb::Str()).Native(), word), "allocated array too large");
}

}  // namespace
