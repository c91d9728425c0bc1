// Conversions in which one side is dynamic data (a cluster holding one
// array of DBL waveforms), and between time stamps and numbers.
//
// Dynamic data becomes a number through the last sample of its first
// waveform; a number becomes dynamic data of one waveform of one sample,
// t0 now and dt 1.0. Waveforms go into and out of the first element of the
// array; the array itself converts to and from arrays of waveforms.
#include "data/convert/convert_internal.h"
#include "data/layout/layout.h"
#include "data/type_heap/type_heap.h"
#include "zr/data_compare.h"
#include "zr/data_copy.h"
#include "zr/debug.h"
#include "zr/numeric.h"
#include "zr/time.h"
#include "zr/typed_data.h"

namespace {

bool IsNumberCode(uInt8 code) { return code >= 1 && code <= 30; }

MgErr Refuse(const TypeDesc *s, const TypeDesc *d) {
  DWarn("ConvertDynamicData c=0x%lx, cSrc=0x%lx", long(TDCode(d)), long(TDCode(s)));
  return kErrArg;
}

// The array of waveforms that a dynamic data descriptor wraps; null when
// the descriptor is not of that shape.
const TypeDesc *WaveformArray(const TypeDesc *dynamic) {
  const TypeDesc *cluster = TDPSkipNames(TDPSkipMeasure(dynamic));
  if (TDCode(cluster) != TypeCode::Cluster || TDGetU16(cluster, 4) < 1) return nullptr;
  const TypeDesc *array = TDPSkipNames(cluster + 6);
  if (TDCode(array) != TypeCode::Array || TDGetU16(array, 4) != 1) return nullptr;
  return TDIsWaveform(TDPArrayElement(array)) ? array : nullptr;
}

// Whether the dynamic data's waveforms are laid out as the DBL waveform.
bool HoldsDBLWaveforms(const TypeDesc *array) {
  const TypeDesc *standard = MeasureTypeRecord(kFlavourDBLWaveform)->ElementTD();
  return CompareTD(TDPArrayElement(array), standard) == 0;
}

const uInt8 *FirstElement(UHandle array, const TypeDesc *element) {
  return HandleCount(array, 1) > 0 ? *array + AlignDatum(element, 4) : nullptr;
}

// The last sample of the Y array of the waveform at data; 0.0 when Y is
// empty or does not hold real numbers.
double LastSample(const TypeDesc *waveform, const uInt8 *data) {
  const TypeDesc *y = nullptr;
  const int32 at = MeasureElementOffset(waveform, 2, &y);
  if (at < 0 || TDCode(y) != TypeCode::Array) return 0.0;
  const TypeDesc *element = TDPSkipNames(TDPArrayElement(y));
  const uInt8 code = TDCode(element);
  UHandle h = LoadHandle(data + at);
  const int32 count = HandleCount(h, TDGetU16(y, 4));
  if (count <= 0 || !IsNumberCode(code) || NumTypeClass(code & 0x0F) == kNumClassComplex) return 0.0;
  double value = 0;
  ConvertNum(code & 0x0F, *h + AlignDatum(element, 4 * TDGetU16(y, 4)) + (count - 1) * DataSize(element), kNumDouble,
             &value);
  return value;
}

// The value of a number or Boolean as a DBL: 64-bit integers and complex
// numbers have no such value here.
bool ScalarAsDouble(uInt8 code, const uInt8 *data, double *out) {
  if (code == TypeCode::Boolean) {
    *out = data[0] ? 1.0 : 0.0;
    return true;
  }
  if (!IsNumberCode(code)) return false;
  const int32 number = code & 0x0F;
  if (number == kNumInt64 || number == kNumUInt64 || NumTypeClass(number) == kNumClassComplex) return false;
  ConvertNum(number, data, kNumDouble, out);
  return true;
}

MgErr NumberToDynamic(const TypeDesc *s, const uInt8 *src, const TypeDesc *array, uInt8 *dst) {
  double value = 0;
  if (!ScalarAsDouble(TDCode(s), src, &value)) {
    DWarn("ConvertDynamicData: no dynamic data from type 0x%lx", long(TDCode(s)));
    return kErrArg;
  }
  if (!HoldsDBLWaveforms(array)) return Refuse(s, array);
  UHandle waveforms = LoadHandle(dst);
  uInt8 *waveform = nullptr;
  MgErr err = NewDynamicDataOfOne(&waveforms, &waveform);
  StoreHandle(dst, waveforms);
  if (err) return err;
  const TypeDesc *element = MeasureTypeRecord(kFlavourDBLWaveform)->YElementTD();
  const TypeDesc *yTd = nullptr;
  uInt8 *yField = waveform + MeasureElementOffset(TDPArrayElement(array), 2, &yTd);
  UHandle y = LoadHandle(yField);
  err = VectorSetCount(element, &y, 1);
  StoreHandle(yField, y);
  if (err) return err;
  StoreField(*y + 4, value);
  return kErrNone;
}

MgErr DynamicToScalar(const TypeDesc *array, const uInt8 *src, const TypeDesc *d, uInt8 *dst) {
  const TypeDesc *element = TDPArrayElement(array);
  const uInt8 *first = FirstElement(LoadHandle(src), element);
  const double value = first ? LastSample(element, first) : 0.0;
  if (TDCode(d) == TypeCode::Boolean) {
    dst[0] = value >= 0.5 ? 1 : 0;
    return kErrNone;
  }
  return CopyDataConvert(BuiltinTD(TypeCode::DBL), d, &value, dst, 0);
}

MgErr WaveformToDynamic(const TypeDesc *s, const uInt8 *src, const TypeDesc *array, uInt8 *dst, int32 flags) {
  const TypeDesc *element = TDPArrayElement(array);
  UHandle waveforms = LoadHandle(dst);
  const MgErr err = VectorSetCount(element, &waveforms, 1);
  StoreHandle(dst, waveforms);
  if (err) return err;
  return CopyConvertMeasureData(src, *waveforms + AlignDatum(element, 4), s, element, flags);
}

MgErr DynamicToWaveform(const TypeDesc *array, const uInt8 *src, const TypeDesc *d, uInt8 *dst, int32 flags) {
  const TypeDesc *element = TDPArrayElement(array);
  if (const uInt8 *first = FirstElement(LoadHandle(src), element))
    return CopyConvertMeasureData(first, dst, element, d, flags);
  const MeasureTypeInfo *record = MeasureTypeOfTD(d);
  return record ? record->SetDefault(d, dst, kMeasureDefaultReinit) : kErrArg;
}

MgErr TimestampAndNumber(const TypeDesc *s, const uInt8 *src, const TypeDesc *d, uInt8 *dst) {
  if (TDIsTimestamp(s) && IsNumberCode(TDCode(d))) {
    const double seconds = TimestampToDouble(src);
    return CopyDataConvert(BuiltinTD(TypeCode::DBL), d, &seconds, dst, 0);
  }
  double seconds = 0;
  if (const MgErr err = CopyDataConvert(s, BuiltinTD(TypeCode::DBL), src, &seconds, 0)) return err;
  TimestampFromDouble(seconds, dst);
  return kErrNone;
}

}  // namespace

