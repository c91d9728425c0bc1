// Measurement types: the flavour records, their descriptors and defaults,
// and conversions between flavours, dynamic data, time stamps and numbers.
// The tests that make handles run under ExpectNoLeak, which checks that
// every handle a conversion makes is freed.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "data/convert/convert_internal.h"
#include "data/type_heap/type_heap.h"
#include "fixtures/rsrc_builder.h"
#include "tests/data/data_fixture.h"
#include "tests/support/leak_check.h"
#include "zr/data_compare.h"
#include "zr/data_copy.h"
#include "zr/memory.h"
#include "zr/resources.h"
#include "zr/time.h"
#include "zr/variant.h"

namespace {

using MeasurementTest = DataTest;

// Returns the flavour's own descriptor, not a copy, so callers neither free nor modify it. A
// flavour without a record yields null, as the lookup clears the slot.
const TypeDesc *ElementOf(int32 flavour) {
  const TypeDesc *td = nullptr;
  MeasureTypeDefaultTD(&td, flavour);
  return td;
}

// Offsets inside an analog waveform {t0 stamp, dt, Y, error (status first), attributes}
// and inside the old one {t0, dt, Y, error, hi res t0, attributes}.
constexpr int32 kT0 = 0, kDt = 16, kY = 24, kStatus = 28;
// The fields are packed without padding. The old t0 is an 8-byte DBL, so dt is at 8 and the 4-byte
// Y handle at 16. The error cluster then runs from 20 with status (1), code (4) and source (4),
// which puts hi res t0 at the odd offset 29.
constexpr int32 kOldDt = 8, kOldY = 16, kOldHiRes = 29;

// Y := values, for Y arrays of DBL.
void SetDoubles(TypedValue &v, int32 offset, std::vector<double> values) {
  // Starts from the handle already in the value, so an existing array is resized rather than
  // dropped. VectorSetCount may change h, so it must be stored back. Callers pass at least one
  // value, because the copy below dereferences h without a null test.
  UHandle h = v.At<UHandle>(offset);
  ASSERT_EQ(VectorSetCount(BuiltinTD(TypeCode::DBL), &h, int32(values.size())), 0);
  v.Put(h, offset);
  // An array block is a 4-byte count followed directly by the elements, so the doubles start at
  // offset 4. Hence memcpy rather than access through a double pointer.
  std::memcpy(*h + 4, values.data(), 8 * values.size());
}
std::vector<double> Doubles(UHandle h) {
  // A null handle stands for an empty array, so callers can't tell a null Y from one with count 0.
  if (!h) return {};
  int32 n;
  std::memcpy(&n, *h, 4);
  std::vector<double> out(static_cast<size_t>(n));
  std::memcpy(out.data(), *h + 4, 8 * out.size());
  return out;
}

// Dynamic data holding one DBL waveform with the given Y (none: empty).
void SetDynamic(TypedValue &dyn, const std::vector<std::vector<double>> &waveforms) {
  // Dynamic data keeps one handle at offset 0, to an array of DBL waveforms. Each inner list of
  // the argument becomes one element of that array.
  const TypeDesc *element = ElementOf(kFlavourDBLWaveform);
  UHandle h = dyn.At<UHandle>(0);
  ASSERT_EQ(VectorSetCount(element, &h, int32(waveforms.size())), 0);
  dyn.Put(h, 0);
  // For zero waveforms the handle may stay null, so h is tested before any element is addressed.
  for (size_t i = 0; h && i < waveforms.size(); ++i) {
    // Each waveform gets a new Y handle that overwrites the slot without disposing what was there.
    // Pass only a dyn that is still empty, or the earlier Y arrays would leak.
    UHandle y = nullptr;
    ASSERT_EQ(VectorSetCount(BuiltinTD(TypeCode::DBL), &y, int32(waveforms[i].size())), 0);
    if (y) std::memcpy(*y + 4, waveforms[i].data(), 8 * waveforms[i].size());
    // Element i starts after the 4-byte count at i times the element size, and its Y handle sits
    // kY bytes further in. For i = 1 that is 4 + size + 24.
    std::memcpy(*h + 4 + DataSize(element) * int32(i) + kY, &y, 4);
  }
}

// The DBL waveform's descriptor as the format gives it, byte by byte.
const std::vector<uInt8> kDBLWaveformBytes = {
    0x86, 0x00, 0x54, 0x00, 0x03, 0x00,                                                              // measure 3
    0x80, 0x00, 0x50, 0x00, 0x05, 0x00,                                                              // cluster of 5
    0x20, 0x00, 0x54, 0x40, 0x06, 0x00, 0x16, 0x00, 0x50, 0x00, 0x04, 0x00,                          // "t0"
    0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0x03, 0x00,  //
    0x02, 0x74, 0x30, 0x00,                                                                          //
    0x08, 0x00, 0x0A, 0x40, 0x02, 0x64, 0x74, 0x00,                                                  // "dt"
    0x10, 0x00, 0x40, 0x40, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x00, 0x0A, 0x00, 0x01, 0x59,  // "Y"
    0x32, 0x00, 0x50, 0x40, 0x03, 0x00,                                                              // "error"
    0x0C, 0x00, 0x21, 0x40, 0x06, 0x73, 0x74, 0x61, 0x74, 0x75, 0x73, 0x00,                          //
    0x0A, 0x00, 0x03, 0x40, 0x04, 0x63, 0x6F, 0x64, 0x65, 0x00,                                      //
    0x10, 0x00, 0x30, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0x73, 0x6F, 0x75, 0x72, 0x63, 0x65, 0x00,  //
    0x05, 0x65, 0x72, 0x72, 0x6F, 0x72,                                                              //
    0x10, 0x00, 0x53, 0x40, 0x0A, 0x61, 0x74, 0x74, 0x72, 0x69, 0x62, 0x75, 0x74, 0x65, 0x73, 0x00,  // "attributes"
};
// Positions in the table above of the two bytes that vary between analog flavours: byte 4 holds
// the flavour (3) and byte 64 the sample type code (0x0A). Any change to the table's length before
// them must move these offsets too.
constexpr size_t kFlavourByte = 4, kYCodeByte = 64;

// Builds each expected descriptor by patching two bytes of the DBL template, then compares it byte
// for byte with the record's. A difference in any size, flag or label therefore fails the case.
TEST_F(MeasurementTest, AnalogWaveformDescriptorsAreTheTemplateWithTheirElementCode) {
  // Checks the table's length first, since a missing or extra byte would shift the patch
  // positions.
  ASSERT_EQ(kDBLWaveformBytes.size(), 134u);
  const struct {
    int16 flavour;
    uInt8 code;
    const char *name;
  } cases[] = {{2, 0x02, "I16Waveform"}, {3, 0x0A, "DBLWaveform"}, {5, 0x09, "SGLWaveform"},
               {10, 0x0B, "EXTWaveform"}, {11, 0x05, "U8Waveform"}, {12, 0x06, "U16Waveform"},
               {13, 0x07, "U32Waveform"}, {14, 0x01, "I8Waveform"}, {15, 0x03, "I32Waveform"},
               {16, 0x0C, "CSGWaveform"}, {17, 0x0D, "CDBWaveform"}, {18, 0x0E, "CXTWaveform"}};
  for (const auto &c : cases) {
    // A fresh copy for each case keeps one flavour's patches out of the next.
    std::vector<uInt8> expected = kDBLWaveformBytes;
    expected[kFlavourByte] = uInt8(c.flavour);
    expected[kYCodeByte] = c.code;
    const MeasureTypeInfo *record = MeasureTypeRecord(c.flavour);
    ASSERT_NE(record, nullptr) << c.name;
    const TypeDesc *td = record->ElementTD();
    EXPECT_EQ(std::vector<uInt8>(td, td + TDSize(td)), expected) << c.name;
    EXPECT_STREQ(record->Name(), c.name);
    EXPECT_EQ(WaveformElementCodeOfFlavour(c.flavour), c.code);
    EXPECT_EQ(TDCode(record->YElementTD()), c.code) << c.name;
    // The array form's element is the element descriptor itself.
    EXPECT_EQ(TDPArrayElement(record->ArrayTD()), td) << c.name;
  }
  // A time stamp is a measurement flavour but no analog waveform, so it has no element code and
  // gives 0.
  EXPECT_EQ(WaveformElementCodeOfFlavour(6), 0);
  const TypeDesc *sub = DBLWaveformSubArrayTD();
  EXPECT_EQ(TDCode(sub), TypeCode::SubArray);
  const TypeDesc *array = MeasureTypeRecord(3)->ArrayTD();
  // The type code is in byte 2, so comparing from byte 3 shows that the sub-array and array forms
  // differ in nothing after it. Vectors of unequal length compare unequal, so the sizes are
  // checked as well.
  EXPECT_EQ(std::vector<uInt8>(sub + 3, sub + TDSize(sub)), std::vector<uInt8>(array + 3, array + TDSize(array)));
}

TEST_F(MeasurementTest, RecordsAnswerTheirFlavoursBehaviour) {
  // flavour, name, family head, slot 6, slot 18, argument 3 test, handle
  // kind, has Y element, has Y, has array.
  const struct {
    int16 flavour;
    const char *name;
    int16 family;
    int32 slot6, slot18, takes3, handles;
    bool yElement, y, array;
  } cases[] = {
      {1, "OldWaveform", 0, 0, 1, 1, 1, true, true, true},
      {3, "DBLWaveform", 5, 0, 1, 1, 1, true, true, true},
      {6, "Timestamp", 0, 1, 0, 0, 0, false, false, true},
      {7, "DigitalData", 7, 0, 1, 0, 1, false, false, true},
      {8, "DigitalWaveform", 7, 0, 1, 1, 1, false, true, true},
      {9, "DynamicData", 0, 0, 1, 0, 1, false, false, false},
  };
  for (const auto &c : cases) {
    const MeasureTypeInfo *r = MeasureTypeRecord(c.flavour);
    ASSERT_NE(r, nullptr) << c.flavour;
    EXPECT_EQ(r->Flavour(), c.flavour);
    EXPECT_STREQ(r->Name(), c.name);
    // Family() may be null, which the table writes as 0. Otherwise the first entry heads the list:
    // flavour 3 has head 5, because its list starts with SGL.
    EXPECT_EQ(r->Family() ? r->Family()[0] : 0, c.family) << c.name;
    EXPECT_EQ(r->Constant(5), 1);
    EXPECT_EQ(r->Constant(6), c.slot6) << c.name;
    EXPECT_EQ(r->Constant(7), 1);
    EXPECT_EQ(r->Constant(8), 0);
    EXPECT_EQ(r->Constant(9), 1);
    EXPECT_EQ(r->Constant(10), 0);
    EXPECT_EQ(r->Constant(11), 0);
    EXPECT_EQ(r->Constant(18), c.slot18) << c.name;
    EXPECT_EQ(r->TestArgument(3), c.takes3) << c.name;
    EXPECT_EQ(r->TestArgument(2), 0);
    EXPECT_EQ(r->HandleKind(0), c.handles) << c.name;
    EXPECT_EQ(r->YElementTD() != nullptr, c.yElement) << c.name;
    // This is separate from the Y element check because the two differ for flavour 8: the digital
    // waveform has a Y, but it is not an array of numbers.
    EXPECT_EQ(r->YTD() != nullptr, c.y) << c.name;
    EXPECT_EQ(r->ArrayTD() != nullptr, c.array) << c.name;
    EXPECT_EQ(TDMeasureFlavour(r->ElementTD()), c.flavour);
    // Compares addresses: looking a record up by descriptor must give the very record that the
    // flavour number gives.
    EXPECT_EQ(MeasureTypeOfTD(r->ElementTD()), r);
  }
  // The list ends in 0, and the comparison includes that terminator. It is read through flavour
  // 17, while the loop above saw its head through flavour 3, so both must show the same family.
  const int16 analog[] = {5, 3, 10, 14, 2, 15, 11, 12, 13, 16, 17, 18, 0};
  EXPECT_EQ(std::memcmp(MeasureTypeRecord(17)->Family(), analog, sizeof analog), 0);
  EXPECT_EQ(MeasureTypeRecord(8)->Family()[1], 8);
  EXPECT_EQ(MeasureTypeRecord(8)->Family()[2], 0);
  // The digital waveform's Y is digital data.
  EXPECT_EQ(TDMeasureFlavour(MeasureTypeRecord(8)->YTD()), kFlavourDigitalData);
  // The slot starts as a valid descriptor, so the null below proves that the call wrote it and did
  // not just return early.
  const TypeDesc *slot = BuiltinTD(0);
  MeasureTypeArrayTD(&slot, kFlavourDynamicData);
  EXPECT_EQ(slot, nullptr);
  MeasureTypeArrayTD(&slot, kFlavourTimestamp);
  EXPECT_EQ(TDPArrayElement(slot), ElementOf(kFlavourTimestamp));
}

// Numbers outside the range are reported in the debug output, while flavour 4 has no record either
// but is passed over silently. Both give null.
TEST_F(MeasurementTest, UnknownFlavoursHaveNoRecord) {
  for (int32 flavour : {0, 19, -1}) {
    const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(MeasureTypeRecord(flavour), nullptr); });
    EXPECT_NE(out.find("Bad flavor " + std::to_string(flavour)), std::string::npos) << out;
  }
  const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(MeasureTypeRecord(4), nullptr); });
  EXPECT_EQ(out.find("Bad flavor"), std::string::npos) << out;
  const TypeDesc *slot = BuiltinTD(0);
  // The capture only keeps the expected message out of the test's log; its text is not examined
  // here.
  CaptureDebugOutput([&] { MeasureTypeDefaultTD(&slot, 19); });
  EXPECT_EQ(slot, nullptr);
}

