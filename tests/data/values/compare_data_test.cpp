// Comparing values: equality by bytes and handles, and numeric order.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/data/arrays/array_handles.h"
#include "tests/data/data_fixture.h"
#include "zr/data_compare.h"
#include "zr/data_size.h"
#include "zr/memory.h"
#include "zr/numeric.h"
#include "zr/strings.h"
#include "zr/typed_data.h"
#include "zr/variant.h"

namespace {

using namespace tdb;
using CompareDataTest = DataTest;

// CompareData only tells doubles apart by their bits here, so the test checks its result against
// zero, while CompareNumeric has to return the exact order, -1, 0 or 1.
TEST_F(CompareDataTest, NumbersCompareByBytesAndByValue) {
  const Bytes dbl = Scalar(0x0A).Native();
  const double one = 1.0, two = 2.0;
  EXPECT_NE(CompareData(TD(dbl), &one, &two), 0);
  EXPECT_EQ(CompareData(TD(dbl), &one, &one), 0);
  EXPECT_EQ(CompareNumeric(TD(dbl), &one, &two), -1);
  EXPECT_EQ(CompareNumeric(TD(dbl), &two, &one), 1);
  // With a NaN on either side CompareNumeric returns -1, so swapping the operands does not flip
  // the sign. Zeros of either sign are numerically equal although their sign bits differ.
  const double nan = std::numeric_limits<double>::quiet_NaN(), plus = 0.0, minus = -0.0;
  EXPECT_EQ(CompareNumeric(TD(dbl), &nan, &one), -1);
  EXPECT_EQ(CompareNumeric(TD(dbl), &one, &nan), -1);
  EXPECT_EQ(CompareNumeric(TD(dbl), &plus, &minus), 0);
  EXPECT_NE(CompareData(TD(dbl), &plus, &minus), 0);  // different bits
}

TEST_F(CompareDataTest, NumericOrderOfEveryIntegerWidth) {
  const Bytes i64 = Scalar(0x04).Native(), u64 = Scalar(0x08).Native(), u32 = Scalar(0x07).Native();
  const Bytes el = Enum(0x17, {"a", "b"}).Native(), i8 = Scalar(0x01).Native();
  const int64 m = -1, p = 1;
  EXPECT_EQ(CompareNumeric(TD(i64), &m, &p), -1);
  // Read as unsigned, -1 is 0xFFFFFFFFFFFFFFFF and so orders above 1, the reverse of the signed
  // result for the same bytes.
  EXPECT_EQ(CompareNumeric(TD(u64), &m, &p), 1);  // all ones is the largest
  // 0x80000000 would be negative as a signed 32-bit number, so a result of 1 shows that the
  // comparison is unsigned.
  const uInt32 big = 0x80000000u, small = 1;
  EXPECT_EQ(CompareNumeric(TD(u32), &big, &small), 1);
  EXPECT_EQ(CompareNumeric(TD(el), &big, &small), 1);  // enums as unsigned
  const int8 neg = -3, pos = 2;
  EXPECT_EQ(CompareNumeric(TD(i8), &neg, &pos), -1);
  const Bytes ext = Scalar(0x0B).Native();
  uInt8 e1[10], e2[10];
  const double a = 1.5, b = 2.5;
  // The extended operands are made by converting doubles, since the test holds them only as
  // 10-byte buffers. Codes 10 and 11 are the 0x0A and 0x0B of the descriptors.
  ConvertNum(10, &a, 11, e1);
  ConvertNum(10, &b, 11, e2);
  EXPECT_EQ(CompareNumeric(TD(ext), e1, e2), -1);
  const Bytes str = Str().Native();
  // Here 0 means that the type has no numeric order, not that the operands are equal: 1.5 and 2.5
  // differ.
  EXPECT_EQ(CompareNumeric(TD(str), &a, &b), 0);  // not a number
}

TEST_F(CompareDataTest, StringsAndNullHandles) {
  const Bytes str = Str().Native();
  UHandle empty = StringHandle(""), ab = StringHandle("ab"), abc = StringHandle("abc");
  UHandle null = nullptr;
  // CompareData takes the address of the handle slot, and a null handle counts as an empty string.
  // With "ab" and "abc" the shared prefix ties, so the shorter string orders first.
  EXPECT_EQ(CompareData(TD(str), &null, &empty), 0);
  EXPECT_LT(CompareData(TD(str), &ab, &abc), 0);
  EXPECT_GT(CompareData(TD(str), &abc, &ab), 0);
  EXPECT_EQ(CompareData(TD(str), &ab, &ab), 0);
  for (UHandle h : {empty, ab, abc}) DSDisposeHandle(h);
}

TEST_F(CompareDataTest, ArraysCountThenSizesThenElements) {
  const Bytes a1 = Array({-1}, Scalar(0x03)).Native(), a2 = Array({-1, -1}, Scalar(0x03)).Native();
  UHandle x = NewArray({2}, {1, 2}), y = NewArray({3}, {1, 2, 3}), z = NewArray({2}, {1, 5});
  // Two elements against three gives -1 on the count. x and z have equal counts, so the second
  // elements, 2 and 5, decide.
  EXPECT_EQ(CompareData(TD(a1), &x, &y), -1);
  EXPECT_LT(CompareData(TD(a1), &x, &z), 0);
  // Sizes 0x3 and 2x0 both multiply to zero elements. Such arrays are equal to each other and to a
  // null handle, whatever their dimension sizes say.
  UHandle e1 = NewArray({0, 3}, {}), e2 = NewArray({2, 0}, {});
  EXPECT_EQ(CompareData(TD(a2), &e1, &e2), 0);
  UHandle null = nullptr;
  EXPECT_EQ(CompareData(TD(a2), &e1, &null), 0);
  // Arrays of strings walk their elements.
  const Bytes as = Array({-1}, Str()).Native();
  // Each array handle is a 4-byte count followed by two 4-byte string handles, 12 bytes in all.
  UHandle s1 = DSNewHandle(12), s2 = DSNewHandle(12);
  UHandle t[4] = {StringHandle("a"), StringHandle("b"), StringHandle("a"), StringHandle("c")};
  const int32 two = 2;
  std::memcpy(*s1, &two, 4);
  std::memcpy(*s2, &two, 4);
  // t[0] and t[1] go to s1, t[2] and t[3] to s2. The two "a" strings are separate handles, so they
  // tie only if their text is compared; "b" against "c" then decides.
  std::memcpy(*s1 + 4, &t[0], 8);
  std::memcpy(*s2 + 4, &t[2], 8);
  EXPECT_LT(CompareData(TD(as), &s1, &s2), 0);
  // Deflating frees the strings along with the array handle, so the handles in t must not be
  // disposed again.
  DeflateData(TD(as), &s1, &s1 + 1);
  DeflateData(TD(as), &s2, &s2 + 1);
  for (UHandle h : {x, y, z, e1, e2}) DSDisposeHandle(h);
}

TEST_F(CompareDataTest, ClusterWithStringsReturnsTheStringResult) {
  const Bytes td = Cluster({Scalar(0x03), Str()}).Native();
  uInt8 a[8], b[8];
  const int32 n = 7;
  UHandle sa = StringHandle("a"), sb = StringHandle("b");
  std::memcpy(a, &n, 4);
  std::memcpy(b, &n, 4);
  std::memcpy(a + 4, &sa, 4);
  std::memcpy(b + 4, &sb, 4);
  // The numbers are both 7, so the string decides, and its result must come through unchanged
  // rather than reduced to a sign.
  EXPECT_EQ(CompareData(TD(td), a, b), LStrHandleCmp(reinterpret_cast<LStrHandle>(sa), reinterpret_cast<LStrHandle>(sb)));
  EXPECT_LT(CompareData(TD(td), a, b), 0);
  DSDisposeHandle(sa);
  DSDisposeHandle(sb);
}

// A corrupt selector must not make two values look equal (and must not
// raise an alert from the data layer).
TEST_F(CompareDataTest, UnionWithBadSelectorIsEqualToNothing) {
  const Bytes td = Union({Scalar(0x03), Scalar(0x03), Scalar(0x03)}).Native();
  uInt8 a[6] = {}, b[6] = {};
  const int16 five = 5, zero = 0;
  std::memcpy(a, &five, 2);
  std::memcpy(b, &zero, 2);
  EXPECT_NE(CompareData(TD(td), a, b), 0);
  // Even the same bytes compared with themselves are unequal while the selector is 5, because only
  // 0 to 2 name one of the three alternatives.
  EXPECT_NE(CompareData(TD(td), a, a), 0);
  EXPECT_EQ(CompareData(TD(td), b, b), 0);
  const int16 one = 1;
  std::memcpy(a, &one, 2);
  // The bytes after the selectors are all zero, so selector 1 against 0 alone gives the 1.
  EXPECT_EQ(CompareData(TD(td), a, b), 1);
}

TEST_F(CompareDataTest, VariantsByTypeThenValue) {
  const Bytes td = Scalar(0x53).Native();
  const Bytes i32 = Scalar(0x03).Native();
  // Each variant gets its own copy of the descriptor and value, so a and b can only be equal by
  // content, not by shared pointers.
  auto make = [&](int32 value) {
    ZrVariant *v = ZrVariantNew();
    v->type = DSNewPtr(i32.size());
    std::memcpy(v->type, i32.data(), i32.size());
    v->data = DSNewPtr(4);
    std::memcpy(v->data, &value, 4);
    return v;
  };
  ZrVariant *a = make(3), *b = make(3), *c = make(4), *none = nullptr;
  EXPECT_EQ(CompareData(TD(td), &a, &b), 0);
  EXPECT_NE(CompareData(TD(td), &a, &c), 0);
  // A null variant orders after one with a value, and two nulls are equal.
  EXPECT_EQ(CompareData(TD(td), &a, &none), -1);
  EXPECT_EQ(CompareData(TD(td), &none, &a), 1);
  EXPECT_EQ(CompareData(TD(td), &none, &none), 0);
  for (ZrVariant *v : {a, b, c}) ZrVariantDestroy(v, 1);
}

}  // namespace
