// Locked flat views: handles replaced by data pointers and put back in the
// same order, with the handle list sized by CountHandles as callers do.
#include <cstring>
#include <string>
#include <vector>

#include "tests/data/data_fixture.h"
#include "zr/flat_view.h"
#include "zr/memory.h"
#include "data/primitives.h"
#include "zr/run_time_routine_table.h"
#include "zr/strings.h"

namespace {

using namespace tdb;
using FlatViewTest = DataTest;

LStrHandle Text(const std::string &s) {
  LStrHandle h = nullptr;
  EXPECT_EQ(LStrFromPtr(&h, int32(s.size()), s.data()), 0);
  return h;
}

// A handle list with room for n handles, count 0.
UHandle NewList(int32 n) { return DSNewHClr(size_t(4 + 4 * n)); }
int32 ListCount(UHandle list) { return *reinterpret_cast<int32 *>(*list); }
UHandle ListAt(UHandle list, int32 i) { return reinterpret_cast<UHandle *>(*list + 4)[i]; }

struct Locked {
  Bytes td;
  TypeDesc *base;
  explicit Locked(const TypedValue &v) : td(v.td(), v.td() + TDSize(v.td())), base(td.data()) {}
};

TEST_F(FlatViewTest, ClusterOfNumberStringAndArray) {
  TypedValue v(Cluster({Scalar(0x03), Str(), Array({-1}, Scalar(0x0A))}), true);
  v.Put<int32>(42);
  LStrHandle s = Text("abc");
  v.Put(s, 4);
  UHandle a = DSNewHClr(4 + 16);
  const double numbers[2] = {1.5, 2.5};
  *reinterpret_cast<int32 *>(*a) = 2;
  std::memcpy(*a + 4, numbers, 16);
  v.Put(a, 8);

  Locked td(v);
  int32 handles = 0;
  CountHandles(v.td(), v.data(), &handles);
  ASSERT_EQ(handles, 2);
  UHandle list = NewList(handles);
  uInt8 copy[12] = {};
  EXPECT_EQ(LockFlat(v.data(), copy, &td.base, 0, list), 0u);
  EXPECT_EQ(ListCount(list), 2);
  EXPECT_EQ(ListAt(list, 0), reinterpret_cast<UHandle>(s));
  EXPECT_EQ(ListAt(list, 1), a);
  // The value and the copy hold pointers; the number went to the copy.
  EXPECT_EQ(v.At<uInt8 *>(4), LStrBuf(*s));
  EXPECT_EQ(std::string(v.At<char *>(4), 3), "abc");
  EXPECT_EQ(v.At<double *>(8)[1], 2.5);
  int32 copiedNumber;
  uInt8 *copiedString;
  std::memcpy(&copiedNumber, copy, 4);
  std::memcpy(&copiedString, copy + 4, 4);
  EXPECT_EQ(copiedNumber, 42);
  EXPECT_EQ(copiedString, LStrBuf(*s));
  // External code changes the flat part in the copy; unlocking brings it
  // back and restores the handles.
  const int32 changed = 7;
  std::memcpy(copy, &changed, 4);
  *reinterpret_cast<int32 *>(*list) = 0;
  UnlockUnflat(v.data(), copy, &td.base, 0, list);
  EXPECT_EQ(ListCount(list), 2);
  EXPECT_EQ(v.At<int32>(0), 7);
  EXPECT_EQ(v.At<LStrHandle>(4), s);
  EXPECT_EQ(v.At<UHandle>(8), a);
  DSDisposeHandle(list);
}

TEST_F(FlatViewTest, EmptyStringsAndArraysStillTakeTheirPlace) {
  TypedValue v(Cluster({Str(), Array({-1}, Scalar(0x03)), Str()}), true);
  LStrHandle empty = reinterpret_cast<LStrHandle>(DSNewHClr(4));  // count 0, not null
  v.Put(empty, 0);
  v.Put(Text("z"), 8);
  Locked td(v);
  UHandle list = NewList(3);
  LockFlat(v.data(), nullptr, &td.base, 0, list);
  EXPECT_EQ(ListCount(list), 3);
  EXPECT_EQ(ListAt(list, 0), reinterpret_cast<UHandle>(empty));
  EXPECT_EQ(ListAt(list, 1), nullptr);  // the null array
  EXPECT_EQ(v.At<uintptr_t>(0), 0u);
  EXPECT_EQ(v.At<uintptr_t>(4), 0u);
  EXPECT_EQ(*v.At<char *>(8), 'z');
  *reinterpret_cast<int32 *>(*list) = 0;
  UnlockUnflat(v.data(), nullptr, &td.base, 0, list);
  EXPECT_EQ(v.At<LStrHandle>(0), empty);
  EXPECT_EQ(v.At<UHandle>(4), nullptr);
  DSDisposeHandle(list);
}

TEST_F(FlatViewTest, ArrayOfStringsListsTheArrayFirst) {
  TypedValue v(Array({-1}, Str()), true);
  UHandle a = DSNewHClr(4 + 12);
  *reinterpret_cast<int32 *>(*a) = 3;
  LStrHandle texts[3] = {Text("one"), nullptr, Text("three")};
  std::memcpy(*a + 4, texts, 12);
  v.Put(a);
  Locked td(v);
  int32 handles = 0;
  EXPECT_EQ(CountHandles(v.td(), v.data(), &handles), 1);
  ASSERT_EQ(handles, 4);
  UHandle list = NewList(handles);
  EXPECT_EQ(LockFlat(v.data(), nullptr, &td.base, 0, list), reinterpret_cast<uintptr_t>(*a + 4));
  ASSERT_EQ(ListCount(list), 4);
  EXPECT_EQ(ListAt(list, 0), a);
  for (int32 i = 0; i < 3; ++i) EXPECT_EQ(ListAt(list, i + 1), reinterpret_cast<UHandle>(texts[i]));
  char **elements = reinterpret_cast<char **>(*a + 4);
  EXPECT_EQ(std::string(elements[0], 3), "one");
  EXPECT_EQ(elements[1], nullptr);
  EXPECT_EQ(std::string(elements[2], 5), "three");
  *reinterpret_cast<int32 *>(*list) = 0;
  UnlockUnflat(v.data(), nullptr, &td.base, 0, list);
  EXPECT_EQ(v.At<UHandle>(), a);
  EXPECT_EQ(0, std::memcmp(*a + 4, texts, 12));
  DSDisposeHandle(list);
}

TEST_F(FlatViewTest, BadTypesAreRefusedAndShortListsNeverOverrun) {
  for (const Desc &d : {Str(-1, 0x32), Scalar(0x53), Handle(0)}) {
    TypedValue v(d, false);
    Locked td(v);
    UHandle list = NewList(1);
    const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(LockFlat(v.data(), nullptr, &td.base, 0, list), 0u); });
    EXPECT_NE(out.find("LockFlat: bad type=0x"), std::string::npos) << out;
    EXPECT_EQ(ListCount(list), 0);
    DSDisposeHandle(list);
  }
  // Room for one of two strings: the second stays a handle both ways.
  TypedValue v(Cluster({Str(), Str()}), true);
  LStrHandle first = Text("1"), second = Text("2");
  v.Put(first, 0);
  v.Put(second, 4);
  Locked td(v);
  UHandle list = NewList(1);
  LockFlat(v.data(), nullptr, &td.base, 0, list);
  EXPECT_EQ(ListCount(list), 1);
  EXPECT_EQ(v.At<uInt8 *>(0), LStrBuf(*first));
  EXPECT_EQ(v.At<LStrHandle>(4), second);
  *reinterpret_cast<int32 *>(*list) = 0;
  UnlockUnflat(v.data(), nullptr, &td.base, 0, list);
  EXPECT_EQ(v.At<LStrHandle>(0), first);
  EXPECT_EQ(v.At<LStrHandle>(4), second);
  DSDisposeHandle(list);
}