TEST_F(MeasurementTest, WaveformDefaultsHaveDtOneAndT0Zero) {
  ExpectNoLeak("waveform defaults", [&] {
    // flavour, offset of dt.
    for (const auto &[flavour, dt] : {std::pair{3, kDt}, {2, kDt}, {18, kDt}, {1, kOldDt}, {8, kDt}}) {
      // The value is expected to start with its type's default, which for a waveform is not all
      // zeros because dt is 1.0.
      TypedValue v(ElementOf(flavour), true);
      EXPECT_EQ(v.At<double>(dt), 1.0) << flavour;
      // Everything before dt is t0: 8 bytes in the old waveform and 16 in the others.
      EXPECT_TRUE(std::all_of(v.data(), v.data() + dt, [](uInt8 b) { return b == 0; })) << flavour;
      EXPECT_EQ(IsDefaultDefaultValue(v.td(), v.data()), 1) << flavour;
      // With dt at 0.0 the value is all zero bits and must still not count as default, so a plain
      // zero test would be wrong for waveforms.
      v.Put(0.0, dt);
      EXPECT_EQ(IsDefaultDefaultValue(v.td(), v.data()), 0) << flavour;
      // Puts dt back first, so that the next check can fail only because of t0.
      v.Put(1.0, dt);
      // Sets the lowest 32-bit word of t0. In a time stamp that is one step of 2^-64 seconds, so
      // even the smallest deviation has to be noticed.
      v.Put<uInt32>(1, 0);  // t0 no longer at 0 seconds
      EXPECT_EQ(IsDefaultDefaultValue(v.td(), v.data()), 0) << flavour;
    }
    // Without dt the defaults are the inner cluster's.
    TypedValue stamp(ElementOf(kFlavourTimestamp), true);
    EXPECT_EQ(IsDefaultDefaultValue(stamp.td(), stamp.data()), 1);
    TypedValue dyn(ElementOf(kFlavourDynamicData), true);
    EXPECT_EQ(dyn.At<UHandle>(0), nullptr);
    EXPECT_EQ(IsDefaultDefaultValue(dyn.td(), dyn.data()), 1);
  });
}

