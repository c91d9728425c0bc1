// The parts of a waveform value by element kind, the kinds themselves, and
// the two edits every interface offers: the number of Y samples and the
// error code.
#include "data/layout/layout.h"
#include "data/type_heap/type_heap.h"
#include "data/waveform/waveform_internal.h"
#include "zr/typed_data.h"

namespace {

// Offsets inside an analog and a digital waveform.
constexpr int32 kT0 = 0, kDt = 16, kY = 24, kAnalogError = 28, kAnalogAttributes = 37;
// The second digital handle pushes what follows 4 bytes beyond its analog place. The error cluster
// takes 1 + 4 + 4 = 9 bytes, so the attributes start at 32 + 9 = 41.
constexpr int32 kDigitalWaveformData = 28, kDigitalError = 32, kDigitalAttributes = 41;
constexpr int32 kDigitalDataBytes = 4;  // in digital data: after the transitions handle
// With a one-byte status in front, the code lies unaligned, at 29 or 33 in the value, and is
// reached only through LoadField and StoreField.
constexpr int32 kErrorCode = 1;         // in the error cluster, after the status byte

}  // namespace

// Only the out-of-memory error keeps a result of its own; every other error becomes kHrFailed, and
// its code is lost to the caller.
int32 HResultOfMgErr(MgErr err) {
  if (err == kErrNone) return 0;
  return err == kErrMemFull ? kHrOutOfMemory : kHrFailed;
}

// The result 0 means no kind; the descriptor functions below pass it on, and object creation
// refuses it.
int32 WaveformKindOfFlavour(int32 flavour) {
  switch (flavour) {
    case 5: return kWaveformKindSGL;
    case 3: return kWaveformKindDBL;
    case 14: return kWaveformKindI8;
    case 2: return kWaveformKindI16;
    case 15: return kWaveformKindI32;
    case kFlavourDigitalWaveform: return kWaveformKindDigitalWaveform;
    case kFlavourDigitalData: return kWaveformKindDigitalData;
    case 10: return kWaveformKindEXT;
    case 11: return kWaveformKindU8;
    case 12: return kWaveformKindU16;
    case 13: return kWaveformKindU32;
    default: return 0;
  }
}

// This rests on TypeCodeOfKind alone, so an analog kind missing from that switch would also get no
// parts from PartsOf.
bool IsAnalogKind(int32 kind) { return TypeCodeOfKind(kind) != 0; }

int32 TypeCodeOfKind(int32 kind) {
  switch (kind) {
    case kWaveformKindSGL: return TypeCode::SGL;
    case kWaveformKindDBL: return TypeCode::DBL;
    case kWaveformKindI8: return TypeCode::I8;
    case kWaveformKindI16: return TypeCode::I16;
    case kWaveformKindI32: return TypeCode::I32;
    case kWaveformKindEXT: return TypeCode::EXT;
    case kWaveformKindU8: return TypeCode::U8;
    case kWaveformKindU16: return TypeCode::U16;
    case kWaveformKindU32: return TypeCode::U32;
    default: return 0;
  }
}

// Names wrapped around the type are skipped first, so a named waveform type gives the same kind as
// the bare one.
int32 KindOfWaveformTD(const TypeDesc *td) {
  if (!td) return 0;
  td = TDPSkipNames(td);
  return TDCode(td) == TypeCode::MeasureType ? WaveformKindOfFlavour(TDMeasureFlavour(td)) : 0;
}

int32 KindOfWaveformArrayTD(const TypeDesc *arrayTd) {
  if (!arrayTd) return 0;
  arrayTd = TDPSkipNames(arrayTd);
  // Only arrays of one dimension count; a 2-D array of waveforms gives 0.
  if (TDCode(arrayTd) != TypeCode::Array || TDGetU16(arrayTd, 4) != 1) return 0;
  return KindOfWaveformTD(TDPArrayElement(arrayTd));
}

// The parts point into the value itself, so writing through them changes it. An unknown kind
// leaves all of them null, which is why callers test a part before using it.
WaveformParts PartsOf(int32 kind, void *value) {
  uInt8 *v = static_cast<uInt8 *>(value);
  WaveformParts parts;
  if (kind == kWaveformKindDigitalData) {
    parts.digitalData = v + kDigitalDataBytes;
  } else if (kind == kWaveformKindDigitalWaveform) {
    parts = {v + kT0, v + kDt, nullptr, v + kDigitalWaveformData, v + kDigitalError, v + kDigitalAttributes};
  } else if (IsAnalogKind(kind)) {
    parts = {v + kT0, v + kDt, v + kY, nullptr, v + kAnalogError, v + kAnalogAttributes};
  }
  return parts;
}

MgErr SetYCount(int32 kind, void *value, int32 count) {
  const WaveformParts parts = PartsOf(kind, value);
  // Digital kinds have no Y part and end here, before anything is changed.
  if (!parts.y || count < 0) return kErrArg;
  UHandle y = LoadHandle(parts.y);
  const MgErr err = VectorSetCount(BuiltinTD(TypeCodeOfKind(kind)), &y, count);
  // The handle goes back even after a failed resize, so the value keeps whatever handle the call
  // left in the local copy.
  StoreHandle(parts.y, y);
  return err;
}

MgErr SetErrorCode(int32 kind, void *value, int32 code) {
  const WaveformParts parts = PartsOf(kind, value);
  if (!parts.error) return kErrArg;
  // Only negative codes set the status: -200 stores 1, while 0 and a positive code such as 50
  // store 0. The source text is left as it was.
  StoreField<uInt8>(parts.error, code < 0 ? 1 : 0);
  StoreField(parts.error + kErrorCode, code);
  return kErrNone;
}

int32 ErrorCodeOf(int32 kind, void *value) {
  const WaveformParts parts = PartsOf(kind, value);
  // A result of 0 can mean either a stored code of 0 or a kind without an error cluster, such as
  // digital data.
  return parts.error ? LoadField<int32>(parts.error + kErrorCode) : 0;
}
