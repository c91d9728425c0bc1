// The type cast through big-endian bytes.
#include <cstring>
#include <string>
#include <vector>

#include "data/convert/convert_internal.h"
#include "tests/data/data_fixture.h"
#include "zr/data_size.h"
#include "zr/memory.h"
#include "zr/strings.h"
#include "zr/typed_data.h"

namespace {

using namespace tdb;
using TypeCastTest = DataTest;

// Builds the handle by hand: a 4-byte count followed by the raw bytes. An empty list still gives a
// real handle with count 0, not a null one. The caller owns the result and must dispose of it.
LStrHandle TypeCastText(const std::vector<uInt8> &bytes) {
  LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHandle(4 + bytes.size()));
  (*h)->cnt = int32(bytes.size());
  // An empty vector may hand out a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!bytes.empty()) std::memcpy(LStrBuf(*h), bytes.data(), bytes.size());
  return h;
}
// Copies the bytes out, so the result outlives the handle. A null handle and a count of 0 both
// come back empty, so tests that care about the difference check the handle itself.
std::vector<uInt8> BytesOf(LStrHandle h) {
  return h ? std::vector<uInt8>(LStrBuf(*h), LStrBuf(*h) + (*h)->cnt) : std::vector<uInt8>();
}
// Reads the leading count word only, which is the element count just for one-dimensional arrays. A
// null handle counts as 0.
int32 ArrayCount(UHandle h) {
  int32 n = 0;
  if (h) std::memcpy(&n, *h, 4);
  return n;
}