TEST_F(MeasurementTest, ResettingAWaveformEmptiesItAndRestoresDt) {
  ExpectNoLeak("waveform reset", [&] {
    TypedValue v(ElementOf(3), true);
    // Y, dt and the status inside the error cluster are all changed, so the reset has to reach
    // nested fields and also free the Y array, or the leak check fails.
    SetDoubles(v, kY, {1, 2});
    v.Put(0.25, kDt);
    v.Put<uInt8>(1, kStatus);
    EXPECT_EQ(IsDefaultDefaultValue(v.td(), v.data()), 0);
    ASSERT_EQ(ResetToDefaultData(v.td(), v.data()), 0);
    EXPECT_EQ(v.At<double>(kDt), 1.0);
    EXPECT_TRUE(Doubles(v.At<UHandle>(kY)).empty());
    EXPECT_EQ(IsDefaultDefaultValue(v.td(), v.data()), 1);
  });
}

// Only the last sample of waveform 0 counts. {0.4}, {9} gives 0 for both targets because the 9 is
// in the second waveform. With no samples at all the result is 0.
TEST_F(MeasurementTest, DynamicDataToNumbersTakesTheLastSampleOfTheFirstWaveform) {
  ExpectNoLeak("dynamic data to numbers", [&] {
    const struct {
      std::vector<std::vector<double>> waveforms;
      int32 asI32;
      uInt8 asBoolean;
    } cases[] = {
        {{{1, 2, 3}}, 3, 1},
        {{{0.4}, {9}}, 0, 0},
        {{{0.5}}, 0, 1},  // I32 rounds half to even; Boolean is 0.5 or more
        {{{}}, 0, 0},
        {{}, 0, 0},
    };
    for (const auto &c : cases) {
      TypedValue dyn(ElementOf(kFlavourDynamicData), true);
      SetDynamic(dyn, c.waveforms);
      // Both targets start with values that no case expects, so a result of 0 proves that the
      // conversion wrote it.
      int32 i32 = -7;
      uInt8 boolean = 7;
      EXPECT_EQ(CopyDataConvert(dyn.td(), BuiltinTD(TypeCode::I32), dyn.data(), &i32, 0), 0);
      EXPECT_EQ(CopyDataConvert(dyn.td(), BuiltinTD(kBuiltinBoolean), dyn.data(), &boolean, 0), 0);
      EXPECT_EQ(i32, c.asI32);
      EXPECT_EQ(boolean, c.asBoolean);
      double d = -1;
      // ConvertDynamicData takes plain numbers in place of descriptors: a positive one is a
      // flavour, a negative one is a negated type code.
      EXPECT_EQ(ConvertDynamicData(dyn.data(), &d, kFlavourDynamicData, -TypeCode::DBL, 0), 0);
      // The emptiness tests must come in this order, since waveforms[0] exists only when the outer
      // list is not empty.
      EXPECT_EQ(d, c.waveforms.empty() || c.waveforms[0].empty() ? 0.0 : c.waveforms[0].back());
    }
  });
}