MgErr ConvertDynamicDataTD(const TypeDesc *sourceTd, const void *source, const TypeDesc *destinationTd,
                           void *destination, int32 flags) {
  if (!sourceTd || !destinationTd || !source || !destination) return kErrArg;
  const TypeDesc *s = TDPSkipNames(sourceTd), *d = TDPSkipNames(destinationTd);
  const uInt8 *src = static_cast<const uInt8 *>(source);
  uInt8 *dst = static_cast<uInt8 *>(destination);
  const bool fromDynamic = TDIsDynamicData(s), toDynamic = TDIsDynamicData(d);
  if (!fromDynamic && !toDynamic) {
    DPrintf("ConvertDynamicData: neither side is dynamic data");
    if ((TDIsTimestamp(s) && IsNumberCode(TDCode(d))) || (IsNumberCode(TDCode(s)) && TDIsTimestamp(d)))
      return TimestampAndNumber(s, src, d, dst);
    return Refuse(s, d);
  }
  const TypeDesc *sArray = fromDynamic ? WaveformArray(s) : nullptr;
  const TypeDesc *dArray = toDynamic ? WaveformArray(d) : nullptr;
  if ((fromDynamic && !sArray) || (toDynamic && !dArray)) return Refuse(s, d);
  if (fromDynamic && toDynamic) return CopyDataConvert(sArray, dArray, src, dst, flags);
  const uInt8 cs = TDCode(s), cd = TDCode(d);
  if (fromDynamic) {
    if (cd == TypeCode::Array || cd == TypeCode::SubArray) return CopyDataConvert(sArray, d, src, dst, flags);
    if (TDIsAnyWaveform(d)) return DynamicToWaveform(sArray, src, d, dst, flags);
    if (cd == TypeCode::Boolean || IsNumberCode(cd)) return DynamicToScalar(sArray, src, d, dst);
    return Refuse(s, d);
  }
  if (cs == TypeCode::Array || cs == TypeCode::SubArray) return CopyDataConvert(s, dArray, src, dst, flags);
  if (TDIsAnyWaveform(s)) return WaveformToDynamic(s, src, dArray, dst, flags);
  if (cs == TypeCode::Boolean || IsNumberCode(cs)) return NumberToDynamic(s, src, dArray, dst);
  return Refuse(s, d);
}

namespace {

// The descriptor a code of the dynamic-data entry names; null for codes
// it does not take.
const TypeDesc *DescriptorOfCode(int32 code) {
  if (code > 0) {
    const MeasureTypeInfo *record = MeasureTypeRecord(code);
    return record ? record->ElementTD() : nullptr;
  }
  switch (-code) {
    case TypeCode::Array:
      return MeasureTypeRecord(kFlavourDBLWaveform)->ArrayTD();
    case TypeCode::SubArray:
      return DBLWaveformSubArrayTD();
    case TypeCode::Boolean:
      return BuiltinTD(TypeCode::Boolean);
    default:
      return -code >= TypeCode::I8 && -code <= TypeCode::CXT ? BuiltinTD(-code) : nullptr;
  }
}

}  // namespace

MgErr ConvertDynamicData(const void *source, void *destination, int32 sourceCode, int32 destinationCode,
                         int32 flags) {
  const TypeDesc *s = DescriptorOfCode(sourceCode), *d = DescriptorOfCode(destinationCode);
  if (!s || !d) {
    DWarn("ConvertDynamicData: codes %d, %d", int(sourceCode), int(destinationCode));
    return kErrArg;
  }
  return ConvertDynamicDataTD(s, source, d, destination, flags);
}

MgErr NewDynamicDataOfOne(UHandle *waveforms, uInt8 **waveform) {
  if (!waveforms || !waveform) return kErrArg;
  const MeasureTypeInfo *record = MeasureTypeRecord(kFlavourDBLWaveform);
  const TypeDesc *element = record->ElementTD();
  if (const MgErr err = VectorSetCount(element, waveforms, 1)) return err;
  uInt8 *first = **waveforms + AlignDatum(element, 4);
  if (const MgErr err = record->SetDefault(element, first, kMeasureDefaultReinit)) return err;
  QJTime now;
  QJTimeNow(&now);
  StoreField(first, now);  // t0 is the first element
  *waveform = first;
  return kErrNone;
}
