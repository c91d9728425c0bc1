// The typed-data routines as compiled code calls them through the routine
// table: the default-data walks, the flatten entry points, the type cast
// and the measurement conversions. A block written with the code-block
// builder pushes the arguments, calls the slot and stores what it
// answered; answers and the values passed by pointer are checked against
// values written by hand or against the routine called directly.
#include <cstring>
#include <string>
#include <vector>

#include "data/convert/convert_internal.h"
#include "data/type_heap/type_heap.h"
#include "tests/data/data_fixture.h"
#include "tests/support/leak_check.h"
#include "tests/support/slot_call_block.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/run_time_routine_table.h"
#include "zr/strings.h"
#include "zr/typed_data.h"

namespace {

using namespace tdb;
using DataCompiledCallsTest = DataTest;

constexpr int32 kFixed = int32(0x80000000u);
constexpr uint32_t kCallerOldLayout = 0x400000;

std::vector<uInt8> HandleBytes(UHandle h) {
  return h ? std::vector<uInt8>(*h, *h + DSGetHandleSize(h)) : std::vector<uInt8>();
}
// A string handle's count and bytes.
std::vector<uInt8> LStrBytes(LStrHandle h) {
  return h ? std::vector<uInt8>(LStrBuf(*h), LStrBuf(*h) + (*h)->cnt) : std::vector<uInt8>();
}
LStrHandle Text(const std::vector<uInt8> &bytes) {
  auto h = reinterpret_cast<LStrHandle>(DSNewHandle(4 + bytes.size()));
  (*h)->cnt = int32(bytes.size());
  if (!bytes.empty()) std::memcpy(LStrBuf(*h), bytes.data(), bytes.size());
  return h;
}
void Dispose(void *handle) { DSDisposeHandle(static_cast<UHandle>(handle)); }
// A DS handle holding a descriptor after pad bytes of zero.
UHandle DescriptorHandle(const Bytes &td, int32 pad) {
  UHandle h = DSNewHClr(size_t(pad) + td.size());
  std::memcpy(*h + pad, td.data(), td.size());
  return h;
}

// 512 inflate: numbers zero, variable strings and arrays null, a fixed
// array a handle holding its size and that many zero elements.
TEST_F(DataCompiledCallsTest, InflateFillsInTheDefault) {
  ExpectNoLeak("inflate through its slot", [&] {
    const Bytes cluster = Cluster({Scalar(0x03), Str(), Array({-1}, Scalar(0x0A))}).Native();
    uInt8 value[12];
    std::memset(value, 0xAB, sizeof value);
    EXPECT_EQ(CallSlotFromCompiledCode(kSlotInflateDefData, {Word(cluster.data()), Word(value)}).eax, 0u);
    EXPECT_EQ(std::vector<uInt8>(value, value + 12), std::vector<uInt8>(12, 0));

    const Bytes fixed3 = Array({kFixed | 3}, Scalar(0x03)).Native();
    UHandle array = reinterpret_cast<UHandle>(uintptr_t(0xDEAD0000u));
    EXPECT_EQ(CallSlotFromCompiledCode(kSlotInflateDefData, {Word(fixed3.data()), Word(&array)}).eax, 0u);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(HandleBytes(array), (std::vector<uInt8>{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    Dispose(array);
  });
}

// 466 fills in only what is missing of a value inside a data space: the
// existing string stays, the null fixed array is made.
TEST_F(DataCompiledCallsTest, InflateMissingKeepsWhatExists) {
  ExpectNoLeak("inflate missing through its slot", [&] {
    const Bytes cluster = Cluster({Str(), Array({kFixed | 2}, Scalar(0x02))}).Native();
    UHandle space = DSNewHClr(8 + 8);
    LStrHandle kept = Text({'a', 'b'});
    std::memcpy(*space + 8, &kept, 4);
    EXPECT_EQ(CallSlotFromCompiledCode(kSlotInflateMissingDefDataAt, {Word(space), 8, Word(cluster.data())}).eax, 0u);
    LStrHandle s;
    UHandle a;
    std::memcpy(&s, *space + 8, 4);
    std::memcpy(&a, *space + 12, 4);
    EXPECT_EQ(s, kept);
    EXPECT_EQ(HandleBytes(a), (std::vector<uInt8>{2, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<uInt8>(*space, *space + 8), std::vector<uInt8>(8, 0)) << "nothing before the offset";
    EXPECT_EQ(CallSlotFromCompiledCode(kSlotInflateMissingDefDataAt, {0, 8, Word(cluster.data())}).eax,
              uint32_t(kErrArg));
    EXPECT_EQ(CallSlotFromCompiledCode(kSlotDeflateDataAt, {Word(space), 8, Word(cluster.data())}).eax,
              uint32_t(4 + 2 + 4 + 2 * 2));
    std::memcpy(&s, *space + 8, 4);
    std::memcpy(&a, *space + 12, 4);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(a, nullptr);
    Dispose(space);
  });
}

// 513, 514, 515: the bytes released, and what is left of a variable
// string of ten bytes.
TEST_F(DataCompiledCallsTest, DeflateFormsReleaseAndReport) {
  ExpectNoLeak("deflate through its slots", [&] {
    const Bytes str = Str().Native();
    const std::vector<uInt8> ten(10, 'x');
    LStrHandle s = Text(ten);
    EXPECT_EQ(CallSlotFromCompiledCode(kSlotDeflateData, {Word(str.data()), Word(&s), Word(&s + 1)}).eax, 14u);
    EXPECT_EQ(s, nullptr);
    // The end bounds the walk: at the value's own address nothing is done.
    s = Text(ten);
    EXPECT_EQ(CallSlotFromCompiledCode(kSlotDeflateData, {Word(str.data()), Word(&s), Word(&s)}).eax, 0u);
    EXPECT_EQ(LStrBytes(s), ten);

    UHandle space = DSNewHClr(12);
    std::memcpy(*space + 4, &s, 4);
    const uint32_t end = Word(*space + 8);
    EXPECT_EQ(CallSlotFromCompiledCode(kSlotDeflateSubData_Old, {Word(space), 4, Word(str.data()), end}).eax, 10u);
    LStrHandle left;
    std::memcpy(&left, *space + 4, 4);
    ASSERT_EQ(left, s) << "the handle is kept";
    EXPECT_EQ(DSGetHandleSize(UHandle(left)), 4);
    EXPECT_EQ((*left)->cnt, 0);
    EXPECT_EQ(CallSlotFromCompiledCode(kSlotDeflateSubData_Old, {0, 4, Word(str.data()), end}).eax, 0u);
    EXPECT_EQ(CallSlotFromCompiledCode(kSlotDeflateDataAt, {Word(space), 4, Word(str.data())}).eax, 4u);
    std::memcpy(&left, *space + 4, 4);
    EXPECT_EQ(left, nullptr);
    Dispose(space);
  });
}

// 602: a null variable string becomes an empty handle; a union whose
// selector is out of range is refused and left alone.
TEST_F(DataCompiledCallsTest, ResetToDefaultInPlace) {
  ExpectNoLeak("reset through its slot", [&] {
    const Bytes str = Str().Native();
    LStrHandle s = nullptr;
    EXPECT_EQ(CallSlotFromCompiledCode(kSlotResetToDefaultData, {Word(str.data()), Word(&s)}).eax, 0u);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(DSGetHandleSize(UHandle(s)), 4);
    EXPECT_EQ((*s)->cnt, 0);
    Dispose(s);

    const Bytes either = Union({Scalar(0x03), Scalar(0x02), Scalar(0x01)}).Native();
    uInt8 value[8] = {5, 0, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(CallSlotFromCompiledCode(kSlotResetToDefaultData, {Word(either.data()), Word(value)}).eax,
              uint32_t(kErrArg));
    EXPECT_EQ(std::vector<uInt8>(value, value + 8), (std::vector<uInt8>{5, 0, 9, 9, 9, 9, 9, 9}));
  });
}

// 502 flattens into a string handle: the count in machine order, then the
// big-endian bytes; the old-layout flag writes a Boolean as a 16-bit word.
TEST_F(DataCompiledCallsTest, FlattenToString) {
  const Bytes i32 = Scalar(0x03).Native(), boolean = Scalar(0x21).Native();
  const int32 number = 0x01020304;
  LStrHandle h = nullptr;
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotFlattenToLStr, {Word(&h), Word(i32.data()), Word(&number), 0}).eax, 0u);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(HandleBytes(UHandle(h)), (std::vector<uInt8>{4, 0, 0, 0, 1, 2, 3, 4}));
  const uInt8 yes = 1;
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotFlattenToLStr, {Word(&h), Word(boolean.data()), Word(&yes), kFlatOld450}).eax,
            0u);
  EXPECT_EQ(LStrBytes(h), (std::vector<uInt8>{0x80, 0x00}));
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotFlattenToLStr, {Word(&h), Word(boolean.data()), Word(&yes), 0}).eax, 0u);
  EXPECT_EQ(LStrBytes(h), (std::vector<uInt8>{0x01}));
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotFlattenToLStr, {0, Word(i32.data()), Word(&number), 0}).eax, 0u);
  Dispose(h);
}