TEST_F(MeasurementTest, NumbersBecomeDynamicDataOfOneSample) {
  ExpectNoLeak("numbers to dynamic data", [&] {
    const uInt8 u8 = 200;
    const int16 i16 = -5;
    // The largest U32 shows whether the sign is handled properly: read as signed, it would arrive
    // as -1 instead of 4294967295.
    const uInt32 u32 = 0xFFFFFFFF;
    const float sgl = 1.5f;
    const uInt8 yes = 1;
    const struct {
      uInt8 code;
      const void *value;
      double expected;
    } cases[] = {{TypeCode::U8, &u8, 200.0},      {TypeCode::I16, &i16, -5.0}, {TypeCode::U32, &u32, 4294967295.0},
                 {TypeCode::SGL, &sgl, 1.5},      {TypeCode::Boolean, &yes, 1.0}};
    for (const auto &c : cases) {
      TypedValue dyn(ElementOf(kFlavourDynamicData), true);
      SetDynamic(dyn, {{7, 8}, {9}});  // replaced, not appended to
      // Takes the time before converting, because the new waveform's t0 is the moment of
      // conversion. It must not be earlier than this and must be less than 60 seconds later, which
      // leaves room for a slow machine.
      QJTime before;
      QJTimeNow(&before);
      // Boolean is looked up by its own builtin index, while the other types use their type code
      // as the index.
      const TypeDesc *source = c.code == TypeCode::Boolean ? BuiltinTD(kBuiltinBoolean) : BuiltinTD(c.code);
      ASSERT_EQ(CopyDataConvert(source, dyn.td(), c.value, dyn.data(), 0), 0) << int(c.code);
      UHandle waveforms = dyn.At<UHandle>(0);
      ASSERT_NE(waveforms, nullptr);
      EXPECT_EQ(Load<int32>(*waveforms), 1);
      const uInt8 *w = *waveforms + 4;
      EXPECT_EQ(Doubles(Load<UHandle>(w + kY)), std::vector<double>{c.expected}) << int(c.code);
      EXPECT_EQ(Load<double>(w + kDt), 1.0);
      const QJTime t0 = Load<QJTime>(w + kT0);
      EXPECT_FALSE(QJTimeLess(t0, before));
      EXPECT_LT(QJTimeToDouble(t0) - QJTimeToDouble(before), 60.0);
    }
  });
}

