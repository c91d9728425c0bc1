// The exported conversions between engine waveform data and waveform
// objects.
//
// An engine object's value is copied (an array) or converted between
// measurement types (one waveform). Any other object is driven only
// through slots 3-6 of its waveform interface and slots 3, 4 and 6 of its
// array interface, and the engine side is then a DBL waveform (array):
// t0 travels as DBL seconds in the object's info record and as a time
// stamp in the engine's, dt and the error code as they are, and the
// samples only when both sides hold DBL samples and the receiving side
// has room for all of them.
#include <algorithm>
#include <cstring>

#include "data/convert/convert_internal.h"
#include "data/type_heap/type_heap.h"
#include "data/waveform/waveform_internal.h"
#include "zr/data_copy.h"
#include "zr/debug.h"

namespace {

// Flags of the outside object's info-record reads.
constexpr int32 kReadForEngine = 1, kReadForOutside = 2;

const WaveformOps &Ops(WaveformCom *object) { return *static_cast<const WaveformOps *>(object->operations); }
const WaveformArrayOps &ArrayOps(WaveformCom *object) {
  return *static_cast<const WaveformArrayOps *>(object->operations);
}

void CopySamples(void *to, const void *from, int32 count) {
  if (count > 0 && to && from) std::memcpy(to, from, size_t(count) * sizeof(double));
}

// One outside waveform into the engine DBL waveform at value.
int32 WaveformFromOutside(WaveformCom *outside, void *value) {
  WaveformInfoRecord info{};
  if (const int32 hr = Ops(outside).ReadInfo(outside, kReadForEngine, &info)) return hr;
  if (const MgErr err = SetYCount(kWaveformKindDBL, value, info.count)) return HResultOfMgErr(err);
  WaveformInfoRecord2 engine{};
  if (const MgErr err = ReadInfo2(kWaveformKindDBL, value, 0, &engine)) return HResultOfMgErr(err);
  TimestampFromDouble(info.t0, reinterpret_cast<uInt8 *>(&engine.t0));
  engine.dt = info.dt;
  // The record written back carries the error code, so it is the outside one.
  engine.errorCode = info.errorCode;
  if (info.kind == kWaveformKindDBL) CopySamples(engine.samples, info.samples, engine.count);
  return HResultOfMgErr(WriteInfo2(kWaveformKindDBL, value, &engine));
}

// The engine DBL waveform at value into one outside waveform.
int32 WaveformToOutside(void *value, WaveformCom *outside) {
  WaveformInfoRecord2 engine{};
  if (const MgErr err = ReadInfo2(kWaveformKindDBL, value, 0, &engine)) return HResultOfMgErr(err);
  if (const int32 hr = Ops(outside).SetYCount(outside, engine.count)) return hr;
  WaveformInfoRecord info{};
  if (const int32 hr = Ops(outside).ReadInfo(outside, kReadForOutside, &info)) return hr;
  info.t0 = TimestampToDouble(reinterpret_cast<const uInt8 *>(&engine.t0));
  info.dt = engine.dt;
  info.errorCode = ErrorCodeOf(kWaveformKindDBL, value);
  if (info.kind == kWaveformKindDBL && info.count >= engine.count) CopySamples(info.samples, engine.samples, engine.count);
  return Ops(outside).WriteInfo(outside, &info);
}

// Item by item through the outside array: step(outside item, engine element).
template <typename Step>
int32 EachItem(WaveformCom *outside, const TypeDesc *arrayTd, void *data, int32 count, Step step) {
  for (int32 i = 0; i < count; ++i) {
    WaveformCom *item = nullptr;
    if (const int32 hr = ArrayOps(outside).Item(outside, i, &item)) return hr;
    if (!item) return kHrFailed;
    const int32 hr = step(item, WaveformArrayElement(arrayTd, data, i));
    Ops(item).Release(item);
    if (hr) return hr;
  }
  return 0;
}

// The engine side of an outside object is a DBL waveform, or a 1-D array
// of them; a descriptor of any other type would be written out of shape.
bool FitsOutsideObject(const TypeDesc *td, int32 mode) {
  if (!td) return true;
  return mode == kWaveformConvertArray ? TDIsDBLWaveformArray(td) != 0 : KindOfWaveformTD(td) == kWaveformKindDBL;
}

bool KnownMode(int32 mode) {
  if (mode == kWaveformConvertOne || mode == kWaveformConvertArray) return true;
  DWarn("No support for this waveform object");
  return false;
}

}  // namespace

int32 BldDllConvertQJCOMToZRData(WaveformCom *object, const TypeDesc *td, void *data, int32 mode) {
  if (!KnownMode(mode)) return 0;
  if (!object || !object->operations || !data) return kHrFailed;
  if (IsEngineWaveformObject(object)) {
    const WaveformComObject *engine = ObjectOf(object);
    const TypeDesc *into = td ? td : engine->td;
    const MgErr err = mode == kWaveformConvertArray
                          ? CopyDataConvert(engine->td, into, engine->data, data, 0)
                          : CopyConvertMeasureData(engine->data, data, engine->td, into, 0);
    return HResultOfMgErr(err);
  }
  if (!FitsOutsideObject(td, mode)) return kHrFailed;
  if (mode == kWaveformConvertOne) return WaveformFromOutside(object, data);
  int32 count = 0;
  if (const int32 hr = ArrayOps(object).Count(object, &count)) return hr;
  const TypeDesc *arrayTd = BuiltinTD(kBuiltinDBLWaveformArray);
  if (count < 0) return kHrFailed;
  if (const MgErr err = ResizeWaveformArray(arrayTd, data, count)) return HResultOfMgErr(err);
  return EachItem(object, arrayTd, data, count, WaveformFromOutside);
}

int32 BldDllConvertZRDataToQJCOM(void *data, const TypeDesc *td, WaveformCom *object, int32 mode) {
  if (!KnownMode(mode)) return 0;
  if (!object || !object->operations || !data) return kHrFailed;
  if (IsEngineWaveformObject(object)) {
    const WaveformComObject *engine = ObjectOf(object);
    const TypeDesc *from = td ? td : engine->td;
    const MgErr err = mode == kWaveformConvertArray
                          ? CopyDataConvert(from, engine->td, data, engine->data, 0)
                          : CopyConvertMeasureData(data, engine->data, from, engine->td, 0);
    return HResultOfMgErr(err);
  }
  if (!FitsOutsideObject(td, mode)) return kHrFailed;
  if (mode == kWaveformConvertOne) return WaveformToOutside(data, object);
  const int32 count = WaveformArrayCount(data);
  if (const int32 hr = ArrayOps(object).SetSize(object, kWaveformKindDBL, count, -1)) return hr;
  return EachItem(object, BuiltinTD(kBuiltinDBLWaveformArray), data, count,
                  [](WaveformCom *item, void *value) { return WaveformToOutside(value, item); });
}