TEST_F(TypeCastTest, NumbersAndStrings) {
  const Bytes i32 = Scalar(0x03).Native(), str = Str().Native();
  const int32 value = 0x01020304;
  LStrHandle s = nullptr;
  ASSERT_EQ(TypeCastCore(i32.data(), str.data(), &value, &s, 0), 0);
  EXPECT_EQ(BytesOf(s), (std::vector<uInt8>{1, 2, 3, 4}));
  int32 back = 0;
  // The value of a string type is its handle, so the cast takes the address of the handle on
  // either side.
  ASSERT_EQ(TypeCastCore(str.data(), i32.data(), &s, &back, 0), 0);
  EXPECT_EQ(back, value);
  LStrHandle three = TypeCastText({1, 2, 3});
  ASSERT_EQ(TypeCastCore(str.data(), i32.data(), &three, &back, 0), 0);
  // Bytes fill the number from its high end: 1, 2, 3 land in the top three bytes. The low byte is
  // 0 and not the 4 left in back by the previous cast.
  EXPECT_EQ(back, 0x01020300);
  for (LStrHandle h : {s, three}) DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

TEST_F(TypeCastTest, StringsIntoArrays) {
  const Bytes str = Str().Native(), u32s = Array({-1}, Scalar(0x07)).Native(), dbls = Array({-1}, Scalar(0x0A)).Native();
  LStrHandle ten = TypeCastText({0, 0, 0, 1, 0, 0, 0, 2, 9, 9});
  UHandle a = nullptr, d = nullptr;
  // Ten bytes hold two whole 4-byte elements; the trailing 9, 9 are dropped without an error.
  ASSERT_EQ(TypeCastCore(str.data(), u32s.data(), &ten, &a, 0), 0);
  ASSERT_EQ(ArrayCount(a), 2);
  uInt32 words[2];
  std::memcpy(words, *a + 4, 8);
  EXPECT_EQ(words[0], 1u);
  EXPECT_EQ(words[1], 2u);
  // The same ten bytes hold one 8-byte double, with two bytes left over.
  ASSERT_EQ(TypeCastCore(str.data(), dbls.data(), &ten, &d, 0), 0);
  EXPECT_EQ(ArrayCount(d), 1);
  // An array of doubles back to a string is its flattened elements.
  LStrHandle s = nullptr;
  ASSERT_EQ(TypeCastCore(dbls.data(), str.data(), &d, &s, 0), 0);
  // Eight bytes and no count word: the array's size is not part of the cast result.
  EXPECT_EQ(BytesOf(s), (std::vector<uInt8>{0, 0, 0, 1, 0, 0, 0, 2}));
  DSDisposeHandle(a);
  DSDisposeHandle(d);
  DSDisposeHandle(reinterpret_cast<UHandle>(s));
  DSDisposeHandle(reinterpret_cast<UHandle>(ten));
}

TEST_F(TypeCastTest, EnumsClampToTheLastItem) {
  const Bytes u8 = Scalar(0x05).Native(), eb = Enum(0x15, {"a", "b", "c"}).Native();
  const uInt8 seven = 7;
  uInt8 out = 0;
  // Three items allow the values 0 to 2, so 7 is stored as 2.
  ASSERT_EQ(TypeCastCore(u8.data(), eb.data(), &seven, &out, 0), 0);
  EXPECT_EQ(out, 2);
}

TEST_F(TypeCastTest, OldBooleanLayout) {
  const Bytes bools = Array({-1}, Scalar(0x21)).Native(), str = Str().Native(), boolean = Scalar(0x21).Native();
  // In memory a Boolean takes one byte, after the 4-byte count. Seventeen is one more than a
  // 16-bit word can hold, which forces a second word in the packed form.
  UHandle a = DSNewHClr(4 + 17);
  const int32 n = 17;
  std::memcpy(*a, &n, 4);
  (*a)[4] = (*a)[4 + 16] = 1;
  LStrHandle s = nullptr;
  ASSERT_EQ(TypeCastCore(bools.data(), str.data(), &a, &s, 1), 0);
  // Elements fill each word from its top bit down: element 0 gives 0x80 in the first byte, element
  // 16 gives 0x80 in the third.
  EXPECT_EQ(BytesOf(s), (std::vector<uInt8>{0x80, 0, 0x80, 0}));
  const uInt8 yes = 1;
  // The string from the array cast is reused as destination, so this also covers shrinking a live
  // handle from four bytes to two.
  ASSERT_EQ(TypeCastCore(boolean.data(), str.data(), &yes, &s, 1), 0);
  EXPECT_EQ(BytesOf(s), (std::vector<uInt8>{0x80, 0}));
  uInt8 back = 0;
  ASSERT_EQ(TypeCastCore(str.data(), boolean.data(), &s, &back, 1), 0);
  EXPECT_EQ(back, 1);
  DSDisposeHandle(a);
  DSDisposeHandle(reinterpret_cast<UHandle>(s));
}

TEST_F(TypeCastTest, ClustersGoThroughTheFlattenedForm) {
  const Bytes cluster = Cluster({Scalar(0x02), Scalar(0x0A)}).Native(), str = Str().Native();
  const Bytes clusters = Array({-1}, Cluster({Scalar(0x02), Scalar(0x0A)})).Native();
  // Cluster fields are packed without padding: the int16 sits at 0 and the double at 2, ten bytes
  // in all. Hence memcpy instead of a struct.
  uInt8 value[10];
  const int16 i = 3;
  const double x = 1.0;
  std::memcpy(value, &i, 2);
  std::memcpy(value + 2, &x, 8);
  LStrHandle s = nullptr;
  ASSERT_EQ(TypeCastCore(cluster.data(), str.data(), value, &s, 0), 0);
  EXPECT_EQ(BytesOf(s), (std::vector<uInt8>{0, 3, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
  uInt8 back[10] = {};
  ASSERT_EQ(TypeCastCore(str.data(), cluster.data(), &s, back, 0), 0);
  EXPECT_EQ(std::memcmp(back, value, 10), 0);
  // Twenty-five bytes make two clusters; the five left over do not matter.
  std::vector<uInt8> bytes = BytesOf(s);
  bytes.insert(bytes.end(), bytes.begin(), bytes.end());
  bytes.insert(bytes.end(), {1, 2, 3, 4, 5});
  LStrHandle more = TypeCastText(bytes);
  UHandle array = nullptr;
  ASSERT_EQ(TypeCastCore(str.data(), clusters.data(), &more, &array, 0), 0);
  EXPECT_EQ(ArrayCount(array), 2);
  DSDisposeHandle(reinterpret_cast<UHandle>(s));
  DSDisposeHandle(reinterpret_cast<UHandle>(more));
  DSDisposeHandle(array);
  // A string element that claims more than is left runs out inside the
  // last element.
  const Bytes strings = Array({-1}, Str()).Native();
  LStrHandle cut = TypeCastText({0, 0, 0, 5, 'a'});
  UHandle texts = nullptr;
  EXPECT_EQ(TypeCastCore(str.data(), strings.data(), &cut, &texts, 0), 1);
  // Walks the array with its descriptor to release whatever the failed cast left, strings inside
  // it included; disposing of the outer handle alone would not reach those. The end pointer limits
  // the walk to this one handle.
  DeflateData(strings.data(), &texts, &texts + 1);
  DSDisposeHandle(reinterpret_cast<UHandle>(cut));
}

// A null source is not an error: it resets the destination to its empty value. The string handle
// ends up null, so the test has nothing to dispose of.
TEST_F(TypeCastTest, NullSourceEmptiesTheDestination) {
  const Bytes str = Str().Native(), i32 = Scalar(0x03).Native();
  LStrHandle s = TypeCastText({1, 2});
  ASSERT_EQ(TypeCastCore(i32.data(), str.data(), nullptr, &s, 0), 0);
  EXPECT_EQ(s, nullptr);
  int32 n = 5;
  ASSERT_EQ(TypeCastCore(str.data(), i32.data(), nullptr, &n, 0), 0);
  EXPECT_EQ(n, 0);
}

}  // namespace