// A 64-bit integer or a complex number has no dynamic-data form: the
// conversion is refused with an error instead of ending the process.
TEST_F(MeasurementTest, WideAndComplexNumbersAreRefusedAsDynamicData) {
  ExpectNoLeak("refused dynamic data", [&] {
    const uInt8 zeros[32] = {};
    for (uInt8 code : {TypeCode::I64, TypeCode::U64, TypeCode::CSG, TypeCode::CDB, TypeCode::CXT}) {
      TypedValue dyn(ElementOf(kFlavourDynamicData), true);
      EXPECT_EQ(CopyDataConvert(BuiltinTD(code), dyn.td(), zeros, dyn.data(), 0), 1) << int(code);
      // A refused conversion must leave the destination as it was, here with its null handle.
      EXPECT_EQ(dyn.At<UHandle>(0), nullptr);
      // The code is promoted to int before it is negated, so the result is a real negative number
      // and not a wrapped byte.
      EXPECT_EQ(ConvertDynamicData(zeros, dyn.data(), -code, kFlavourDynamicData, 0), 1) << int(code);
    }
    uInt8 out[16];
    EXPECT_EQ(ConvertDynamicData(zeros, out, kFlavourDynamicData, -TypeCode::String, 0), 1);
    // Flavour 4 has no record, so it is refused as a source just like an unsupported type code.
    EXPECT_EQ(ConvertDynamicData(zeros, out, 4, kFlavourDynamicData, 0), 1);
  });
}

TEST_F(MeasurementTest, TimeStampsAndSeconds) {
  // {fraction low, fraction high, seconds low, seconds high}.
  const struct {
    double seconds;
    QJTime stamp;
  } exact[] = {
      {1.5, {0, 0x80000000u, 1, 0}},
      {-1.5, {0, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu}},
      {0.0, {0, 0, 0, 0}},
      {0x1p-64, {1, 0, 0, 0}},
      {-0x1p-64, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},
      {4294967296.25, {0, 0x40000000u, 0, 1}},
  };
  for (const auto &c : exact) {
    uInt8 stamp[16];
    TimestampFromDouble(c.seconds, stamp);
    EXPECT_EQ(std::memcmp(stamp, &c.stamp, 16), 0) << c.seconds;
    // The equality is exact, which is hardest for -2^-64, stored as -1 plus a fraction of all
    // ones. Rounding that fraction to a double gives 1.0, and the sum would then be 0.
    EXPECT_EQ(TimestampToDouble(reinterpret_cast<const uInt8 *>(&c.stamp)), c.seconds) << c.seconds;
  }
  const QJTime largest = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x7FFFFFFFu}, smallest = {0, 0, 0, 0x80000000u};
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  // Values beyond the range are clamped to the nearest limit. A NaN goes by its sign bit: positive
  // to the largest stamp, negative to the smallest.
  for (const auto &[seconds, stamp] : {std::pair{inf, largest}, {nan, largest}, {-inf, smallest}, {-nan, smallest}}) {
    uInt8 out[16];
    TimestampFromDouble(seconds, out);
    EXPECT_EQ(std::memcmp(out, &stamp, 16), 0) << seconds;
  }
  // The smallest stamp is exactly -2^63, a power of two, so it converts back without rounding.
  EXPECT_EQ(TimestampToDouble(reinterpret_cast<const uInt8 *>(&smallest)), -0x1p63);
}

