// The exported conversions between engine waveform data and waveform
// objects: engine objects copy their values; any other object is driven
// through its interface slots alone, as the outside waveform below is.
#include <dlfcn.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/data/waveform/waveform_com_fixture.h"
#include "tests/support/leak_check.h"

namespace {

using WaveformConvertTest = DataTest;

// A waveform object made outside the engine: only slots 0-6 of the
// waveform interface, samples kept as doubles whatever kind it reports.
struct OutsideWaveform {
  // Has to stay the first member: Outside() turns the interface pointer back into the whole object
  // by a plain cast, which holds only while both share one address.
  WaveformCom com;
  double t0 = 0, dt = 0;
  int32 errorCode = 0;
  int32 kind = kWaveformKindDBL;
  // When false, SetYCount still reports success but leaves the samples as they are, so a caller
  // learns the real count only from ReadInfo.
  bool resizes = true;
  bool failsRead = false;
  std::vector<double> samples;
  // Counts Release calls and frees nothing, since the objects live on the test's stack or inside
  // an OutsideArray.
  int32 releases = 0;
  OutsideWaveform();
};

OutsideWaveform *Outside(WaveformCom *self) { return reinterpret_cast<OutsideWaveform *>(self); }

// Value-initialising the table leaves each slot not assigned here null, so a conversion that
// called one of them would crash the test instead of passing unnoticed.
const WaveformOps kOutsideOps = [] {
  WaveformOps ops{};
  ops.QueryInterface = [](WaveformCom *, const ZrGuid *, void **) { return kHrFailed; };
  ops.AddRef = [](WaveformCom *) { return 1; };
  // The comma expression bumps the counter and then answers a fixed 1, so the result says nothing
  // about how many releases have happened.
  ops.Release = [](WaveformCom *self) { return ++Outside(self)->releases, 1; };
  ops.SetYCount = [](WaveformCom *self, int32 count) {
    if (Outside(self)->resizes) Outside(self)->samples.resize(size_t(count));
    return 0;
  };
  // The record points straight into the samples vector, so the pointer holds only until the next
  // resize, and a caller fills samples by writing through it. The samples stay 8-byte doubles even
  // when kind names another type.
  ops.ReadInfo = [](WaveformCom *self, int32 flags, WaveformInfoRecord *r) {
    OutsideWaveform *w = Outside(self);
    if (w->failsRead) return kHrFailed;
    *r = {w->dt, w->t0, flags, int32(w->samples.size()), w->kind, w->samples.data(), 8, w->errorCode, self, 4, {}};
    return 0;
  };
  ops.WriteInfo = [](WaveformCom *self, const WaveformInfoRecord *r) {
    OutsideWaveform *w = Outside(self);
    // Only a record that names this object as its source is taken, so the caller has to hand back
    // one obtained from ReadInfo on the same object. Samples are not looked at here because they
    // were already written in place.
    if (r->source != self) return kHrFailed;
    w->t0 = r->t0;
    w->dt = r->dt;
    w->errorCode = r->errorCode;
    return 0;
  };
  return ops;
}();

// Defined after the table because it needs kOutsideOps, while the table's lambdas need the
// complete struct.
OutsideWaveform::OutsideWaveform() : com{&kOutsideOps} {}

// An outside array: slots 3, 4 and 6 of the array interface.
struct OutsideArray {
  // First member for the same reason as in OutsideWaveform: OutsideList() casts the interface
  // pointer back to the array.
  WaveformCom com;
  // Held by value, so Item hands out pointers into this vector and a later SetSize can leave them
  // dangling. Moving an element is harmless to its method table, which is a pointer to a static
  // object.
  std::vector<OutsideWaveform> items;
  int32 setSizeKind = 0;
  OutsideArray();
};

OutsideArray *OutsideList(WaveformCom *self) { return reinterpret_cast<OutsideArray *>(self); }

const WaveformArrayOps kOutsideArrayOps = [] {
  WaveformArrayOps ops{};
  ops.Release = [](WaveformCom *) { return 1; };
  ops.Count = [](WaveformCom *self, int32 *count) {
    *count = int32(OutsideList(self)->items.size());
    return 0;
  };
  // No reference is added for the caller, yet the caller is still expected to release the item. An
  // index out of range throws from at() instead of answering a failure code.
  ops.Item = [](WaveformCom *self, int32 index, WaveformCom **item) {
    *item = &OutsideList(self)->items.at(size_t(index)).com;
    return 0;
  };
  // The kind is only recorded for the test to inspect, and the last argument is ignored. Elements
  // added by the resize are default-constructed waveforms with no samples.
  ops.SetSize = [](WaveformCom *self, int32 kind, int32 count, int32) {
    OutsideList(self)->setSizeKind = kind;
    OutsideList(self)->items.resize(size_t(count));
    return 0;
  };
  return ops;
}();

OutsideArray::OutsideArray() : com{&kOutsideArrayOps} {}

// The at argument is the byte offset of a waveform within the value's data, to which the offset of
// t0 is added.
QJTime StampOf(TypedValue &v, int32 at = 0) { return StampAt(v.data() + at + kWfT0); }

TEST_F(WaveformConvertTest, OutsideWaveformIntoEngineData) {
  OutsideWaveform outside;
  outside.t0 = 100.25;
  outside.dt = 0.5;
  outside.errorCode = -3;
  outside.samples = {1, 2, 3};
  TypedValue v(WaveformTD(3), true);
  ASSERT_EQ(BldDllConvertQJCOMToZRData(&outside.com, v.td(), v.data(), kWaveformConvertOne), 0);
  // The stamp is a 64-bit count of seconds plus a 64-bit binary fraction. For 100.25 the seconds
  // are 100, and 0.25 * 2^32 = 0x40000000 fills the high fraction word.
  const QJTime t0 = StampOf(v);
  EXPECT_EQ(t0.fractionLow, 0u);
  EXPECT_EQ(t0.fractionHigh, 0x40000000u);
  EXPECT_EQ(t0.secondsLow, 100u);
  EXPECT_EQ(t0.secondsHigh, 0u);
  EXPECT_EQ(Load<double>(v.data() + kWfDt), 0.5);
  EXPECT_EQ(Samples<double>(Load<UHandle>(v.data() + kWfY)), (std::vector<double>{1, 2, 3}));
  // The error code survives the write-back of the engine's record.
  EXPECT_EQ(Load<int32>(v.data() + kWfCode), -3);
  // The status byte is 1 because the code, -3, is negative.
  EXPECT_EQ(Load<uInt8>(v.data() + kWfStatus), 1);
}

TEST_F(WaveformConvertTest, OutsideT0BecomesATimeStamp) {
  const double inf = std::numeric_limits<double>::infinity();
  // Stamp words run from the low fraction to the high seconds. Negative times round down and keep
  // a positive fraction: -1.5 is -2 + 0.5, so the seconds are 0xFFFFFFFE, 0xFFFFFFFF and the high
  // fraction is 0x80000000. Infinities saturate to the largest and smallest stamps, and NaN is
  // treated like plus infinity.
  const struct {
    double seconds;
    QJTime stamp;
  } cases[] = {
      {inf, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x7FFFFFFF}},
      {std::nan(""), {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x7FFFFFFF}},
      {-inf, {0, 0, 0, 0x80000000}},
      {1.5, {0, 0x80000000, 1, 0}},
      {-1.5, {0, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF}},
  };
  for (const auto &c : cases) {
    OutsideWaveform outside;
    outside.t0 = c.seconds;
    TypedValue v(WaveformTD(3), true);
    ASSERT_EQ(BldDllConvertQJCOMToZRData(&outside.com, v.td(), v.data(), kWaveformConvertOne), 0) << c.seconds;
    const QJTime t0 = StampOf(v);
    // Comparing raw bytes is enough because the stamp is four 32-bit words with no padding between
    // them.
    EXPECT_EQ(std::memcmp(&t0, &c.stamp, sizeof t0), 0)
        << c.seconds << ": " << std::hex << t0.fractionLow << " " << t0.fractionHigh << " " << t0.secondsLow << " "
        << t0.secondsHigh;
  }
}

