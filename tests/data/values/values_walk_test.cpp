// Paths of the value walks that the other data tests leave alone:
// CompareData and CopyData over the codes they have no comparison or copy
// for (pointers, the reserved 4-byte codes, function types, external
// objects and what is no type code), each with its own warning and result,
// and ShrinkData's default flags on a named type and on what it names.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/data/data_fixture.h"
#include "zr/data_compare.h"
#include "zr/data_copy.h"
#include "zr/errors.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

namespace {

using namespace tdb;
using ValuesWalkTest = DataTest;

// The debug output writes hexadecimal digits in upper case.
std::string Hex(const char *format, long code) {
  char text[64];
  std::snprintf(text, sizeof text, format, code);
  return text;
}

// Room for any of the values below, in two blocks that differ.
// a[i] is i + 1, b[i] is 32 - i.
struct TwoValues {
  TwoValues() {
    for (int i = 0; i < 32; ++i) a[i] = uInt8(i + 1), b[i] = uInt8(32 - i);
  }
  uInt8 a[32], b[32];
};

TEST_F(ValuesWalkTest, PointersReservedAndUnknownCodesWarnInCompareAndCopy) {
  struct Case {
    Desc desc;
    long code;
  };
  const std::vector<Case> cases = {
      {Scalar(0x34), 0x34},  // C string pointer
      {Scalar(0x35), 0x35},  // Pascal string pointer
      {Array({-1}, Scalar(0x03), 0x41), 0x41},
      {Wrap(0x83, Str()), 0x83},
      {Scalar(0x71), 0x71},
      {Scalar(0x72), 0x72},
      {Scalar(0x80), 0x80},
      {Scalar(0x81), 0x81},
      {Scalar(0x1F), 0x1F},  // no type code
      {Scalar(0x90), 0x90},
      {NamedType(0, "t.ctl", Scalar(0x34)), 0x34},  // the name is skipped first
  };
  for (const Case &c : cases) {
    const Bytes td = c.desc.Native();
    TwoValues v;
    std::string out = CaptureDebugOutput([&] { EXPECT_EQ(CompareData(TD(td), v.a, v.b), 0); });
    EXPECT_NE(out.find(Hex("CompareData: tc=0x%lX?", c.code)), std::string::npos) << c.code << out;
    out = CaptureDebugOutput([&] { EXPECT_EQ(CopyData(TD(td), v.a, v.b), kErrArg); });
    EXPECT_NE(out.find(Hex("copydata2 bad type=0x%lX", c.code)), std::string::npos) << c.code << out;
    EXPECT_EQ(v.b[0], 32) << c.code;  // nothing copied
  }
}

TEST_F(ValuesWalkTest, FunctionTypesWarnInCompareAndCopy) {
  for (const Desc &d : {Function(0, {}, {}), Scalar(0xF2)}) {
    const Bytes td = d.Native();
    TwoValues v;
    std::string out = CaptureDebugOutput([&] { EXPECT_EQ(CompareData(TD(td), v.a, v.b), 0); });
    EXPECT_NE(out.find(Hex("CompareData: tc=0x%lX?", TDCode(TD(td)))), std::string::npos) << out;
    out = CaptureDebugOutput([&] { EXPECT_EQ(CopyData(TD(td), v.a, v.b), kErrArg); });
    EXPECT_NE(out.find("copydata2?"), std::string::npos) << out;
    EXPECT_EQ(out.find("bad type"), std::string::npos) << out;
  }
}

TEST_F(ValuesWalkTest, ExternalObjects) {
  const Bytes automation = ExtObject(1).Native(), other = ExtObject(2).Native();
  TwoValues v;
  std::string out = CaptureDebugOutput([&] { EXPECT_EQ(CompareData(TD(automation), v.a, v.b), 0); });
  EXPECT_NE(out.find("CompareData: DS how to compare?"), std::string::npos) << out;
  out = CaptureDebugOutput([&] { EXPECT_EQ(CopyData(TD(automation), v.a, v.b), kErrNotSupported); });
  EXPECT_EQ(out.find("copydata2"), std::string::npos) << out;
  out = CaptureDebugOutput([&] { EXPECT_EQ(CopyData(TD(other), v.a, v.b), kErrArg); });
  EXPECT_NE(out.find("copydata2 extdatakind=0x2"), std::string::npos) << out;
  EXPECT_EQ(v.b[0], 32);
}

// The kinds that share a handler with their neighbours elsewhere: empty
// values compare equal and copy nothing, subtypes compare as bytes with a
// warning, blocks and in-place wrappers compare and copy as bytes.
TEST_F(ValuesWalkTest, EmptySubtypesAndBlocks) {
  for (const Desc &d : {Scalar(0x00), Wrap(0x62, Str())}) {
    const Bytes td = d.Native();
    TwoValues v;
    std::string out = CaptureDebugOutput([&] {
      EXPECT_EQ(CompareData(TD(td), v.a, v.b), 0);
      EXPECT_EQ(CopyData(TD(td), v.a, v.b), kErrNone);
    });
    EXPECT_EQ(out.find("CompareData"), std::string::npos) << out;
    EXPECT_EQ(v.b[0], 32);
  }
  for (const Desc &d : {Str(-1, 0x3F), Array({-1}, Scalar(0x03), 0x4F)}) {
    const Bytes td = d.Native();
    TwoValues v;
    std::string out = CaptureDebugOutput([&] { EXPECT_NE(CompareData(TD(td), v.a, v.b), 0); });
    EXPECT_NE(out.find("CompareData for subtypes should be implemented correctly."), std::string::npos) << out;
    ASSERT_EQ(CopyData(TD(td), v.a, v.b), kErrNone);
    EXPECT_EQ(CompareData(TD(td), v.a, v.b), 0);
  }
  for (const Desc &d : {FixedBytes(6), Opaque(5, 1), Wrap(0x61, Scalar(0x0A)), Refnum(3)}) {
    const Bytes td = d.Native();
    const int32 size = DataSize(TD(td));
    ASSERT_LT(size, 32);
    TwoValues v;
    EXPECT_NE(CompareData(TD(td), v.a, v.b), 0);
    ASSERT_EQ(CopyData(TD(td), v.a, v.b), kErrNone);
    EXPECT_EQ(CompareData(TD(td), v.a, v.b), 0);
    EXPECT_EQ(v.b[size], 32 - size);  // the byte after the value is left alone
  }
}

// Flag 0x20 (a default of its own) leaves an element alone whether it is
// on the named type or on the type it names.
TEST_F(ValuesWalkTest, ShrinkLeavesAloneNamedTypesWithDefaultsOfTheirOwn) {
  const Bytes td = Cluster({NamedType(0, "t.ctl", Str().Flags(0x20)), NamedType(0, "t.ctl", Str()).Flags(0x20),
                            NamedType(0, "t.ctl", Str())})
                       .Native();
  std::vector<uInt8> value(size_t(DataSize(TD(td))));
  ASSERT_EQ(value.size(), 12u);
  UHandle strings[3] = {StringHandle("inner flag"), StringHandle("outer flag"), StringHandle("no flag")};
  std::memcpy(value.data(), strings, sizeof strings);
  EXPECT_EQ(ShrinkData(TD(td), value.data(), value.data() + value.size(), false), 4 + 7);
  UHandle after[3];
  std::memcpy(after, value.data(), sizeof after);
  EXPECT_EQ(after[0], strings[0]);
  EXPECT_EQ(after[1], strings[1]);
  EXPECT_EQ(after[2], nullptr);
  DSDisposeHandle(strings[0]);
  DSDisposeHandle(strings[1]);
}

}  // namespace
