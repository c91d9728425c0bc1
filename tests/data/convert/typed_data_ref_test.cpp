// Typed references: numbers and time stamps read and written across types,
// variants looked through, element iteration, array edits and scratch
// values.
#include <cstring>
#include <string>
#include <vector>

#include "data/values/values_internal.h"
#include "tests/data/data_fixture.h"
#include "zr/memory.h"
#include "zr/numeric.h"
#include "zr/strings.h"
#include "zr/variant.h"

namespace {

using namespace tdb;
using TypedDataRefTest = DataTest;

// Takes the words from most to least significant, the reverse of the order in which they are
// assigned. The stamp is a signed 64-bit count of seconds plus a fraction in units of 2^-64, so a
// fractionHigh of 0x80000000 adds one half.
QJTime Stamp(uInt32 secondsHigh, uInt32 secondsLow, uInt32 fractionHigh, uInt32 fractionLow) {
  QJTime t;
  t.fractionLow = fractionLow;
  t.fractionHigh = fractionHigh;
  t.secondsLow = secondsLow;
  t.secondsHigh = secondsHigh;
  return t;
}

// A time-stamp descriptor: measurement flavour 6 around its 16 bytes.
Desc TimeStampDesc() { return Measure(kFlavourTimestamp, Cluster({Scalar(0x04), Scalar(0x08)})); }

TEST_F(TypedDataRefTest, TimeStampsAsSeconds) {
  const struct {
    QJTime stamp;
    double seconds;
  } cases[] = {
      {Stamp(0, 1, 0x80000000u, 0), 1.5},
      {Stamp(0, 0, 0x40000000u, 0), 0.25},
      {Stamp(1, 0, 0, 0), 4294967296.0},
      {Stamp(0xFFFFFFFFu, 0xFFFFFFFEu, 0x80000000u, 0), -1.5},  // -1.5 in two's complement
      {Stamp(0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0), -1.0},
  };
  TypedValue v(TimeStampDesc(), false);
  // The reference points at v's storage, so each Put in the loop below is seen without building a
  // new one.
  TypedDataRef ref(v.td(), v.data());
  for (const auto &c : cases) {
    SCOPED_TRACE(c.seconds);
    v.Put(c.stamp);
    double seconds = 0;
    ASSERT_EQ(ref.GetDouble(&seconds), 0);
    EXPECT_EQ(seconds, c.seconds);
    int32 whole = 0;
    ASSERT_EQ(ref.GetI32(&whole), 0);
    // The expected value comes from the library's rounding, since 4294967296 does not fit an
    // int32. Ties go to even: 1.5 gives 2 and -1.5 gives -2.
    EXPECT_EQ(whole, RndToNearest(c.seconds));
  }
  // Setting from seconds goes through the time stamp's own conversion.
  ASSERT_EQ(ref.SetDouble(2.75), 0);
  QJTime out;
  ASSERT_EQ(ref.GetTimeStamp(&out), 0);
  EXPECT_EQ(QJTimeSeconds(out), 2);
  // 0.75 of 2^64 is 0xC000000000000000.
  EXPECT_EQ(QJTimeFraction(out), 0xC000000000000000ull);
  // A number reference takes a time stamp as its seconds.
  TypedValue d(Scalar(0x0A), false);
  TypedDataRef dref(d.td(), d.data());
  ASSERT_EQ(dref.SetTimeStamp(Stamp(0, 3, 0x80000000u, 0)), 0);
  EXPECT_EQ(d.At<double>(), 3.5);
}

TEST_F(TypedDataRefTest, NumbersAcrossTypes) {
  TypedValue i16(Scalar(0x02), false), dbl(Scalar(0x0A), false), e(Enum(0x15, {"a", "b", "c"}), false);
  TypedValue s(Str(), false);
  TypedDataRef r16(i16.td(), i16.data()), rdbl(dbl.td(), dbl.data()), re(e.td(), e.data()), rs(s.td(), s.data());
  ASSERT_EQ(rdbl.SetDouble(2.5), 0);
  ASSERT_EQ(r16.Assign(rdbl), 0);
  EXPECT_EQ(i16.At<int16>(), 2);  // ties to even
  ASSERT_EQ(r16.SetDouble(1e5), 0);
  EXPECT_EQ(i16.At<int16>(), 32767);  // a real saturates
  ASSERT_EQ(r16.SetI32(0x10005), 0);
  EXPECT_EQ(i16.At<int16>(), 5);  // an integer keeps its low bytes
  // Enums take and give plain numbers through a reference; 2 is the index of the last item.
  ASSERT_EQ(re.SetI32(2), 0);
  double d = 0;
  ASSERT_EQ(re.GetDouble(&d), 0);
  EXPECT_EQ(d, 2.0);
  // A string is no number.
  EXPECT_EQ(rs.GetDouble(&d), kErrArg);
  EXPECT_EQ(rs.SetI32(1), kErrArg);
  // The reference is numeric here, but the requested code 0x30 is not a number type, so the read
  // is refused.
  EXPECT_EQ(rdbl.Get(0x30, &d), kErrArg);
}

TEST_F(TypedDataRefTest, VariantsAreLookedThrough) {
  const Bytes dbl = Scalar(0x0A).Native();
  const double pi = 3.25;
  ZrVariant *inner = nullptr;
  ASSERT_EQ(ZrVariantSetValue(&inner, dbl.data(), &pi), 0);
  ZrVariant *outer = nullptr;
  const Bytes variant = Scalar(0x53).Native();
  // The value of a variant type is the ZrVariant pointer, so its address is passed. This nests one
  // variant in another, and the reference must go through both to reach the double.
  ASSERT_EQ(ZrVariantSetValue(&outer, variant.data(), &inner), 0);
  TypedDataRef ref(variant.data(), &outer);
  EXPECT_EQ(ref.Code(), TypeCode::DBL);
  double d = 0;
  ASSERT_EQ(ref.GetDouble(&d), 0);
  EXPECT_EQ(d, 3.25);
  ZrVariant *empty = nullptr;
  TypedDataRef none(variant.data(), &empty);
  // A null variant has no type to look through to: it reports Void and null data instead of
  // failing.
  EXPECT_EQ(none.Code(), TypeCode::Void);
  EXPECT_EQ(none.Data(), nullptr);
  ZrVariantDispose(&outer);
  ZrVariantDispose(&inner);
}

TEST_F(TypedDataRefTest, CountsAndIterators) {
  TypedValue c(Cluster({Scalar(0x03), Scalar(0x0A), Scalar(0x02)}), false);
  // Field offsets are packed: int32 at 0, double at 4, int16 at 12.
  c.Put<int32>(7);
  c.Put<double>(1.5, 4);
  c.Put<int16>(-3, 12);
  TypedDataRef ref(c.td(), c.data());
  EXPECT_EQ(ref.Count(), 3);
  std::vector<double> seen;
  TypedDataIter it = ref.IteratorAt(0);
  // Every step moves by the size of the current field and changes type with it, so three different
  // number types can be read as doubles in one loop.
  for (int32 i = 0; i < 3; ++i, ++it) {
    double d;
    ASSERT_EQ((*it).GetDouble(&d), 0);
    seen.push_back(d);
  }
  EXPECT_EQ(seen, (std::vector<double>{7, 1.5, -3}));
  double last;
  ASSERT_EQ((*ref.IteratorAt(2)).GetDouble(&last), 0);
  EXPECT_EQ(last, -3);
  // A scalar has one element and cannot be stepped past it.
  TypedValue n(Scalar(0x03), false);
  TypedDataRef scalar(n.td(), n.data());
  EXPECT_EQ(scalar.Count(), 1);
  TypedDataIter one = scalar.IteratorAt(0);
  // Stepping too far only writes a debug message. The iterator stays on its element, as the
  // unchanged data pointer shows.
  const std::string out = CaptureDebugOutput([&] { one.Advance(1); });
  EXPECT_NE(out.find("cannot advance"), std::string::npos) << out;
  EXPECT_EQ((*one).Data(), n.data());
  // Arrays count their elements; a null handle has none.
  TypedValue a(Array({-1}, Scalar(0x03)), false);
  TypedDataRef aref(a.td(), a.data());
  EXPECT_EQ(aref.Count(), 0);
  TypedArrayRef arr(aref);
  const int32 values[3] = {4, 5, 6};
  ASSERT_EQ(arr.FillFrom(kNumInt32, values, 3), 0);
  // aref was made while the handle was still null. It refers to the place that holds the handle,
  // so it sees the array that arr allocated.
  EXPECT_EQ(aref.Count(), 3);
  int32 sum = 0;
  for (TypedDataIter e = arr.begin(); e != arr.end(); ++e) {
    int32 v;
    ASSERT_EQ((*e).GetI32(&v), 0);
    sum += v;
  }
  EXPECT_EQ(sum, 15);
}

// Makes a new string handle, which the caller must dispose of.
LStrHandle TypedDataRefText(const std::string &s) {
  LStrHandle h = nullptr;
  EXPECT_EQ(LStrFromPtr(&h, int32(s.size()), s.data()), 0);
  return h;
}
// Elements are string handles stored after the count word. A null element reads as an empty
// string, so the two cannot be told apart here.
std::vector<std::string> Texts(UHandle h) {
  std::vector<std::string> out;
  for (int32 i = 0; h && i < *reinterpret_cast<int32 *>(*h); ++i) {
    LStrHandle s = reinterpret_cast<LStrHandle *>(*h + 4)[i];
    out.push_back(s ? std::string(reinterpret_cast<char *>(LStrBuf(*s)), size_t((*s)->cnt)) : "");
  }
  return out;
}

TEST_F(TypedDataRefTest, ArrayEdits) {
  TypedValue a(Array({-1}, Str()), false);
  TypedArrayRef arr(TypedDataRef(a.td(), a.data()));
  ASSERT_TRUE(arr.Valid());
  const Bytes str = Str().Native();
  LStrHandle value = TypedDataRefText("b");
  TypedDataRef b(str.data(), &value);
  ASSERT_EQ(arr.InsertAt(-1, b), 0);
  ASSERT_EQ(arr.InsertAt(0, b), 0);
  (**reinterpret_cast<LStrHandle *>(*a.At<UHandle>() + 4))->str[0] = 'a';
  ASSERT_EQ(arr.InsertAt(2, b), 0);
  // Only the first element was changed to "a", so each insertion must have made its own copy of
  // the string. Inserting at index 2, equal to the count, appended.
  EXPECT_EQ(Texts(a.At<UHandle>()), (std::vector<std::string>{"a", "b", "b"}));
  // With three elements, 3 is the last index an insertion can use; 4 would leave a gap.
  EXPECT_EQ(arr.InsertAt(4, b), kErrArg);
  // An element of the array itself, inserted while the array grows.
  ASSERT_EQ(arr.InsertAt(0, *arr.begin().Advance(2)), 0);
  EXPECT_EQ(Texts(a.At<UHandle>()), (std::vector<std::string>{"b", "a", "b", "b"}));
  ASSERT_EQ(arr.DeleteAt(0), 0);
  const Bytes i32 = Scalar(0x03).Native();
  int32 number = 1;
  EXPECT_EQ(arr.InsertAt(0, TypedDataRef(i32.data(), &number)), kErrArg);  // another type
  ASSERT_EQ(arr.DeleteAt(1), 0);
  EXPECT_EQ(Texts(a.At<UHandle>()), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(arr.DeleteAt(2), kErrArg);
  // Deletion has no use for -1, although InsertAt accepted it above.
  EXPECT_EQ(arr.DeleteAt(-1), kErrArg);
  ASSERT_EQ(arr.DeleteAt(0), 0);
  ASSERT_EQ(arr.DeleteAt(0), 0);  // the only element
  EXPECT_EQ(arr.Count(), 0);
  // Deleting the last element leaves an allocated array with count 0, whereas SetCount(0) below
  // releases the handle and leaves null. Code that tests for empty must accept both.
  EXPECT_NE(a.At<UHandle>(), nullptr);
  ASSERT_EQ(arr.SetCount(0), 0);
  EXPECT_EQ(a.At<UHandle>(), nullptr);
  // The array held copies, so the source string still belongs to the test.
  DSDisposeHandle(reinterpret_cast<UHandle>(value));
}

TEST_F(TypedDataRefTest, NumericBuffersAndShapes) {
  TypedValue a(Array({-1}, Scalar(0x03)), false);
  TypedArrayRef arr(TypedDataRef(a.td(), a.data()));
  const double in[3] = {1.5, 2.5, -7.25};
  ASSERT_EQ(arr.FillFrom(kNumDouble, in, 3), 0);
  double out[5] = {9, 9, 9, 9, 9};
  int32 count = 0;
  ASSERT_EQ(arr.CopyTo(kNumDouble, out, 5, &count), 0);
  EXPECT_EQ(count, 3);
  // Rounding happened on the way in, ties to even: 1.5 and 2.5 both became 2. The slots beyond the
  // three elements are cleared, which is why out starts with nines.
  EXPECT_EQ(std::vector<double>(out, out + 5), (std::vector<double>{2, 2, -7, 0, 0}));
  int16 small[2];
  ASSERT_EQ(arr.CopyTo(kNumInt16, small, 2, &count), 0);
  // The count reported is the size of the array, not the number copied: two elements fit, and 3
  // comes back. A caller can detect truncation by comparing it with its capacity.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(small[1], 2);
  EXPECT_EQ(arr.FillFrom(0x30, in, 1), kErrArg);
  // Two dimensions take their sizes; three make no reference at all.
  TypedValue m(Array({-1, -1}, Scalar(0x0A)), false);
  TypedArrayRef matrix(TypedDataRef(m.td(), m.data()));
  ASSERT_EQ(matrix.SetSizes(2, 3), 0);
  EXPECT_EQ(matrix.Count(), 6);
  // A single count cannot describe two dimensions, so SetCount is refused and SetSizes has to be
  // used.
  EXPECT_EQ(matrix.SetCount(1), kErrArg);
  TypedValue cube(Array({-1, -1, -1}, Scalar(0x0A)), false);
  // The constructor reports the unsupported shape through debug output, so it must run inside the
  // capture. The invalid reference can still be called: edits return an error and the count is 0.
  std::string warning = CaptureDebugOutput([&] {
    TypedArrayRef bad(TypedDataRef(cube.td(), cube.data()));
    EXPECT_FALSE(bad.Valid());
    EXPECT_EQ(bad.SetCount(1), kErrArg);
    EXPECT_EQ(bad.Count(), 0);
  });
  EXPECT_NE(warning.find("TypedArrayRef"), std::string::npos) << warning;
}

TEST_F(TypedDataRefTest, ScratchValuesHoldDefaults) {
  const Bytes cluster = Cluster({Scalar(0x03), Str(FixedBound(3))}).Native();
  {
    SmallScratchValue small(cluster.data());
    ASSERT_EQ(small.Status(), 0);
    LStrHandle fixed;
    // The string handle follows the int32 at offset 4.
    std::memcpy(&fixed, small.Data() + 4, 4);
    ASSERT_NE(fixed, nullptr);  // a fixed string is preallocated
    EXPECT_EQ((*fixed)->cnt, 3);
  }
  const Bytes big = Array({FixedBound(40)}, Scalar(0x0A)).Native();
  // Twenty doubles take 160 bytes, enough to make the small variant move its storage to the heap.
  const Bytes wide = Cluster(std::vector<Desc>(20, Scalar(0x0A))).Native();
  SmallScratchValue spilled(wide.data());
  ScratchValue plain(wide.data());
  ASSERT_EQ(spilled.Status(), 0);
  ASSERT_EQ(plain.Status(), 0);
  EXPECT_EQ(DSCheckPtr(spilled.Data()), 0);  // 160 bytes: a pointer block
  // Starts at 1 so that the 0 checked below must have come from the value's last field.
  double d = 1;
  ASSERT_EQ(plain.Ref().IteratorAt(19).operator*().GetDouble(&d), 0);
  EXPECT_EQ(d, 0);
  ScratchValue array(big.data());
  EXPECT_EQ(array.Status(), 0);
}

}  // namespace