// 503 and 504 read a value back from a string: too few bytes is an error,
// trailing bytes are not; caller flag bit 22 reads the old Boolean layout.
TEST_F(DataCompiledCallsTest, UnflattenFromString) {
  const Bytes i32 = Scalar(0x03).Native(), boolean = Scalar(0x21).Native();
  const struct {
    const char *what;
    std::vector<uInt8> bytes;
    const Bytes *td;
    uint32_t callerFlags;
    uint32_t result;
    int32 value;
  } cases[] = {
      {"four bytes", {1, 2, 3, 4}, &i32, 0, 0, 0x01020304},
      {"trailing bytes", {0, 0, 0, 7, 1, 2, 3, 4, 5, 6, 7, 8}, &i32, 0, 0, 7},
      {"three bytes", {1, 2, 3}, &i32, 0, 1, -1},
      {"old Boolean word", {0x80, 0x00}, &boolean, kCallerOldLayout, 0, 1},
      {"new Boolean byte", {0x01}, &boolean, 0, 0, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    LStrHandle text = Text(c.bytes);
    int32 value = -1;
    if (c.td == &boolean) value = 0;
    EXPECT_EQ(CallSlotFromCompiledCode(kSlotUnflattenFromLStr, {Word(text), Word(c.td->data()), Word(&value),
                                                                 c.callerFlags}).eax,
              c.result);
    if (!c.result) {
      EXPECT_EQ(c.td == &boolean ? int32(value & 0xFF) : value, c.value);
    }
    // The same through the data-space form, at offset 8 of a base.
    uInt8 base[16] = {};
    const int32 offset = 8;
    EXPECT_EQ(CallSlotFromCompiledCode(kSlotUnflattenAtOffset, {Word(text), Word(&offset), Word(base),
                                                                 Word(c.td->data()), c.callerFlags}).eax,
              c.result);
    if (!c.result) {
      int32 read = 0;
      std::memcpy(&read, base + 8, c.td == &boolean ? 1 : 4);
      EXPECT_EQ(read, c.value);
    }
    EXPECT_EQ(std::vector<uInt8>(base, base + 8), std::vector<uInt8>(8, 0));
    Dispose(text);
  }
}

// 700 and 701: the XML text of a value and back; without a text the read
// is refused, without a destination the text is read and dropped.
TEST_F(DataCompiledCallsTest, XMLFlattenAndUnflatten) {
  ExpectNoLeak("XML through its slots", [&] {
    const Bytes cluster = Cluster({Scalar(0x03), Str()}).Native();
    uInt8 value[8] = {};
    const int32 number = 42;
    std::memcpy(value, &number, 4);
    LStrHandle name = Text({'h', 'i'});
    std::memcpy(value + 4, &name, 4);
    LStrHandle called = nullptr, direct = nullptr;
    EXPECT_EQ(CallSlotFromCompiledCode(kSlotFlattenToXML, {Word(&called), Word(cluster.data()), Word(value), 0}).eax,
              0u);
    ASSERT_EQ(FlattenToXML(&direct, cluster.data(), value, 0), 0);
    EXPECT_EQ(LStrBytes(called), LStrBytes(direct));
    const std::string text(reinterpret_cast<const char *>(LStrBuf(*called)), size_t((*called)->cnt));
    EXPECT_NE(text.find("<Val>42</Val>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Val>hi</Val>"), std::string::npos) << text;

    uInt8 back[8] = {};
    EXPECT_EQ(CallSlotFromCompiledCode(kSlotUnflattenFromXML, {Word(&called), Word(cluster.data()), Word(back), 0}).eax,
              0u);
    int32 n = 0;
    LStrHandle s = nullptr;
    std::memcpy(&n, back, 4);
    std::memcpy(&s, back + 4, 4);
    EXPECT_EQ(n, 42);
    EXPECT_EQ(LStrBytes(s), (std::vector<uInt8>{'h', 'i'}));
    EXPECT_EQ(CallSlotFromCompiledCode(kSlotUnflattenFromXML, {Word(&called), Word(cluster.data()), 0, 0}).eax, 0u);
    EXPECT_EQ(CallSlotFromCompiledCode(kSlotUnflattenFromXML, {0, Word(cluster.data()), Word(back), 0}).eax, 1102u);
    for (LStrHandle h : {name, called, direct, s}) Dispose(h);
  });
}

// 505: an I32 cast to a string shows its big-endian bytes and comes back;
// with bit 22 a Boolean array is packed into 16-bit words.
TEST_F(DataCompiledCallsTest, TypeCastThroughDescriptorHandles) {
  const Bytes i32 = Scalar(0x03).Native(), str = Str().Native(), booleans = Array({-1}, Scalar(0x21)).Native();
  UHandle numberTd = DescriptorHandle(i32, 6), stringTd = DescriptorHandle(str, 0), booleansTd = DescriptorHandle(booleans, 2);
  const int32 number = 0x01020304;
  LStrHandle s = nullptr;
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotTypeCast, {Word(numberTd), 6, Word(stringTd), 0, Word(&number), Word(&s), 0})
                .eax,
            0u);
  EXPECT_EQ(LStrBytes(s), (std::vector<uInt8>{1, 2, 3, 4}));
  int32 back = 0;
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotTypeCast, {Word(stringTd), 0, Word(numberTd), 6, Word(&s), Word(&back), 0})
                .eax,
            0u);
  EXPECT_EQ(back, number);

  UHandle bits = DSNewHClr(4 + 17);
  const int32 seventeen = 17;
  std::memcpy(*bits, &seventeen, 4);
  (*bits)[4] = 1;    // first element: the word's top bit
  (*bits)[4 + 16] = 1;  // the seventeenth: the top bit of the second word
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotTypeCast, {Word(booleansTd), 2, Word(stringTd), 0, Word(&bits), Word(&s),
                                                     kCallerOldLayout}).eax,
            0u);
  EXPECT_EQ(LStrBytes(s), (std::vector<uInt8>{0x80, 0x00, 0x80, 0x00}));
  EXPECT_EQ(CallSlotFromCompiledCode(kSlotTypeCast, {0, 0, Word(stringTd), 0, Word(&number), Word(&s), 0}).eax,
            uint32_t(kErrArg));
  for (void *h : {static_cast<void *>(numberTd), static_cast<void *>(stringTd), static_cast<void *>(booleansTd),
                  static_cast<void *>(bits), static_cast<void *>(s)})
    Dispose(h);
}

