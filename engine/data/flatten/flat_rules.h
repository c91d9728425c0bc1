// Layout rules shared by the flattened-data writer and reader.
#pragma once

#include "zr/data_size.h"
#include "zr/type_desc.h"

// Flat bytes of a number by the low four bits of its code: as in memory,
// except that an extended real takes 16 bytes (its flat form).
inline int32 FlatNumSize(uInt8 code) {
  static const uInt8 kSize[16] = {0, 1, 2, 4, 8, 1, 2, 4, 8, 4, 8, 16, 8, 16, 32, 0};
  return kSize[code & 0x0F];
}

// Version thresholds of the format.
constexpr uInt32 kFirstByteBooleans = 0x04502004;   // earlier: 16-bit Booleans, packed arrays
constexpr uInt32 kLastRefnumSkipping = 0x06001FFF;  // up to it readers skip refnums
constexpr uInt32 kFirstVariantForm = 0x06002055;    // earlier: variants are 16 zero bytes
constexpr uInt32 kFirstNewWaveforms = 0x07004034;   // earlier: the older waveform layout

inline bool IsStringLike(uInt8 code) {
  return code == TypeCode::String || code == TypeCode::String2 || code == TypeCode::DAQChannel;
}
inline bool IsNamedRefnumKind(uInt16 kind) {
  return kind == 14 || kind == 15 || kind == 21 || kind == 26 || kind == 28 || kind == 29;
}
// Codes whose value in place is a pointer (C and Pascal string pointers,
// pointer-sized arrays, raw pointers and pointer wrappers).
inline bool IsPointerCode(uInt8 code) {
  return code == TypeCode::CString || code == TypeCode::PString || code == TypeCode::PtrArray ||
         code == TypeCode::Ptr80 || code == TypeCode::Ptr81 || code == TypeCode::PtrWrap;
}
// A time stamp flattens as its 16 bytes reversed; a time-stamp flavour
// around any other layout is taken as its inner type.
inline bool IsTimestampValue(const TypeDesc *td) {
  return TDMeasureFlavour(td) == kFlavourTimestamp && DataSize(td) == 16;
}