TEST_F(WaveformConvertTest, SamplesOfAnotherKindAreNotCopied) {
  OutsideWaveform outside;
  outside.kind = kWaveformKindI16;
  outside.samples = {7, 8};
  TypedValue v(WaveformTD(3), true);
  // Two old samples against two outside ones: the count already matches, so the surviving -1
  // values show that nothing was copied over them.
  SetDBLSamples(v.data(), {-1, -1});
  ASSERT_EQ(BldDllConvertQJCOMToZRData(&outside.com, v.td(), v.data(), kWaveformConvertOne), 0);
  EXPECT_EQ(Samples<double>(Load<UHandle>(v.data() + kWfY)), (std::vector<double>{-1, -1}))
      << "resized to the count, samples left alone";
}

TEST_F(WaveformConvertTest, EngineDataIntoOutsideWaveform) {
  TypedValue v(WaveformTD(3), true);
  PutStamp(v.data() + kWfT0, 0, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu);  // -1.5 s
  Store(v.data() + kWfDt, 0.25);
  Store<int32>(v.data() + kWfCode, 9);
  SetDBLSamples(v.data(), {4, 5});
  OutsideWaveform outside;
  ASSERT_EQ(BldDllConvertZRDataToQJCOM(v.data(), v.td(), &outside.com, kWaveformConvertOne), 0);
  EXPECT_EQ(outside.t0, -1.5);
  EXPECT_EQ(outside.dt, 0.25);
  EXPECT_EQ(outside.errorCode, 9) << "the engine value's error code, not the record's 0";
  EXPECT_EQ(outside.samples, (std::vector<double>{4, 5}));

  // An object that did not make room for the samples gets none.
  OutsideWaveform cramped;
  // SetYCount(2) will report success and ReadInfo will then show one sample, so the conversion
  // must compare counts before writing through the pointer. The other fields are still
  // transferred.
  cramped.resizes = false;
  cramped.samples = {0};
  ASSERT_EQ(BldDllConvertZRDataToQJCOM(v.data(), v.td(), &cramped.com, kWaveformConvertOne), 0);
  EXPECT_EQ(cramped.samples, (std::vector<double>{0}));
  EXPECT_EQ(cramped.dt, 0.25);
}