const TypeDesc *ElementOf(int32 flavour) {
  const TypeDesc *td = nullptr;
  MeasureTypeDefaultTD(&td, flavour);
  return td;
}
void SetDoubles(uInt8 *at, const std::vector<double> &values) {
  UHandle h = nullptr;
  std::memcpy(&h, at, 4);
  ASSERT_EQ(VectorSetCount(BuiltinTD(TypeCode::DBL), &h, int32(values.size())), 0);
  std::memcpy(at, &h, 4);
  std::memcpy(*h + 4, values.data(), 8 * values.size());
}
std::vector<double> Doubles(const uInt8 *at) {
  UHandle h = nullptr;
  std::memcpy(&h, at, 4);
  if (!h) return {};
  int32 n;
  std::memcpy(&n, *h, 4);
  std::vector<double> out(static_cast<size_t>(n));
  std::memcpy(out.data(), *h + 4, 8 * out.size());
  return out;
}

// 527 names the two measurement types by flavour: an old waveform (t0 a
// DBL of seconds) into a DBL waveform (t0 a time stamp) keeps t0, dt and
// Y. A flavour without a record is refused; the outdated mark on a
// flavour is reported and the conversion goes on.
TEST_F(DataCompiledCallsTest, MeasurementConversionByFlavour) {
  ExpectNoLeak("measurement conversion through its slot", [&] {
    for (uint32_t mark : {0u, 0x8000u}) {
      SCOPED_TRACE(mark);
      TypedValue old(ElementOf(kFlavourOldWaveform), true), wave(ElementOf(kFlavourDBLWaveform), true);
      old.Put(2.5, 0);
      old.Put(0.25, 8);
      SetDoubles(old.data() + 16, {1, 2});
      SlotCallResult converted;
      const std::string said = CaptureDebugOutput([&] {
        converted = CallSlotFromCompiledCode(kSlotCopyConvertMeasureData,
                                             {Word(old.data()), Word(wave.data()), kFlavourOldWaveform | mark,
                                              kFlavourDBLWaveform, 0});
      });
      EXPECT_EQ(converted.eax, 0u);
      EXPECT_EQ(said.find("Outdated CopyConvertMeasureData call") != std::string::npos, mark != 0) << said;
      // 2.5 seconds: fraction high word 0x80000000, seconds 2.
      EXPECT_EQ(wave.At<uInt32>(0), 0u);
      EXPECT_EQ(wave.At<uInt32>(4), 0x80000000u);
      EXPECT_EQ(wave.At<int32>(8), 2);
      EXPECT_EQ(wave.At<int32>(12), 0);
      EXPECT_EQ(wave.At<double>(16), 0.25);
      EXPECT_EQ(Doubles(wave.data() + 24), (std::vector<double>{1, 2}));
    }
    uInt8 scratch[64] = {};
    const std::string said = CaptureDebugOutput([&] {
      EXPECT_EQ(CallSlotFromCompiledCode(kSlotCopyConvertMeasureData, {Word(scratch), Word(scratch), 0, 3, 0}).eax,
                uint32_t(kErrArg));
    });
    EXPECT_NE(said.find("Bad flavor 0"), std::string::npos) << said;
  });
}

