// The engine's waveform objects: query interface, reference counts and
// ownership, array items and sizes, the one-element view, attributes, and
// the two info records read from and written to byte for byte at their
// fixed offsets.
#include <cmath>
#include <functional>
#include <string>

#include "tests/data/waveform/waveform_com_fixture.h"
#include "tests/support/leak_check.h"
#include "zr/variant.h"
#include "zr/zr_async_socket.h"

namespace {

using WaveformComTest = DataTest;

// Valid because the interface part, com, sits at the start of the engine's object; the tests use
// it to look at the count, ownership and data directly.
WaveformComObject *Engine(WaveformCom *o) { return reinterpret_cast<WaveformComObject *>(o); }

// Waveforms, digital data and arrays all answer for exactly one identifier. The calls go through
// W() even for the array, which works because QueryInterface and Release occupy the same slots in
// both tables.
TEST_F(WaveformComTest, QueryInterfaceAnswersTheObjectItselfForItsOwnInterfaceOnly) {
  TypedValue one(WaveformTD(3), true), many(WaveformArrayTD(3), true), digital(WaveformTD(7), true);
  WaveformCom *wf = &NewWaveformObject(one.td(), one.data())->com;
  WaveformCom *array = &NewWaveformArrayObject(many.td(), many.data())->com;
  WaveformCom *dd = &NewWaveformObject(digital.td(), digital.data())->com;
  const ZrGuid unknown = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  ZrGuid nearly = kWaveformInterfaceId;
  // Flips the lowest bit of the identifier's last byte, so a comparison that stopped short of the
  // full 16 bytes would wrongly accept it.
  nearly.data4[7] ^= 1;
  const struct {
    const char *what;
    WaveformCom *object;
    const ZrGuid *id;
    bool answers;
  } cases[] = {
      {"waveform asked for the waveform interface", wf, &kWaveformInterfaceId, true},
      {"digital data asked for the waveform interface", dd, &kWaveformInterfaceId, true},
      {"array asked for the array interface", array, &kWaveformArrayInterfaceId, true},
      {"waveform asked for the array interface", wf, &kWaveformArrayInterfaceId, false},
      {"array asked for the waveform interface", array, &kWaveformInterfaceId, false},
      {"the IUnknown identifier", wf, &unknown, false},
      {"an identifier one bit away", wf, &nearly, false},
  };
  for (const auto &c : cases) {
    // Starts as a non-null pointer so that a refusal has to clear it; a null start would hide a
    // call that never wrote the result.
    void *out = &out;
    EXPECT_EQ(W(c.object).QueryInterface(c.object, c.id, &out), c.answers ? 0 : kHrFailed) << c.what;
    EXPECT_EQ(out, c.answers ? c.object : nullptr) << c.what;
    EXPECT_EQ(Engine(c.object)->refCount, 1) << c.what << ": the count does not change";
  }
  // Release answers the count before the call, so 1 here means that each object had a single
  // reference left and is now gone.
  for (WaveformCom *o : {wf, array, dd}) EXPECT_EQ(W(o).Release(o), 1);
}

TEST_F(WaveformComTest, ObjectsCarryTheElementKindOfTheirFlavour) {
  // Kinds are numbered separately from flavours: DBL, for example, is flavour 3 but kind 6. The
  // info records report the kind, while the type helpers take the flavour.
  const struct {
    int32 flavour;
    int32 kind;
  } cases[] = {{5, 5}, {3, 6}, {14, 7}, {2, 8}, {15, 9}, {8, 10}, {7, 11}, {10, 12}, {11, 13}, {12, 14}, {13, 15}};
  for (const auto &c : cases) {
    TypedValue v(WaveformTD(c.flavour), true);
    WaveformComObject *o = NewWaveformObject(v.td(), v.data());
    ASSERT_NE(o, nullptr) << c.flavour;
    EXPECT_EQ(o->kind, c.kind) << c.flavour;
    EXPECT_EQ(o->ownership, kWaveformWrapsValue);
    EXPECT_EQ(o->com.operations, WaveformComVTable(1));
    EXPECT_EQ(IsEngineWaveformObject(&o->com), 1);
    W(&o->com).Release(&o->com);
  }
  // Flavours without an element kind make no object.
  for (int32 flavour : {1, 6, 9, 16}) {
    TypedValue v(WaveformTD(flavour), true);
    EXPECT_EQ(NewWaveformObject(v.td(), v.data()), nullptr) << flavour;
    WaveformCom *made = nullptr;
    EXPECT_EQ(CreateWaveformComObject(&made, flavour, 0), kHrFailed) << flavour;
    EXPECT_EQ(made, nullptr);
  }
  int32 number = 0;
  // A type that is not a waveform at all is turned down in the same way, with a null result.
  EXPECT_EQ(NewWaveformObject(BuiltinTD(TypeCode::I32), &number), nullptr);
}

TEST_F(WaveformComTest, MethodTablesByType) {
  EXPECT_NE(WaveformComVTable(1), nullptr);
  EXPECT_NE(WaveformComVTable(2), nullptr);
  EXPECT_NE(WaveformComVTable(3), nullptr);
  EXPECT_NE(WaveformComVTable(1), WaveformComVTable(2));
  EXPECT_NE(WaveformComVTable(2), WaveformComVTable(3));
  for (int32 type : {0, 4}) {
    // Points at itself beforehand, so a null afterwards must have come from the call. Types 0 and
    // 4 lie just outside the valid range of 1 to 3, and both leave a debug message.
    const void *table = &table;
    const std::string out = CaptureDebugOutput([&] { table = WaveformComVTable(type); });
    EXPECT_EQ(table, nullptr) << type;
    EXPECT_NE(out.find("WaveformComVTable"), std::string::npos) << out;
  }
  // An object with a method table from elsewhere must not be taken for an engine object, since the
  // engine would then cast it to its own struct and read fields that do not exist.
  static const WaveformOps outsideOps = [] {
    WaveformOps ops{};
    ops.QueryInterface = [](WaveformCom *, const ZrGuid *, void **) { return kHrFailed; };
    return ops;
  }();
  const WaveformCom outside{&outsideOps};
  EXPECT_EQ(IsEngineWaveformObject(&outside), 0);
  EXPECT_EQ(IsEngineWaveformObject(nullptr), 0);
}

// Class 3 owns its value: the last release frees the object and every
// handle the value came to hold; an added reference takes a second release.
TEST_F(WaveformComTest, FactoryWaveformIsFreedWithItsValueOnTheLastRelease) {
  ExpectNoLeak("class 3 object", [] {
    // The baseline for live handles. The value gains handles for Y and the attribute below, and
    // the count must come back to exactly this number after the last release.
    const int32 before = ReadLiveMemory().dsHandles;
    auto *o = static_cast<WaveformCom *>(CreateZRClassInstance(3));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(Engine(o)->ownership, kWaveformOwnsValue);
    EXPECT_EQ(Engine(o)->kind, kWaveformKindDBL);
    EXPECT_EQ(Engine(o)->refCount, 1);
    EXPECT_EQ(Load<double>(static_cast<uInt8 *>(Engine(o)->data) + kWfDt), 1.0) << "the default dt";
    ASSERT_EQ(W(o).SetYCount(o, 8), 0);
    ASSERT_EQ(W(o).SetStringAttribute(o, "unit", "V"), 0);
    EXPECT_GT(ReadLiveMemory().dsHandles, before);
    EXPECT_EQ(W(o).AddRef(o), 2);
    // The result is the count before the decrement: with two references it answers 2 and leaves 1,
    // so callers cannot wait for a 0 to learn that the object is gone.
    EXPECT_EQ(W(o).Release(o), 2) << "the count before the call";
    EXPECT_EQ(Engine(o)->refCount, 1);
    EXPECT_GT(ReadLiveMemory().dsHandles, before) << "one reference is left";
    // Frees the object, so nothing may touch o after this line; only the global handle count is
    // read.
    EXPECT_EQ(W(o).Release(o), 1);
    EXPECT_EQ(ReadLiveMemory().dsHandles, before);
  });
}

TEST_F(WaveformComTest, FactoryArrayOwnsItsArray) {
  ExpectNoLeak("class 4 object", [] {
    const int32 before = ReadLiveMemory().dsHandles;
    auto *o = static_cast<WaveformCom *>(CreateZRClassInstance(4));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(Engine(o)->ownership, kWaveformOwnsValue);
    void *self = nullptr;
    // Answering the object itself adds no reference, so the single Release below is enough to free
    // the array even though two pointers to it exist.
    EXPECT_EQ(A(o).QueryInterface(o, &kWaveformArrayInterfaceId, &self), 0);
    // Gives the array two waveforms with five samples each, so the release has nested handles to
    // free and not just the outer one.
    ASSERT_EQ(A(o).SetSize(o, kWaveformKindDBL, 2, 5), 0);
    EXPECT_GT(ReadLiveMemory().dsHandles, before);
    EXPECT_EQ(A(o).Release(o), 1);
    EXPECT_EQ(ReadLiveMemory().dsHandles, before);
  });
}

// An object made around a caller's value does not own it. Releasing it frees the object alone, and
// the samples must still be readable through the value.
TEST_F(WaveformComTest, ReleasingAWrapperLeavesTheCallersValue) {
  TypedValue v(WaveformTD(3), true);
  SetDBLSamples(v.data(), {1, 2});
  WaveformCom *o = &NewWaveformObject(v.td(), v.data())->com;
  EXPECT_EQ(W(o).Release(o), 1);
  EXPECT_EQ(Samples<double>(Load<UHandle>(v.data() + kWfY)), (std::vector<double>{1, 2}));
}

TEST_F(WaveformComTest, ArrayItemsExistForIndexesZeroToCountMinusOne) {
  TypedValue many(WaveformArrayTD(3), true);
  WaveformCom *m = &NewWaveformArrayObject(many.td(), many.data())->com;
  // The any-kind value accepts the kind the array already has. The last argument is the Y length
  // given to each waveform.
  ASSERT_EQ(A(m).SetSize(m, kWaveformKindAny, 3, 2), 0);
  int32 count = -1;
  ASSERT_EQ(A(m).Count(m, &count), 0);
  ASSERT_EQ(count, 3);
  // Read only after SetSize has given the array its elements; the addresses computed below depend
  // on this handle.
  const UHandle h = Load<UHandle>(many.data());
  const struct {
    int32 index;
    bool exists;
  } cases[] = {{-1, false}, {0, true}, {2, true}, {3, false}};
  for (const auto &c : cases) {
    // Starts as the array object so that the failing indexes have to overwrite it with null.
    WaveformCom *item = m;
    const int32 hr = A(m).Item(m, c.index, &item);
    if (!c.exists) {
      EXPECT_EQ(hr, kHrFailed) << c.index;
      EXPECT_EQ(item, nullptr) << c.index;
      continue;
    }
    ASSERT_EQ(hr, 0) << c.index;
    // Elements follow a 4-byte count and are 41 bytes each, so index 2 lies at 4 + 2 * 41 = 86.
    // The item points right at this memory instead of holding a copy, which means it must not be
    // used after the array is resized or freed.
    uInt8 *element = *h + 4 + c.index * 41;
    EXPECT_EQ(Engine(item)->data, element);
    EXPECT_EQ(Engine(item)->ownership, kWaveformWrapsValue);
    EXPECT_EQ(item->operations, WaveformComVTable(1));
    EXPECT_EQ(Load<double>(element + kWfDt), 1.0) << "new elements hold the waveform default";
    EXPECT_EQ(Samples<double>(Load<UHandle>(element + kWfY)).size(), 2u);
    // An item is an object of its own with its own count, so it is released separately and the
    // array stays usable.
    EXPECT_EQ(W(item).Release(item), 1);
  }
  EXPECT_EQ(A(m).Release(m), 1);
}

TEST_F(WaveformComTest, ArraySetSizeRefusesOtherKindsAndLeavesTheArray) {
  TypedValue dbl(WaveformArrayTD(3), true), sgl(WaveformArrayTD(5), true);
  WaveformCom *d = &NewWaveformArrayObject(dbl.td(), dbl.data())->com;
  WaveformCom *s = &NewWaveformArrayObject(sgl.td(), sgl.data())->com;
  // A Y length of -1 means that the samples are left alone.
  ASSERT_EQ(A(d).SetSize(d, kWaveformKindDBL, 2, -1), 0);
  const struct {
    const char *what;
    WaveformCom *object;
    int32 kind, count, yLength;
  } refused[] = {
      {"another kind", d, kWaveformKindI16, 4, -1},
      {"a negative count", d, kWaveformKindAny, -1, -1},
      {"Y resized in SGL waveforms", s, kWaveformKindAny, 2, 3},
  };
  // The counts checked after the loop, 2 and 0, show that a refusal comes before any resizing; the
  // array is not left partly changed.
  for (const auto &c : refused) {
    EXPECT_EQ(A(c.object).SetSize(c.object, c.kind, c.count, c.yLength), kHrFailed) << c.what;
  }
  int32 count = 0;
  A(d).Count(d, &count);
  EXPECT_EQ(count, 2);
  A(s).Count(s, &count);
  EXPECT_EQ(count, 0);
  // The same SGL array accepts a new count as long as no Y length is asked for, so it was the
  // length of 3 that caused the earlier refusal.
  EXPECT_EQ(A(s).SetSize(s, kWaveformKindSGL, 2, -1), 0);
  EXPECT_EQ(A(d).Clear(d), 0);
  A(d).Count(d, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(A(d).Unsupported5(d), kHrFailed);
  EXPECT_EQ(A(d).Unsupported8(d), kHrFailed);
  A(d).Release(d);
  A(s).Release(s);
}

TEST_F(WaveformComTest, BulkInfoRecordsCoverTheFirstCountElements) {
  TypedValue many(WaveformArrayTD(3), true);
  WaveformCom *m = &NewWaveformArrayObject(many.td(), many.data())->com;
  ASSERT_EQ(A(m).SetSize(m, kWaveformKindAny, 3, 4), 0);
  // Has room for four records although the array holds three waveforms, so the oversized request
  // is refused because of the array and not because of the buffer.
  WaveformInfoRecord records[4] = {};
  EXPECT_EQ(A(m).ReadInfos(m, 4, records), kHrFailed) << "more than the array holds";
  ASSERT_EQ(A(m).ReadInfos(m, 3, records), 0);
  const UHandle h = Load<UHandle>(many.data());
  for (int32 i = 0; i < 3; ++i) {
    EXPECT_EQ(records[i].count, 4);
    EXPECT_EQ(records[i].kind, kWaveformKindDBL);
    EXPECT_EQ(records[i].source, nullptr) << "a bulk read names no object";
    // The record points into the waveform's own Y data, just past its 4-byte count, so it becomes
    // stale once Y is resized.
    EXPECT_EQ(records[i].samples, *Load<UHandle>(*h + 4 + i * 41 + kWfY) + 4);
    records[i].t0 = 10.0 + i;
    records[i].errorCode = i;
  }
  // Bulk writes accept records whose source is null, as the bulk read left it; records are matched
  // to elements by position alone. With a count of 2 the third record's t0 of 12 is not stored.
  ASSERT_EQ(A(m).WriteInfos(m, 2, records), 0);
  EXPECT_EQ(TimestampToDouble(*h + 4), 10.0);
  EXPECT_EQ(TimestampToDouble(*h + 4 + 41), 11.0);
  EXPECT_EQ(TimestampToDouble(*h + 4 + 82), 0.0) << "only the first count elements";

  WaveformInfoRecord2 records2[3] = {};
  ASSERT_EQ(A(m).ReadInfos2(m, 3, records2), 0);
  // The second record format carries the full stamp instead of seconds as a double, so the 11.0
  // stored through the first format shows up here as whole seconds.
  EXPECT_EQ(records2[1].t0.secondsLow, 11u);
  EXPECT_EQ(records2[1].source, nullptr);
  records2[2].dt = 0.5;
  EXPECT_EQ(A(m).WriteInfos2(m, 4, records2), kHrFailed);
  ASSERT_EQ(A(m).WriteInfos2(m, 3, records2), 0);
  // The third element starts at 4 + 2 * 41 = 86, so its dt is at 86 + 16 = 102.
  EXPECT_EQ(Load<double>(*h + 4 + 82 + kWfDt), 0.5);
  A(m).Release(m);
}

// The view: an array of exactly one element, the waveform itself.
TEST_F(WaveformComTest, OneElementViewOfAWaveform) {
  TypedValue v(WaveformTD(3), true);
  WaveformComObject *object = NewWaveformObject(v.td(), v.data());
  // The view is the same object with another method table. From here on its slots must be reached
  // through V(), because W() would read the table with the wrong layout.
  object->com.operations = WaveformComVTable(3);
  WaveformCom *view = &object->com;
  int32 count = 0;
  ASSERT_EQ(V(view).Count(view, &count), 0);
  EXPECT_EQ(count, 1);
  WaveformCom *item = nullptr;
  // With exactly one element, index 1 is already out of range.
  EXPECT_EQ(V(view).Item(view, 1, &item), kHrFailed);
  ASSERT_EQ(V(view).Item(view, 0, &item), 0);
  // The item wraps the same value as the view but has the plain waveform table, so changes through
  // either one land in v.
  EXPECT_EQ(Engine(item)->data, v.data());
  EXPECT_EQ(item->operations, WaveformComVTable(1));
  W(item).Release(item);
  // Naming the kind is refused even though the waveform really is DBL; the view's Resize succeeds
  // below with the any-kind value.
  EXPECT_EQ(V(view).Resize(view, kWaveformKindDBL, 4), kHrFailed);
  ASSERT_EQ(V(view).Resize(view, kWaveformKindAny, 4), 0);
  EXPECT_EQ(Samples<double>(Load<UHandle>(v.data() + kWfY)).size(), 4u);
  ASSERT_EQ(V(view).SetErrorCode(view, -3), 0);
  EXPECT_EQ(Load<uInt8>(v.data() + kWfStatus), 1);
  EXPECT_EQ(Load<int32>(v.data() + kWfCode), -3);
  EXPECT_EQ(V(view).Unsupported5(view), kHrFailed);
  EXPECT_EQ(V(view).Unsupported7(view), kHrFailed);
  EXPECT_EQ(V(view).Release(view), 1);
}

TEST_F(WaveformComTest, ErrorCodeSetsTheStatusForNegativeCodes) {
  TypedValue v(WaveformTD(3), true), dd(WaveformTD(7), true);
  WaveformCom *o = &NewWaveformObject(v.td(), v.data())->com;
  // The order matters: -5 sets the status, and the following 0 shows that a code that is not
  // negative clears it again. A positive code such as 7 is stored with the status off.
  for (int32 code : {-5, 0, 7}) {
    ASSERT_EQ(W(o).SetErrorCode(o, code), 0);
    EXPECT_EQ(Load<uInt8>(v.data() + kWfStatus), code < 0 ? 1 : 0) << code;
    EXPECT_EQ(Load<int32>(v.data() + kWfCode), code);
  }
  int32 four = 0;
  EXPECT_EQ(W(o).GetFour(o, &four), 0);
  EXPECT_EQ(four, 4);
  WaveformCom *digital = &NewWaveformObject(dd.td(), dd.data())->com;
  EXPECT_EQ(W(digital).SetErrorCode(digital, -1), kHrFailed) << "digital data has no error cluster";
  EXPECT_EQ(W(digital).SetYCount(digital, 3), kHrFailed) << "nor a Y of numbers";
  W(o).Release(o);
  W(digital).Release(digital);
}

TEST_F(WaveformComTest, AttributesLiveInTheWaveformsVariant) {
  TypedValue v(WaveformTD(3), true);
  WaveformCom *o = &NewWaveformObject(v.td(), v.data())->com;
  ASSERT_EQ(Load<ZrVariant *>(v.data() + kWfAttributes), nullptr);
  // Sets 5 on purpose, to see whether the value is normalised when it is stored or only when it is
  // read back.
  ASSERT_EQ(W(o).SetBooleanAttribute(o, "on", 5), 0);
  const ZrVariant *attributes = Load<ZrVariant *>(v.data() + kWfAttributes);
  ASSERT_NE(attributes, nullptr) << "a set creates the variant";
  uInt8 stored = 0;
  // Reads the variant directly, with the name's length given as 2, so the stored byte itself is
  // checked without going through the object's getter.
  ASSERT_EQ(attributes->GetAttribute(reinterpret_cast<const uInt8 *>("on"), 2, BuiltinTD(kBuiltinBoolean), &stored),
            kErrNone);
  EXPECT_EQ(stored, 1) << "a Boolean is stored as 0 or 1";
  int32 flag = 0;
  ASSERT_EQ(W(o).GetBooleanAttribute(o, "on", &flag), 0);
  EXPECT_EQ(flag, 1);

  ASSERT_EQ(W(o).SetI32Attribute(o, "n", -12), 0);
  ASSERT_EQ(W(o).SetDBLAttribute(o, "gain", 2.5), 0);
  ASSERT_EQ(W(o).SetStringAttribute(o, "unit", "volts"), 0);
  int32 n = 0;
  double gain = 0;
  // The short buffer is filled with x and has no terminator, so the terminator must come from the
  // call. Its three bytes hold "vo" and the closing zero.
  char text[16] = {}, shortText[3] = {'x', 'x', 'x'};
  EXPECT_EQ(W(o).GetI32Attribute(o, "n", &n), 0);
  EXPECT_EQ(n, -12);
  EXPECT_EQ(W(o).GetDBLAttribute(o, "gain", &gain), 0);
  EXPECT_EQ(gain, 2.5);
  EXPECT_EQ(W(o).GetStringAttribute(o, "unit", text, sizeof text), 0);
  EXPECT_STREQ(text, "volts");
  EXPECT_EQ(W(o).GetStringAttribute(o, "unit", shortText, sizeof shortText), 0);
  EXPECT_STREQ(shortText, "vo") << "cut to the caller's buffer";

  // Missing attributes answer the variant's error as a failure.
  EXPECT_EQ(W(o).GetI32Attribute(o, "missing", &n), kHrFailed);
  EXPECT_EQ(W(o).GetDBLAttribute(o, "missing", &gain), kHrFailed);
  EXPECT_EQ(W(o).GetBooleanAttribute(o, "missing", &flag), kHrFailed);
  EXPECT_EQ(W(o).GetStringAttribute(o, "missing", text, sizeof text), kHrFailed);
  // A failed read still empties the buffer, which held "volts" from the earlier call, so stale
  // text cannot be mistaken for the attribute.
  EXPECT_STREQ(text, "");
  ASSERT_EQ(W(o).RemoveAttribute(o, "unit"), 0);
  EXPECT_EQ(W(o).GetStringAttribute(o, "unit", text, sizeof text), kHrFailed);
  // Removing an attribute that is already gone is a failure, not a silent success.
  EXPECT_EQ(W(o).RemoveAttribute(o, "unit"), kHrFailed);
  W(o).Release(o);
}

TEST_F(WaveformComTest, NumericArrayAttributes) {
  TypedValue v(WaveformTD(3), true), dd(WaveformTD(7), true);
  WaveformCom *o = &NewWaveformObject(v.td(), v.data())->com;
  const double levels[] = {1.5, 2.5, 3.5};
  ASSERT_EQ(W(o).SetNumericArrayAttribute(o, "levels", kWaveformKindDBL, levels, 3), 0);
  int32 count = 0;
  // The count works both ways. With a null buffer it receives the full length; with a buffer it
  // gives the capacity on entry and the number of elements copied on return.
  ASSERT_EQ(W(o).GetNumericArrayAttribute(o, "levels", kWaveformKindDBL, nullptr, &count), 0);
  EXPECT_EQ(count, 3) << "no buffer: the count";
  double got[3] = {};
  // Room for two of the three stored values: the call still succeeds, and the caller sees no error
  // when the result is cut short.
  count = 2;
  ASSERT_EQ(W(o).GetNumericArrayAttribute(o, "levels", kWaveformKindDBL, got, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(got[0], 1.5);
  EXPECT_EQ(got[1], 2.5);
  EXPECT_EQ(got[2], 0.0) << "no more than the buffer holds";

  // 300 does not fit in one byte and -3 needs its sign kept, so together they check that elements
  // are handled as signed 16-bit numbers.
  const int16 codes[] = {-3, 300};
  ASSERT_EQ(W(o).SetNumericArrayAttribute(o, "codes", kWaveformKindI16, codes, 2), 0);
  int16 gotCodes[2] = {};
  count = 2;
  ASSERT_EQ(W(o).GetNumericArrayAttribute(o, "codes", kWaveformKindI16, gotCodes, &count), 0);
  EXPECT_EQ(gotCodes[0], -3);
  EXPECT_EQ(gotCodes[1], 300);
  // Only numeric kinds can be stored as an array; digital data is refused as an element kind.
  EXPECT_EQ(W(o).SetNumericArrayAttribute(o, "x", kWaveformKindDigitalData, codes, 2), kHrFailed);
  EXPECT_EQ(W(o).GetNumericArrayAttribute(o, "missing", kWaveformKindDBL, nullptr, &count), kHrFailed);

  WaveformCom *digital = &NewWaveformObject(dd.td(), dd.data())->com;
  EXPECT_EQ(W(digital).SetI32Attribute(digital, "n", 1), kHrFailed) << "digital data has no attributes";
  W(digital).Release(digital);
  W(o).Release(o);
}

// Info record bytes: dt at 0, t0 seconds at 8, flags 16, count 20, kind
// 24, samples 28, 8 at 32, error code 36, object 40, 4 at 44, 0 at 48 and 52.
TEST_F(WaveformComTest, InfoRecordFieldsAtTheirOffsets) {
  TypedValue v(WaveformTD(3), true);
  PutStamp(v.data() + kWfT0, 0, 0x80000000u, 1, 0);  // 1.5 s
  Store(v.data() + kWfDt, 0.25);
  SetDBLSamples(v.data(), {1, 2, 3});
  WaveformCom *o = &NewWaveformObject(v.td(), v.data())->com;
  ASSERT_EQ(W(o).SetErrorCode(o, -7), 0);

  // Raw bytes are used so that the offsets are tested independently of the struct's declaration.
  // The alignment is needed because the buffer is also passed as a record that contains doubles.
  alignas(8) uInt8 record[56];
  // The fill pattern differs from each expected value, so a field the call forgot to write shows
  // up, including the zeros expected at 48 and 52.
  std::memset(record, 0xAB, sizeof record);
  // The flags are also read on entry, where they can ask for a resize, so this field must be valid
  // before the call.
  Store<int32>(record + 16, 0);
  ASSERT_EQ(W(o).ReadInfo(o, 2, reinterpret_cast<WaveformInfoRecord *>(record)), 0);
  EXPECT_EQ(Load<double>(record + 0), 0.25);
  EXPECT_EQ(Load<double>(record + 8), 1.5);
  // The 2 is the flags argument of ReadInfo coming back, not the 0 stored in the record
  // beforehand.
  EXPECT_EQ(Load<int32>(record + 16), 2);
  EXPECT_EQ(Load<int32>(record + 20), 3);
  EXPECT_EQ(Load<int32>(record + 24), 6);
  // An address inside the waveform's Y array, past the 4-byte count. No copy is made, so a caller
  // can change samples through it.
  EXPECT_EQ(Load<uInt8 *>(record + 28), *Load<UHandle>(v.data() + kWfY) + 4);
  EXPECT_EQ(Load<int32>(record + 32), 8);
  EXPECT_EQ(Load<int32>(record + 36), -7);
  EXPECT_EQ(Load<WaveformCom *>(record + 40), o);
  EXPECT_EQ(Load<int32>(record + 44), 4);
  EXPECT_EQ(Load<int32>(record + 48), 0);
  EXPECT_EQ(Load<int32>(record + 52), 0);

  // Written back by hand: t0 -1.5 s, dt 0.125, error code 5.
  std::memset(record, 0, sizeof record);
  Store(record + 0, 0.125);
  Store(record + 8, -1.5);
  Store<int32>(record + 36, 5);
  // The record was cleared, so its source has to be set again or it would not name the object it
  // is written to.
  Store(record + 40, o);
  ASSERT_EQ(W(o).WriteInfo(o, reinterpret_cast<WaveformInfoRecord *>(record)), 0);
  const QJTime t0 = StampAt(v.data() + kWfT0);
  EXPECT_EQ(t0.fractionLow, 0u);
  EXPECT_EQ(t0.fractionHigh, 0x80000000u);
  EXPECT_EQ(t0.secondsLow, 0xFFFFFFFEu);
  EXPECT_EQ(t0.secondsHigh, 0xFFFFFFFFu);
  EXPECT_EQ(Load<double>(v.data() + kWfDt), 0.125);
  // The status was 1 after the code of -7; writing 5 clears it, by the same sign rule as
  // SetErrorCode.
  EXPECT_EQ(Load<uInt8>(v.data() + kWfStatus), 0);
  EXPECT_EQ(Load<int32>(v.data() + kWfCode), 5);

  // A record read from another object is not written back.
  TypedValue other(WaveformTD(3), true);
  WaveformCom *elsewhere = &NewWaveformObject(other.td(), other.data())->com;
  Store(record + 40, elsewhere);
  // A dt that would be noticed if it were stored; the check below finds the earlier 0.125, so the
  // refusal comes before any field is written.
  Store(record + 0, 9.0);
  EXPECT_EQ(W(o).WriteInfo(o, reinterpret_cast<WaveformInfoRecord *>(record)), kHrFailed);
  EXPECT_EQ(Load<double>(v.data() + kWfDt), 0.125);

  // Flags 0x1000 on input: Y is resized to the count first.
  std::memset(record, 0, sizeof record);
  Store<int32>(record + 16, 0x1000);
  // On entry the count is the wanted length, on return the actual one. Here Y grows from 3 to 5
  // samples.
  Store<int32>(record + 20, 5);
  ASSERT_EQ(W(o).ReadInfo(o, 0, reinterpret_cast<WaveformInfoRecord *>(record)), 0);
  EXPECT_EQ(Load<int32>(record + 20), 5);
  const std::vector<double> y = Samples<double>(Load<UHandle>(v.data() + kWfY));
  ASSERT_EQ(y.size(), 5u);
  // The first three samples survive both steps: the write-back with a count of 0 did not shrink Y,
  // and growing it keeps the old contents. The two new values are deliberately left unchecked.
  EXPECT_EQ(std::vector<double>(y.begin(), y.begin() + 3), (std::vector<double>{1, 2, 3}));
  W(o).Release(o);
  W(elsewhere).Release(elsewhere);
}

TEST_F(WaveformComTest, InfoRecordIsReadOnlyFromDBLAndI16Waveforms) {
  // Flavour 8 is a digital waveform, which the second record format can read; this one turns it
  // down along with two analog kinds.
  for (int32 flavour : {5, 15, 8}) {
    TypedValue v(WaveformTD(flavour), true);
    WaveformCom *o = &NewWaveformObject(v.td(), v.data())->com;
    WaveformInfoRecord record{};
    EXPECT_EQ(W(o).ReadInfo(o, 0, &record), kHrFailed) << flavour;
    W(o).Release(o);
  }
}

// Info record 2 bytes: t0 stamp at 0, dt 16, 4 at 24, argument 28, count
// 32, columns 36, kind 40, samples 44, 0 at 48, error code 52, object 56.
TEST_F(WaveformComTest, InfoRecord2FieldsAtTheirOffsets) {
  TypedValue v(WaveformTD(2), true);
  // Four different words, so that a swapped or skipped part of the stamp cannot go unnoticed. This
  // format copies them as they are, with no conversion to double.
  PutStamp(v.data() + kWfT0, 1, 2, 3, 4);
  Store(v.data() + kWfDt, 0.5);
  UHandle y = nullptr;
  ASSERT_EQ(VectorSetCount(BuiltinTD(TypeCode::I16), &y, 2), kErrNone);
  Store(v.data() + kWfY, y);
  WaveformCom *o = &NewWaveformObject(v.td(), v.data())->com;
  // Sets a code that is not zero because ReadInfo2 does not report it. A record that is read and
  // then written back unchanged therefore carries a code of 0, not the waveform's -9.
  ASSERT_EQ(W(o).SetErrorCode(o, -9), 0);

  alignas(8) uInt8 record[60];
  std::memset(record, 0xAB, sizeof record);
  ASSERT_EQ(W(o).ReadInfo2(o, 77, reinterpret_cast<WaveformInfoRecord2 *>(record)), 0);
  EXPECT_EQ(Load<uInt32>(record + 0), 1u);
  EXPECT_EQ(Load<uInt32>(record + 4), 2u);
  EXPECT_EQ(Load<uInt32>(record + 8), 3u);
  EXPECT_EQ(Load<uInt32>(record + 12), 4u);
  EXPECT_EQ(Load<double>(record + 16), 0.5);
  EXPECT_EQ(Load<int32>(record + 24), 4);
  // The second argument of ReadInfo2 is passed through to the record unchanged.
  EXPECT_EQ(Load<int32>(record + 28), 77);
  EXPECT_EQ(Load<int32>(record + 32), 2);
  // Analog samples count as a single column, with the number of samples given as rows.
  EXPECT_EQ(Load<int32>(record + 36), 1);
  EXPECT_EQ(Load<int32>(record + 40), 8);
  EXPECT_EQ(Load<uInt8 *>(record + 44), *y + 4);
  EXPECT_EQ(Load<int32>(record + 48), 0);
  EXPECT_EQ(Load<int32>(record + 52), 0) << "the error code reads as 0";
  EXPECT_EQ(Load<WaveformCom *>(record + 56), o);

  std::memset(record, 0, sizeof record);
  Store<uInt32>(record + 0, 9);
  Store<uInt32>(record + 8, 16);
  Store(record + 16, 2.0);
  // Although the code is not reported on reading, it is taken on writing, and being negative it
  // sets the status byte as well.
  Store<int32>(record + 52, -1);
  Store(record + 56, o);
  ASSERT_EQ(W(o).WriteInfo2(o, reinterpret_cast<WaveformInfoRecord2 *>(record)), 0);
  const QJTime t0 = StampAt(v.data() + kWfT0);
  EXPECT_EQ(t0.fractionLow, 9u);
  EXPECT_EQ(t0.fractionHigh, 0u);
  EXPECT_EQ(t0.secondsLow, 16u);
  EXPECT_EQ(t0.secondsHigh, 0u);
  EXPECT_EQ(Load<double>(v.data() + kWfDt), 2.0);
  EXPECT_EQ(Load<uInt8>(v.data() + kWfStatus), 1);
  EXPECT_EQ(Load<int32>(v.data() + kWfCode), -1);
  W(o).Release(o);
}

TEST_F(WaveformComTest, InfoRecord2OfDigitalKinds) {
  // A digital waveform: rows and columns of its data bytes.
  TypedValue dw(WaveformTD(8), true);
  Store(dw.data() + kWfDt, 0.2);
  WaveformCom *o = &NewWaveformObject(dw.td(), dw.data())->com;
  ASSERT_EQ(W(o).SetDigitalSize(o, 3, 4, 0), 0);
  // In a digital waveform offset 28 holds the handle of the data bytes. This array has two
  // dimensions, so two 4-byte sizes come first and the data itself starts at 8.
  const UHandle bytes = Load<UHandle>(dw.data() + 28);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(Load<int32>(*bytes), 3);
  EXPECT_EQ(Load<int32>(*bytes + 4), 4);
  alignas(8) uInt8 record[60];
  ASSERT_EQ(W(o).ReadInfo2(o, 0, reinterpret_cast<WaveformInfoRecord2 *>(record)), 0);
  EXPECT_EQ(Load<double>(record + 16), 0.2);
  EXPECT_EQ(Load<int32>(record + 32), 3);
  EXPECT_EQ(Load<int32>(record + 36), 4);
  EXPECT_EQ(Load<int32>(record + 40), 10);
  EXPECT_EQ(Load<uInt8 *>(record + 44), *bytes + 8);
  // Only the code is changed. The record can be written back because ReadInfo2 has just filled in
  // the other fields, including the source.
  Store<int32>(record + 52, -2);
  ASSERT_EQ(W(o).WriteInfo2(o, reinterpret_cast<WaveformInfoRecord2 *>(record)), 0);
  EXPECT_EQ(Load<int32>(dw.data() + 33), -2) << "the digital waveform's error code lies at 33";
  EXPECT_EQ(Load<uInt8>(dw.data() + 32), 1);
  W(o).Release(o);

  // Digital data: no t0, dt reported as 1.0, and nothing to write back.
  TypedValue dd(WaveformTD(7), true);
  WaveformCom *d = &NewWaveformObject(dd.td(), dd.data())->com;
  ASSERT_EQ(W(d).SetDigitalSize(d, 2, 1, 0), 0);
  // The pattern proves that the zero stamp and the dt of 1.0 below are written by the call and not
  // left over from the digital waveform's record.
  std::memset(record, 0xAB, sizeof record);
  ASSERT_EQ(W(d).ReadInfo2(d, 0, reinterpret_cast<WaveformInfoRecord2 *>(record)), 0);
  for (int32 at = 0; at < 16; at += 4) EXPECT_EQ(Load<uInt32>(record + at), 0u) << at;
  EXPECT_EQ(Load<double>(record + 16), 1.0);
  EXPECT_EQ(Load<int32>(record + 32), 2);
  EXPECT_EQ(Load<int32>(record + 40), 11);
  // The record was just read from this very object, so the source matches; the write fails because
  // digital data has nowhere to store t0, dt or an error code.
  EXPECT_EQ(W(d).WriteInfo2(d, reinterpret_cast<WaveformInfoRecord2 *>(record)), kHrFailed);
  W(d).Release(d);

  // Other kinds: refused, with the counts and the pointer cleared.
  TypedValue sgl(WaveformTD(5), true);
  WaveformCom *s = &NewWaveformObject(sgl.td(), sgl.data())->com;
  std::memset(record, 0xAB, sizeof record);
  EXPECT_EQ(W(s).ReadInfo2(s, 0, reinterpret_cast<WaveformInfoRecord2 *>(record)), kHrFailed);
  // The call fails and still clears these fields, so a caller that ignores the result finds no
  // rows and a null pointer instead of the fill pattern.
  EXPECT_EQ(Load<int32>(record + 32), 0);
  EXPECT_EQ(Load<int32>(record + 36), 0);
  EXPECT_EQ(Load<void *>(record + 44), nullptr);
  EXPECT_EQ(W(s).SetDigitalSize(s, 2, 2, 0), kHrFailed);
  W(s).Release(s);
}

// Sizes, counts and names from outside callers that cannot be right are
// refused and leave the value as it was.
TEST_F(WaveformComTest, ArgumentsOutOfRangeAreRefused) {
  TypedValue v(WaveformTD(3), true), dw(WaveformTD(8), true), many(WaveformArrayTD(3), true);
  SetDBLSamples(v.data(), {1, 2});
  WaveformCom *o = &NewWaveformObject(v.td(), v.data())->com;
  WaveformCom *d = &NewWaveformObject(dw.td(), dw.data())->com;
  WaveformCom *m = &NewWaveformArrayObject(many.td(), many.data())->com;
  // A resize request with a negative count, passed to ReadInfo below; the flag is needed for the
  // count to be taken as input.
  WaveformInfoRecord resize{};
  resize.flags = kWaveformInfoResizeY;
  resize.count = -5;
  WaveformInfoRecord records[1] = {};
  char text[4] = "abc";
  int32 n = 0;
  // Each case is a callable, since the slots differ in their arguments and object types. The
  // 0x10000 by 0x10000 case matters because the product is 2^32, which wraps to 0 in 32 bits and
  // would look like an empty array to a naive size check.
  const struct {
    const char *what;
    std::function<int32()> call;
  } cases[] = {
      {"a negative Y count", [&] { return W(o).SetYCount(o, -1); }},
      {"a negative resize in the record", [&] { return W(o).ReadInfo(o, 0, &resize); }},
      {"negative rows", [&] { return W(d).SetDigitalSize(d, -1, 2, 0); }},
      {"rows x columns past the largest array", [&] { return W(d).SetDigitalSize(d, 0x10000, 0x10000, 0); }},
      {"a negative bulk count", [&] { return A(m).ReadInfos(m, -1, records); }},
      {"a null record", [&] { return W(o).ReadInfo(o, 0, nullptr); }},
      {"a string buffer of no bytes", [&] { return W(o).GetStringAttribute(o, "a", text, 0); }},
      {"a null attribute name", [&] { return W(o).SetI32Attribute(o, nullptr, 1); }},
      {"a null out argument", [&] { return W(o).GetI32Attribute(o, "a", nullptr); }},
      {"a negative array attribute count", [&] { return W(o).SetNumericArrayAttribute(o, "a", 6, &n, -1); }},
  };
  for (const auto &c : cases) EXPECT_EQ(c.call(), kHrFailed) << c.what;
  EXPECT_EQ(Samples<double>(Load<UHandle>(v.data() + kWfY)), (std::vector<double>{1, 2}));
  // Still null, so both digital sizes were refused before anything was allocated.
  EXPECT_EQ(Load<UHandle>(dw.data() + 28), nullptr);
  // A successful set would have created the variant, so the refused attribute calls stopped before
  // that point.
  EXPECT_EQ(Load<ZrVariant *>(v.data() + kWfAttributes), nullptr);
  // With a buffer size of 0 not even a terminator may be written, unlike the failed read of a
  // missing attribute, which empties the buffer.
  EXPECT_STREQ(text, "abc");
  // The array object goes through W() as well, which works because Release has the same slot in
  // both tables.
  for (WaveformCom *x : {o, d, m}) W(x).Release(x);
}

}  // namespace