TEST_F(MeasurementTest, TimeStampsConvertToAndFromNumbersByCode) {
  const QJTime stamp = {0, 0x80000000u, 41, 0};  // 41.5 s
  int32 i32 = 0;
  ASSERT_EQ(ConvertDynamicData(&stamp, &i32, kFlavourTimestamp, -TypeCode::I32, 0), 0);
  // 41.5 lies halfway between 41 and 42, and 42 is the even one. Truncation would give 41.
  EXPECT_EQ(i32, 42);  // to nearest, ties to even
  double dbl = 0;
  ASSERT_EQ(ConvertDynamicData(&stamp, &dbl, kFlavourTimestamp, -TypeCode::DBL, 0), 0);
  EXPECT_EQ(dbl, 41.5);
  const int16 i16 = -3;
  QJTime back{};
  ASSERT_EQ(ConvertDynamicData(&i16, &back, -TypeCode::I16, kFlavourTimestamp, 0), 0);
  EXPECT_EQ(QJTimeToDouble(back), -3.0);
}

TEST_F(MeasurementTest, OldWaveformsConvertT0AsSecondsAndDropHiResT0) {
  ExpectNoLeak("old waveforms", [&] {
    TypedValue old(ElementOf(kFlavourOldWaveform), true);
    // 12.75 is exact in binary, so it survives the way from DBL to time stamp and back and can be
    // compared for equality.
    old.Put(12.75, 0);
    old.Put(0.5, kOldDt);
    SetDoubles(old, kOldY, {4, 5});
    // A decoy: if the conversion took t0 from this field, the new waveform would read 99 instead
    // of 12.75.
    old.Put(99.0, kOldHiRes);
    TypedValue wave(ElementOf(kFlavourDBLWaveform), true);
    ASSERT_EQ(CopyDataConvert(old.td(), wave.td(), old.data(), wave.data(), 0), 0);
    EXPECT_EQ(TimestampToDouble(wave.data() + kT0), 12.75);
    EXPECT_EQ(wave.At<double>(kDt), 0.5);
    EXPECT_EQ(Doubles(wave.At<UHandle>(kY)), (std::vector<double>{4, 5}));
    // And back: hi res t0 of the destination is left as it was.
    TypedValue again(ElementOf(kFlavourOldWaveform), true);
    again.Put(7.0, kOldHiRes);
    ASSERT_EQ(CopyDataConvert(wave.td(), again.td(), wave.data(), again.data(), 0), 0);
    EXPECT_EQ(again.At<double>(0), 12.75);
    EXPECT_EQ(again.At<double>(kOldHiRes), 7.0);
    EXPECT_EQ(Doubles(again.At<UHandle>(kOldY)), (std::vector<double>{4, 5}));
    EXPECT_EQ(WaveformHasTimestampT0(old.td()), 0);
    EXPECT_EQ(WaveformHasTimestampT0(wave.td()), 1);
  });
}

TEST_F(MeasurementTest, WaveformFlavoursConvertTheirSamples) {
  ExpectNoLeak("waveform flavours", [&] {
    TypedValue i16(ElementOf(kFlavourI16Waveform), true);
    UHandle y = nullptr;
    ASSERT_EQ(VectorSetCount(BuiltinTD(TypeCode::I16), &y, 2), 0);
    const int16 samples[] = {-2, 300};
    std::memcpy(*y + 4, samples, 4);
    // From here on the waveform holds the handle; the test does not dispose it separately.
    i16.Put(y, kY);
    i16.Put(0.125, kDt);
    TimestampFromDouble(5.0, i16.data());
    TypedValue dbl(ElementOf(kFlavourDBLWaveform), true);
    ASSERT_EQ(CopyDataConvert(i16.td(), dbl.td(), i16.data(), dbl.data(), 0), 0);
    EXPECT_EQ(Doubles(dbl.At<UHandle>(kY)), (std::vector<double>{-2, 300}));
    EXPECT_EQ(dbl.At<double>(kDt), 0.125);
    EXPECT_EQ(TimestampToDouble(dbl.data()), 5.0);
    // Flag bit 0 copies the envelope only: Y stays.
    TypedValue envelope(ElementOf(kFlavourDBLWaveform), true);
    SetDoubles(envelope, kY, {1});
    // Unlike CopyDataConvert, this takes both data pointers first and the two descriptors after
    // them.
    ASSERT_EQ(CopyConvertMeasureData(i16.data(), envelope.data(), i16.td(), envelope.td(), kCopyOldBoolean), 0);
    EXPECT_EQ(envelope.At<double>(kDt), 0.125);
    EXPECT_EQ(Doubles(envelope.At<UHandle>(kY)), std::vector<double>{1});
  });
}