// 733 converts between dynamic data and plain numbers by code.
TEST_F(DataCompiledCallsTest, DynamicDataConversionByCode) {
  ExpectNoLeak("dynamic data conversion through its slot", [&] {
    const uInt8 u8 = 200;
    TypedValue dyn(ElementOf(kFlavourDynamicData), true);
    EXPECT_EQ(CallSlotFromCompiledCode(kSlotConvertDynamicData,
                                       {Word(&u8), Word(dyn.data()), uint32_t(-TypeCode::U8), kFlavourDynamicData, 0})
                  .eax,
              0u);
    UHandle waveforms = dyn.At<UHandle>(0);
    ASSERT_NE(waveforms, nullptr);
    EXPECT_EQ(Load<int32>(*waveforms), 1);
    EXPECT_EQ(Doubles(*waveforms + 4 + 24), std::vector<double>{200.0});
    SetDoubles(*waveforms + 4 + 24, {1, 2, 3});
    int32 last = 0;
    EXPECT_EQ(CallSlotFromCompiledCode(kSlotConvertDynamicData,
                                       {Word(dyn.data()), Word(&last), kFlavourDynamicData, uint32_t(-TypeCode::I32), 0})
                  .eax,
              0u);
    EXPECT_EQ(last, 3);
    EXPECT_EQ(CallSlotFromCompiledCode(kSlotConvertDynamicData, {Word(&u8), Word(&last), 4, kFlavourDynamicData, 0}).eax,
              uint32_t(kErrArg));
  });
}

}  // namespace
