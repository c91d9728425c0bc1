// Waveforms flattened before the start time became a time stamp: their
// t0 is a DBL of seconds since 1904 and an extra "hi res t0" cluster sits
// between the error cluster and the attributes. The golden bytes below
// are written by hand from that layout.
#include <cstring>
#include <vector>

#include "data/convert/convert_internal.h"
#include "tests/data/data_fixture.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/output_buf.h"
#include "zr/strings.h"
#include "zr/time.h"

namespace {

using FlattenOldWaveformTest = DataTest;
using Bytes = std::vector<uInt8>;

constexpr uInt32 kLastOlderLayout = 0x07004033;
constexpr uInt32 kFirstCurrentLayout = 0x07004034;

const TypeDesc *DBLWaveformTD() {
  const TypeDesc *td = nullptr;
  MeasureTypeDefaultTD(&td, kFlavourDBLWaveform);
  return td;
}

const TypeDesc *DBLWaveformArrayTD() {
  const TypeDesc *td = nullptr;
  MeasureTypeArrayTD(&td, kFlavourDBLWaveform);
  return td;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// dt 0.5, Y {1.0, 2.0}, error {status true, code 7, source "ab"}.
const Bytes kMiddle = {
    0x3F, 0xE0, 0, 0, 0, 0, 0, 0,                            // dt 0.5
    0, 0, 0, 2,                                              // Y: 2 elements
    0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0,  // 1.0, 2.0
    1, 0, 0, 0, 7, 0, 0, 0, 2, 'a', 'b',                     // error cluster
};
// "hi res t0": two DBLs (7.0, 9.0) that the reader drops.
const Bytes kHiRes = {0x40, 0x1C, 0, 0, 0, 0, 0, 0, 0x40, 0x22, 0, 0, 0, 0, 0, 0};
// An empty variant: length 12, the void descriptor, no attributes.
const Bytes kEmptyVariant = {0, 0, 0, 12, 0x00, 0x04, 0x00, 0x00, 0, 0, 0, 0};

// One older waveform with t0 3600.5 seconds.
Bytes OlderWaveform() {
  return Cat({{0x40, 0xAC, 0x21, 0, 0, 0, 0, 0}, kMiddle, kHiRes, kEmptyVariant});
}

MgErr Read(const Bytes &bytes, uInt32 version, const TypeDesc *td, void *data, int32 *used = nullptr) {
  MemInputBuf source(bytes.data(), int32(bytes.size()));
  ZRDataReader reader(&source, version, 0, &kBigEndianizer);
  const int32 n = reader.ReadData(td, data, 1);
  if (used) *used = n;
  return reader.Error();
}

int32 Offset(int32 member) {
  const TypeDesc *e = nullptr;
  return MeasureElementOffset(DBLWaveformTD(), member, &e);
}

// The members after t0 as the current layout holds them.
void ExpectMiddle(const uInt8 *value) {
  double dt = 0;
  std::memcpy(&dt, value + Offset(1), sizeof dt);
  EXPECT_EQ(dt, 0.5);
  UHandle y = nullptr;
  std::memcpy(&y, value + Offset(2), sizeof y);
  ASSERT_NE(y, nullptr);
  int32 n = 0;
  double ys[2] = {};
  std::memcpy(&n, *y, 4);
  ASSERT_EQ(n, 2);
  std::memcpy(ys, *y + 4, sizeof ys);
  EXPECT_EQ(ys[0], 1.0);
  EXPECT_EQ(ys[1], 2.0);
  const TypeDesc *error = nullptr;
  const int32 at = MeasureElementOffset(DBLWaveformTD(), 3, &error);
  EXPECT_EQ(value[at], 1);
  int32 code = 0;
  const TypeDesc *codeTD = TDPNext(error + 6);
  std::memcpy(&code, value + at + AlignDatum(codeTD, DataSize(error + 6)), 4);
  EXPECT_EQ(code, 7);
}

QJTime StartOf(const uInt8 *value) {
  QJTime t;
  std::memcpy(&t, value + Offset(0), sizeof t);
  return t;
}

TEST_F(FlattenOldWaveformTest, OlderStartTimeBecomesATimeStamp) {
  TypedValue wave(DBLWaveformTD(), true);
  const Bytes bytes = OlderWaveform();
  int32 used = 0;
  ASSERT_EQ(Read(bytes, kLastOlderLayout, wave.td(), wave.data(), &used), 0);
  EXPECT_EQ(used, int32(bytes.size()));  // the dropped "hi res t0" is consumed too
  const QJTime t0 = StartOf(wave.data());
  EXPECT_EQ(QJTimeSeconds(t0), 3600);
  EXPECT_EQ(QJTimeFraction(t0), 0x8000000000000000ull);
  ExpectMiddle(wave.data());
}

// Guards the stride between values: each older waveform is read whole
// before the next one starts at its own place in memory.
TEST_F(FlattenOldWaveformTest, ArraysOfOlderWaveformsKeepTheirPlace) {
  TypedValue waves(DBLWaveformArrayTD(), true);
  const Bytes second = Cat({{0xBF, 0xFC, 0, 0, 0, 0, 0, 0}, kMiddle, kHiRes, kEmptyVariant});  // t0 -1.75
  const Bytes bytes = Cat({{0, 0, 0, 2}, OlderWaveform(), second});
  int32 used = 0;
  ASSERT_EQ(Read(bytes, kLastOlderLayout, waves.td(), waves.data(), &used), 0);
  EXPECT_EQ(used, int32(bytes.size()));
  UHandle h = waves.At<UHandle>();
  ASSERT_NE(h, nullptr);
  const int32 size = DataSize(DBLWaveformTD());
  const uInt8 *first = *h + AlignDatum(DBLWaveformTD(), 4);
  EXPECT_EQ(QJTimeSeconds(StartOf(first)), 3600);
  EXPECT_EQ(QJTimeFraction(StartOf(first)), 0x8000000000000000ull);
  ExpectMiddle(first);
  // -1.75 s is the 128-bit negation of 1.75 s: -2 s and a quarter.
  EXPECT_EQ(QJTimeSeconds(StartOf(first + size)), -2);
  EXPECT_EQ(QJTimeFraction(StartOf(first + size)), 0x4000000000000000ull);
  ExpectMiddle(first + size);
}

TEST_F(FlattenOldWaveformTest, TruncatedOlderWaveformsFail) {
  const Bytes whole = OlderWaveform();
  for (size_t cut = 1; cut < whole.size(); ++cut) {  // an empty source is refused as an argument
    TypedValue wave(DBLWaveformTD(), true);
    const Bytes part(whole.begin(), whole.begin() + ptrdiff_t(cut));
    const MgErr err = Read(part, kLastOlderLayout, wave.td(), wave.data());
    EXPECT_TRUE(err == 74 || err == 116) << "cut at " << cut << " gave " << err;
  }
  // Inside the start time itself, and inside the dropped "hi res t0".
  TypedValue wave(DBLWaveformTD(), true);
  EXPECT_EQ(Read(Bytes(whole.begin(), whole.begin() + 5), kLastOlderLayout, wave.td(), wave.data()), 74);
  const size_t inHiRes = 8 + kMiddle.size() + 4;
  EXPECT_EQ(Read(Bytes(whole.begin(), whole.begin() + ptrdiff_t(inHiRes)), kLastOlderLayout, wave.td(), wave.data()),
            74);
}

// From the first version with time-stamp start times the current layout
// is read: 16 bytes of t0 (seconds, then fraction) and no "hi res t0".
TEST_F(FlattenOldWaveformTest, CurrentVersionsReadTheCurrentLayout) {
  const Bytes current = Cat({{0, 0, 0, 0, 0, 0, 0x0E, 0x10, 0x80, 0, 0, 0, 0, 0, 0, 0},  // 3600 s and a half
                             kMiddle, kEmptyVariant});
  for (uInt32 version : {kFirstCurrentLayout, kFlattenVersion}) {
    TypedValue wave(DBLWaveformTD(), true);
    int32 used = 0;
    ASSERT_EQ(Read(current, version, wave.td(), wave.data(), &used), 0) << std::hex << version;
    EXPECT_EQ(used, int32(current.size()));
    EXPECT_EQ(QJTimeSeconds(StartOf(wave.data())), 3600);
    EXPECT_EQ(QJTimeFraction(StartOf(wave.data())), 0x8000000000000000ull);
    ExpectMiddle(wave.data());
  }
  // The older bytes read at the first current version take the DBL and
  // the following dt as the time stamp, so the value is not the older one.
  TypedValue wave(DBLWaveformTD(), true);
  Read(OlderWaveform(), kFirstCurrentLayout, wave.td(), wave.data());
  EXPECT_NE(QJTimeSeconds(StartOf(wave.data())), 3600);
}

// The flags that select a version before time-stamp start times.
constexpr int32 kOlderLayoutFlags = 0x08;

Bytes WriteAt(uInt32 version, const TypeDesc *td, const void *data) {
  ZRDataWriter sizer(nullptr, version, &kBigEndianizer);
  const int32 size = sizer.WriteData(td, data, 1);
  Bytes out(size_t(size > 0 ? size : 0));
  StaticOutputBuf sink(out.data(), int32(out.size()));
  ZRDataWriter writer(&sink, version, &kBigEndianizer);
  EXPECT_EQ(writer.WriteData(td, data, 1), size);
  EXPECT_EQ(writer.Error(), 0);
  return out;
}

// Written for a version before time-stamp start times, a waveform takes the
// older layout: t0 as a DBL of seconds, and "hi res t0" (zeros) before the
// attributes.
TEST_F(FlattenOldWaveformTest, OlderVersionsAreWrittenInTheOlderLayout) {
  const Bytes zeroHiRes(16, 0);
  const Bytes expected = Cat({{0x40, 0xAC, 0x21, 0, 0, 0, 0, 0}, kMiddle, zeroHiRes, kEmptyVariant});
  TypedValue wave(DBLWaveformTD(), true);
  ASSERT_EQ(Read(OlderWaveform(), kLastOlderLayout, wave.td(), wave.data()), 0);
  EXPECT_EQ(WriteAt(kLastOlderLayout, wave.td(), wave.data()), expected);
  // The part of the size that does not depend on the value moves the same
  // way: 8 bytes less for t0, 16 more for "hi res t0".
  EXPECT_EQ(FlatSizeFlags(wave.td(), nullptr, kOlderLayoutFlags), FlatSizeFlags(wave.td(), nullptr, 0) + 8);

  const Bytes second = Cat({{0xBF, 0xFC, 0, 0, 0, 0, 0, 0}, kMiddle, kHiRes, kEmptyVariant});  // t0 -1.75
  TypedValue waves(DBLWaveformArrayTD(), true);
  ASSERT_EQ(Read(Cat({{0, 0, 0, 2}, OlderWaveform(), second}), kLastOlderLayout, waves.td(), waves.data()), 0);
  const Bytes secondWritten = Cat({{0xBF, 0xFC, 0, 0, 0, 0, 0, 0}, kMiddle, zeroHiRes, kEmptyVariant});
  EXPECT_EQ(WriteAt(kLastOlderLayout, waves.td(), waves.data()), Cat({{0, 0, 0, 2}, expected, secondWritten}));
}

// Through the flattening entry points: what is written with the flags of an
// older version reads back with the same flags, start time included.
TEST_F(FlattenOldWaveformTest, OlderLayoutRoundTripsThroughTheEntryPoints) {
  TypedValue wave(DBLWaveformTD(), true);
  ASSERT_EQ(Read(OlderWaveform(), kLastOlderLayout, wave.td(), wave.data()), 0);
  LStrHandle flat = nullptr;
  ASSERT_EQ(FlattenToLStr(&flat, wave.td(), wave.data(), kOlderLayoutFlags), 0);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(LStrLen(*flat), FlatSizeFlags(wave.td(), wave.data(), kOlderLayoutFlags));
  TypedValue back(DBLWaveformTD(), true);
  ASSERT_EQ(UnflattenFromLStr(flat, back.td(), back.data(), kOlderLayoutFlags), 0);
  EXPECT_EQ(QJTimeSeconds(StartOf(back.data())), 3600);
  EXPECT_EQ(QJTimeFraction(StartOf(back.data())), 0x8000000000000000ull);
  ExpectMiddle(back.data());
  DSDisposeHandle(reinterpret_cast<UHandle>(flat));
}

}  // namespace