TEST_F(MeasurementTest, DigitalWaveformsAndDigitalDataExchangeOnlyY) {
  ExpectNoLeak("digital waveforms", [&] {
    TypedValue wave(ElementOf(kFlavourDigitalWaveform), true);
    TypedValue data(ElementOf(kFlavourDigitalData), true);
    // Digital data {transitions U32[], data U8[][]}; the waveform's Y sits
    // after t0 and dt.
    UHandle transitions = nullptr;
    ASSERT_EQ(VectorSetCount(BuiltinTD(TypeCode::U32), &transitions, 1), 0);
    Store<uInt32>(*transitions + 4, 77);
    data.Put(transitions, 0);
    // A dt other than the default, so that the check after the copy shows the envelope was left
    // alone.
    wave.Put(0.5, kDt);
    ASSERT_EQ(CopyDataConvert(data.td(), wave.td(), data.data(), wave.data(), 0), 0);
    EXPECT_EQ(wave.At<double>(kDt), 0.5);
    // The transitions handle is the first field of digital data, and the waveform embeds that
    // cluster as its Y, so the handle appears at exactly kY.
    UHandle copied = wave.At<UHandle>(kY);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(Load<uInt32>(*copied + 4), 77u);
    TypedValue back(ElementOf(kFlavourDigitalData), true);
    ASSERT_EQ(CopyDataConvert(wave.td(), back.td(), wave.data(), back.data(), 0), 0);
    ASSERT_NE(back.At<UHandle>(0), nullptr);
    EXPECT_EQ(Load<uInt32>(*back.At<UHandle>(0) + 4), 77u);
    // Analog into digital has no rule.
    TypedValue analog(ElementOf(kFlavourDBLWaveform), true);
    EXPECT_NE(CopyDataConvert(analog.td(), data.td(), analog.data(), data.data(), 0), 0);
  });
}

TEST_F(MeasurementTest, WaveformsGoIntoAndOutOfDynamicData) {
  ExpectNoLeak("waveforms and dynamic data", [&] {
    TypedValue wave(ElementOf(kFlavourSGLWaveform), true);
    UHandle y = nullptr;
    ASSERT_EQ(VectorSetCount(BuiltinTD(TypeCode::SGL), &y, 1), 0);
    Store(*y + 4, 2.5f);
    wave.Put(y, kY);
    TypedValue dyn(ElementOf(kFlavourDynamicData), true);
    // Three waveforms are there beforehand, so a count of 1 afterwards shows that they were
    // replaced, and the leak check that their Y arrays were freed.
    SetDynamic(dyn, {{1}, {2}, {3}});
    ASSERT_EQ(CopyDataConvert(wave.td(), dyn.td(), wave.data(), dyn.data(), 0), 0);
    UHandle waveforms = dyn.At<UHandle>(0);
    ASSERT_EQ(Load<int32>(*waveforms), 1);
    EXPECT_EQ(Doubles(Load<UHandle>(*waveforms + 4 + kY)), std::vector<double>{2.5});

    TypedValue out(ElementOf(kFlavourI32Waveform), true);
    ASSERT_EQ(CopyDataConvert(dyn.td(), out.td(), dyn.data(), out.data(), 0), 0);
    UHandle outY = out.At<UHandle>(kY);
    ASSERT_NE(outY, nullptr);
    EXPECT_EQ(Load<int32>(*outY + 4), 2);  // 2.5 to nearest even
    // Empty dynamic data gives the destination's default.
    TypedValue empty(ElementOf(kFlavourDynamicData), true);
    // Makes dt differ from its default. Together with the Y left by the previous conversion, this
    // shows that empty input resets the whole destination and does not leave it untouched.
    out.Put(3.0, kDt);
    ASSERT_EQ(CopyDataConvert(empty.td(), out.td(), empty.data(), out.data(), 0), 0);
    EXPECT_EQ(out.At<double>(kDt), 1.0);
    EXPECT_EQ(IsDefaultDefaultValue(out.td(), out.data()), 1);
  });
}

TEST_F(MeasurementTest, DynamicDataAndArraysOfWaveforms) {
  ExpectNoLeak("arrays of waveforms", [&] {
    TypedValue dyn(ElementOf(kFlavourDynamicData), true);
    SetDynamic(dyn, {{1, 2}, {3}});
    // The conversion makes this array and the test owns it, so it has to be freed at the end.
    UHandle array = nullptr;
    ASSERT_EQ(ConvertDynamicData(dyn.data(), &array, kFlavourDynamicData, -TypeCode::Array, 0), 0);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(Load<int32>(*array), 2);
    const int32 size = DataSize(ElementOf(3));
    // Reads the second element, one element size past the first. Its Y of {3} shows that the
    // waveforms stay separate and in order.
    EXPECT_EQ(Doubles(Load<UHandle>(*array + 4 + size + kY)), std::vector<double>{3});
    TypedValue back(ElementOf(kFlavourDynamicData), true);
    ASSERT_EQ(ConvertDynamicData(&array, back.data(), -TypeCode::Array, kFlavourDynamicData, 0), 0);
    EXPECT_EQ(CompareData(dyn.td(), dyn.data(), back.data()), 0);
    // The sub-array form is a view of the dynamic data's waveforms.
    uInt8 view[12] = {};
    ASSERT_EQ(ConvertDynamicData(dyn.data(), view, kFlavourDynamicData, -TypeCode::SubArray, 0), 0);
    // The pointer leads into dyn's own block, just past its count. Nothing is copied, so there is
    // nothing to free, and the view is valid only while that block stays in place.
    EXPECT_EQ(Load<const uInt8 *>(view), *dyn.At<UHandle>(0) + 4);
    EXPECT_EQ(Load<int32>(view + 4), 2);
    // Frees the array together with the Y handles in its elements. The two pointers bound a range
    // holding a single value, the handle itself. This must come after the conversion back, which
    // still reads the array.
    DeflateData(MeasureTypeRecord(3)->ArrayTD(), &array, &array + 1);
  });
}