// A name and one measurement are looked through to the cluster they wrap;
// a union with handles walks its selected alternative only.
TEST_F(FlatViewTest, NamesMeasurementsAndUnionsAreWalkedThrough) {
  {
    TypedValue v(NamedType(0, "wave", Measure(3, Cluster({Scalar(0x03), Str()}))), false);
    v.Put<int32>(5);
    LStrHandle s = Text("xyz");
    v.Put(s, 4);
    Locked td(v);
    UHandle list = NewList(1);
    uInt8 copy[8] = {};
    LockFlat(v.data(), copy, &td.base, 0, list);
    EXPECT_EQ(ListCount(list), 1);
    EXPECT_EQ(ListAt(list, 0), reinterpret_cast<UHandle>(s));
    EXPECT_EQ(Load<int32>(copy), 5);
    EXPECT_EQ(v.At<uInt8 *>(4), LStrBuf(*s));
    *reinterpret_cast<int32 *>(*list) = 0;
    UnlockUnflat(v.data(), copy, &td.base, 0, list);
    EXPECT_EQ(v.At<LStrHandle>(4), s);
    DSDisposeHandle(list);
  }
  // The selector chooses the number: its bytes go to the copy, no handle
  // is listed; a selector out of range leaves the copy alone.
  for (const int16 selector : {int16(0), int16(2)}) {
    TypedValue v(Union({Scalar(0x03), Str()}), false);
    v.Put<int32>(selector);
    Locked td(v);
    UHandle list = NewList(1);
    uInt8 copy[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    LockFlat(v.data(), copy, &td.base, 0, list);
    EXPECT_EQ(ListCount(list), 0);
    EXPECT_EQ(Load<int32>(copy), selector == 0 ? 0 : int32(0xEEEEEEEE)) << selector;
    DSDisposeHandle(list);
  }
  // The string kind that keeps raw bytes has no flat view.
  TypedValue raw(Str(-1, 0x33), false);
  Locked td(raw);
  UHandle list = NewList(1);
  const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(LockFlat(raw.data(), nullptr, &td.base, 0, list), 0u); });
  EXPECT_NE(out.find("LockFlat: bad type=0x33"), std::string::npos) << out;
  EXPECT_EQ(ListCount(list), 0);
  DSDisposeHandle(list);
}

TEST_F(FlatViewTest, CompiledCodeFindsTheViewsInTheirSlots) {
  EXPECT_EQ(RunTimeRoutineTable()[490], reinterpret_cast<void *>(&LockFlat));
  EXPECT_EQ(RunTimeRoutineTable()[491], reinterpret_cast<void *>(&UnlockUnflat));
}

}  // namespace