TEST_F(WaveformConvertTest, ArraysItemByItemEachItemReleasedOnce) {
  ExpectNoLeak("array conversions", [] {
    OutsideArray list;
    list.items.resize(2);
    list.items[0].samples = {1};
    list.items[0].dt = 0.1;
    list.items[1].samples = {2, 3};
    list.items[1].t0 = 7;
    TypedValue many(WaveformArrayTD(3), true);
    ASSERT_EQ(BldDllConvertQJCOMToZRData(&list.com, many.td(), many.data(), kWaveformConvertArray), 0);
    const UHandle h = Load<UHandle>(many.data());
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(Load<int32>(*h), 2);
    EXPECT_EQ(Load<double>(*h + 4 + kWfDt), 0.1);
    // The array data is a 4-byte count followed by packed 41-byte waveforms (attributes at 37,
    // plus a 4-byte pointer), so the second element begins at 4 + 41 = 45.
    EXPECT_EQ(Samples<double>(Load<UHandle>(*h + 4 + 41 + kWfY)), (std::vector<double>{2, 3}));
    EXPECT_EQ(TimestampToDouble(*h + 4 + 41), 7.0);
    for (const OutsideWaveform &item : list.items) EXPECT_EQ(item.releases, 1);

    OutsideArray back;
    ASSERT_EQ(BldDllConvertZRDataToQJCOM(many.data(), many.td(), &back.com, kWaveformConvertArray), 0);
    // The outside array is told the element kind when it is sized, before its items are filled.
    EXPECT_EQ(back.setSizeKind, kWaveformKindDBL);
    ASSERT_EQ(back.items.size(), 2u);
    EXPECT_EQ(back.items[1].samples, (std::vector<double>{2, 3}));
    EXPECT_EQ(back.items[1].t0, 7.0);
    EXPECT_EQ(back.items[0].dt, 0.1);
  });
}