TEST_F(MeasurementTest, FirstWaveformDecidesTheT0Form) {
  const TypeDesc *old = ElementOf(kFlavourOldWaveform);
  const TypeDesc *dbl = ElementOf(kFlavourDBLWaveform);
  // A plain cluster of two scalars contains no waveform, so the answer for it is 0.
  const tdb::Bytes stampFirst = tdb::Cluster({tdb::Scalar(3), tdb::Scalar(0x0A)}).Native();
  EXPECT_EQ(WaveformHasTimestampT0(MeasureTypeRecord(1)->ArrayTD()), 0);
  EXPECT_EQ(WaveformHasTimestampT0(MeasureTypeRecord(3)->ArrayTD()), 1);
  EXPECT_EQ(WaveformHasTimestampT0(ElementOf(kFlavourDynamicData)), 1);
  EXPECT_EQ(WaveformHasTimestampT0(ElementOf(kFlavourDigitalWaveform)), 1);
  EXPECT_EQ(WaveformHasTimestampT0(ElementOf(kFlavourTimestamp)), 0);
  EXPECT_EQ(WaveformHasTimestampT0(stampFirst.data()), 0);
  EXPECT_EQ(WaveformHasTimestampT0(old), 0);
  EXPECT_EQ(WaveformHasTimestampT0(dbl), 1);
  // In a cluster the first waveform found counts.
  std::vector<uInt8> pair = {0, 0, TypeCode::Cluster, 0, 3, 0, 4, 0, TypeCode::I32, 0};
  // The old waveform goes in ahead of the DBL one. The search must pass over the leading I32 and
  // stop at the old waveform; if any later waveform counted, the result would be 1.
  pair.insert(pair.end(), old, old + TDSize(old));
  pair.insert(pair.end(), dbl, dbl + TDSize(dbl));
  // The size field was left at 0 above, because the total is known only once both descriptors are
  // appended.
  TDPutU16(pair.data(), 0, uInt16(pair.size()));
  EXPECT_EQ(WaveformHasTimestampT0(pair.data()), 0);
}

TEST_F(MeasurementTest, DisplayNamesComeFromTheEnginesStringList) {
  ExpectNoLeak("display names", [&] {
    // List 18500: one Pascal string per flavour, counted by a big-endian u16.
    const std::vector<uint8_t> list = {0, 3, 1, 'a', 1, 'b', 3, 'D', 'B', 'L'};
    ASSERT_EQ(RMgrInit(), 0);
    // The flavour number is the 1-based position in the list, so flavour 3 finds "DBL". The list
    // stops there, which leaves flavour 5 without a name.
    const std::vector<uint8_t> image = RsrcBuilder().Add("STR#", kMeasureNamesListId, list).Build();
    UHandle h = nullptr;
    ASSERT_EQ(AZNewHandleFromPtr(image.data(), &h, int32(image.size())), 0);
    ResRefnum file = 0;
    ASSERT_EQ(ROpenImageOrFile(nullptr, 1, &file, nullptr, nullptr, h, ZoneHandle::kAZ), 0);
    uInt8 name[256];
    ASSERT_EQ(MeasureTypeRecord(kFlavourDBLWaveform)->DisplayName(file, name), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(name + 1), name[0]), "DBL");
    EXPECT_NE(MeasureTypeRecord(kFlavourSGLWaveform)->DisplayName(file, name), 0);
    // On failure the name becomes an empty Pascal string, so the "DBL" from the previous call does
    // not linger in the buffer.
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(RCloseFile(file), 0);
  });
}

TEST_F(MeasurementTest, StringHolderOwnsItsText) {
  ExpectNoLeak("string holder", [&] {
    LStrHolder empty;
    EXPECT_EQ(empty.Chars(), nullptr);
    EXPECT_EQ(empty.Length(), 0);
    // The pointer starts non-null, so the check below shows that a failed query clears it.
    void *out = &empty;
    EXPECT_EQ(empty.QueryInterface(nullptr, &out), int32(0x80004005u));
    EXPECT_EQ(out, nullptr);
    LStrHolder text("hello");
    EXPECT_EQ(text.Length(), 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(text.Data()), 5), "hello");
    // With 4 bytes there is room for three characters and the terminator, so "hello" is cut to
    // "hel".
    char buffer[4];
    text.CopyOut(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "hel");
    ASSERT_EQ(text.SetLength(2), 0);
    EXPECT_EQ(text.Length(), 2);
    ASSERT_EQ(text.SetLength(0), 0);
    EXPECT_EQ(text.Length(), 0);
    // The cast selects the constructor that takes a handle, since a bare nullptr would fit a
    // character pointer as well. A holder made from a null handle can still be given text later.
    LStrHolder copy(static_cast<LStrHandle>(nullptr));
    ASSERT_EQ(copy.Set("abc"), 0);
    EXPECT_EQ(copy.Length(), 3);
  });
}

}  // namespace