TEST_F(WaveformConvertTest, EngineObjectsCopyTheirValues) {
  ExpectNoLeak("engine objects", [] {
    WaveformCom *one = nullptr, *many = nullptr;
    // The last argument selects what is made: 0 gives a single waveform, 1 gives an array of them.
    ASSERT_EQ(CreateWaveformComObject(&one, 3, 0), 0);
    ASSERT_EQ(CreateWaveformComObject(&many, 3, 1), 0);
    ASSERT_EQ(W(one).SetYCount(one, 3), 0);
    ASSERT_EQ(W(one).SetErrorCode(one, 4), 0);
    ASSERT_EQ(A(many).SetSize(many, kWaveformKindAny, 2, 1), 0);

    TypedValue v(WaveformTD(3), true), list(WaveformArrayTD(3), true);
    ASSERT_EQ(BldDllConvertQJCOMToZRData(one, v.td(), v.data(), kWaveformConvertOne), 0);
    EXPECT_EQ(Samples<double>(Load<UHandle>(v.data() + kWfY)).size(), 3u);
    EXPECT_EQ(Load<int32>(v.data() + kWfCode), 4);
    EXPECT_EQ(Load<double>(v.data() + kWfDt), 1.0);
    ASSERT_EQ(BldDllConvertQJCOMToZRData(many, list.td(), list.data(), kWaveformConvertArray), 0);
    ASSERT_NE(Load<UHandle>(list.data()), nullptr);
    EXPECT_EQ(Load<int32>(*Load<UHandle>(list.data())), 2);

    // Back the other way, into the objects' own values.
    Store(v.data() + kWfDt, 0.75);
    ASSERT_EQ(BldDllConvertZRDataToQJCOM(v.data(), v.td(), one, kWaveformConvertOne), 0);
    EXPECT_EQ(Load<double>(static_cast<uInt8 *>(reinterpret_cast<WaveformComObject *>(one)->data) + kWfDt), 0.75);
    // Both objects must be released inside the lambda, or the leak check around it would count the
    // values they own.
    W(one).Release(one);
    A(many).Release(many);
  });
}

TEST_F(WaveformConvertTest, RefusalsLeaveTheDataAlone) {
  OutsideWaveform outside;
  outside.samples = {1, 2};
  outside.dt = 3;
  TypedValue v(WaveformTD(3), true);
  std::string out = CaptureDebugOutput(
      [&] { EXPECT_EQ(BldDllConvertQJCOMToZRData(&outside.com, v.td(), v.data(), 2), 0) << "mode 2: nothing"; });
  EXPECT_NE(out.find("No support for this waveform object"), std::string::npos) << out;
  out = CaptureDebugOutput(
      [&] { EXPECT_EQ(BldDllConvertZRDataToQJCOM(v.data(), v.td(), &outside.com, -1), 0) << "mode -1: nothing"; });
  EXPECT_NE(out.find("No support for this waveform object"), std::string::npos) << out;
  // 1.0 is the default dt of a new waveform, so the outside dt of 3 never arrived. An unknown mode
  // prints a message and answers 0, which means a zero result alone does not prove that data was
  // converted.
  EXPECT_EQ(Load<double>(v.data() + kWfDt), 1.0);
  EXPECT_EQ(outside.dt, 3.0);

  // The engine side of an outside object must be a DBL waveform (array).
  TypedValue i16(WaveformTD(2), true);
  EXPECT_EQ(BldDllConvertQJCOMToZRData(&outside.com, i16.td(), i16.data(), kWaveformConvertOne), kHrFailed);
  EXPECT_EQ(Load<double>(i16.data() + kWfDt), 1.0);
  // Array mode with the type of a single waveform must be refused before the data is treated as an
  // array handle; the Y handle checked next is still null.
  EXPECT_EQ(BldDllConvertQJCOMToZRData(&outside.com, v.td(), v.data(), kWaveformConvertArray), kHrFailed);
  EXPECT_EQ(Load<UHandle>(v.data() + kWfY), nullptr);

  // A failing slot's result comes back at once; the items handed out are
  // released.
  OutsideArray list;
  list.items.resize(3);
  // Item 0 converts, item 1 is fetched and then fails in ReadInfo, and item 2 is never asked for.
  // That gives release counts of 1, 1 and 0.
  list.items[1].failsRead = true;
  TypedValue many(WaveformArrayTD(3), true);
  EXPECT_EQ(BldDllConvertQJCOMToZRData(&list.com, many.td(), many.data(), kWaveformConvertArray), kHrFailed);
  EXPECT_EQ(list.items[0].releases, 1);
  EXPECT_EQ(list.items[1].releases, 1);
  EXPECT_EQ(list.items[2].releases, 0) << "the conversion stopped";
}

TEST(WaveformConvertExportsTest, TheEngineLibraryExportsBothConversions) {
  // Kept mapped after dlclose: the copy's start-up allocations stay
  // reachable from its globals, so the leak check does not count them.
  void *library = dlopen(ZR_BIN_DIR "/libzrcore.so", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  ASSERT_NE(library, nullptr) << dlerror();
  // dlsym searches for the exact symbol name, so this also fails if the functions lose their C
  // linkage and are exported under mangled names.
  for (const char *name : {"BldDllConvertQJCOMToZRData", "BldDllConvertZRDataToQJCOM"})
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  dlclose(library);
}

}  // namespace
