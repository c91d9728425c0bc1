// The flattened form's private pieces, shared by its writer and reader:
// the version thresholds of the format and its layout rules (flat sizes
// of numbers, the refnum kinds that carry names, pointer codes, time
// stamps), the byte-reversing runs that convert arrays of numbers in one
// tight loop, and the plan that converts arrays of clusters made only of
// numbers in one pass.
#pragma once

#include <immintrin.h>

#include <cstring>
#include <vector>

#include "data/layout/layout.h"
#include "zr/bin_data.h"
#include "zr/data_size.h"
#include "zr/type_desc.h"
#include "zr/types.h"

// ---- Layout rules ----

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
// A cluster of one element that takes the whole cluster's bytes is
// flattened as that element, count values in one call.
inline bool IsSoleElementCluster(const TypeDesc *td, int32 size) {
  return TDGetU16(td, 4) == 1 && DataSize(td + 6) == size;
}

// ---- Byte-reversing runs ----

// Runs of 2-, 4- and 8-byte numbers between memory and the big-endian
// flattened form: tight loops the compiler vectorises, for the arrays of
// numbers that make up most flattened data. Sixteen bytes at a time with
// SSSE3 where the processor has it.
__attribute__((target("ssse3"))) inline void SwapRunSSSE3(const uInt8 *from, uInt8 *to, int64 blocks, int32 size) {
  const __m128i order = size == 8   ? _mm_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8)
                        : size == 4 ? _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12)
                                    : _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  for (int64 i = 0; i < blocks; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 16 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 16 * i), _mm_shuffle_epi8(v, order));
  }
}

inline bool HaveSSSE3() {
  static const bool have = __builtin_cpu_supports("ssse3");
  return have;
}

// Reverses n items of `size` bytes (2, 4 or 8) from `from` into `to`;
// false for another size.
inline bool SwapRun(const uInt8 *from, uInt8 *to, int64 n, int32 size) {
  if ((size == 2 || size == 4 || size == 8) && HaveSSSE3()) {
    const int64 blocks = n * size / 16;
    SwapRunSSSE3(from, to, blocks, size);
    const int64 done = blocks * 16 / size;
    from += done * size, to += done * size, n -= done;
  }
  switch (size) {
    case 2:
      for (int64 i = 0; i < n; ++i) {
        uInt16 v;
        std::memcpy(&v, from + 2 * i, 2);
        v = __builtin_bswap16(v);
        std::memcpy(to + 2 * i, &v, 2);
      }
      return true;
    case 4:
      for (int64 i = 0; i < n; ++i) {
        uInt32 v;
        std::memcpy(&v, from + 4 * i, 4);
        v = __builtin_bswap32(v);
        std::memcpy(to + 4 * i, &v, 4);
      }
      return true;
    case 8:
      for (int64 i = 0; i < n; ++i) {
        uInt64 v;
        std::memcpy(&v, from + 8 * i, 8);
        v = __builtin_bswap64(v);
        std::memcpy(to + 8 * i, &v, 8);
      }
      return true;
    default:
      return false;
  }
}

// ---- Plans for clusters of numbers ----

// A plan for clusters made only of numbers (at any depth): each number's
// place in memory and its code, and the cluster's flat size, so arrays of
// such clusters are converted in one pass over one reservation instead of
// value by value.
struct FlatField {
  int32 offset;  // in memory, from the start of the cluster
  uInt8 code;
};

// The walk that makes a plan: a number is a field, a cluster the fields of
// its elements; every other kind has no plan (enums are left out too:
// readers clamp them one by one).
struct FlatPlanWalk : DatumWalk<FlatPlanWalk, bool> {
  std::vector<FlatField> *fields;
  int32 *flatSize;

  bool Number(const TypeDesc *td, int32 base) {
    const uInt8 code = TDCode(td);
    if (code >= TypeCode::EB && code <= TypeCode::EL) return false;
    fields->push_back({base, code});
    *flatSize += FlatNumSize(code);
    return true;
  }
  bool Cluster(const TypeDesc *td, int32 base) {
    return !ForEachElement(td, [&](const TypeDesc *e, int32 offset) { return !Visit(e, base + offset); });
  }
  bool Optional(const TypeDesc *, int32) { return false; }
  bool Measure(const TypeDesc *, int32) { return false; }
  bool String(const TypeDesc *, int32) { return false; }
  bool AZHandle(const TypeDesc *, int32) { return false; }
  bool Path(const TypeDesc *, int32) { return false; }
  bool Array(const TypeDesc *, int32) { return false; }
  bool Union(const TypeDesc *, int32) { return false; }
  bool Variant(const TypeDesc *, int32) { return false; }
  bool Flat(const TypeDesc *, int32) { return false; }
};

// False when the cluster holds anything but numbers.
[[nodiscard]] inline bool MakeFlatPlan(const TypeDesc *td, int32 base, std::vector<FlatField> *fields,
                                       int32 *flatSize) {
  FlatPlanWalk walk;
  walk.fields = fields;
  walk.flatSize = flatSize;
  return walk.Visit(td, base);
}

// Converts one number between memory and its flat form through the table
// (to flat when toFlat), with the byte swaps inline for big-endian.
inline void ConvertField(uInt8 code, const uInt8 *from, uInt8 *to, bool toFlat, const Endianizer *table) {
  const int32 low = code & 0x0F;
  const int32 parts = low >= 12 ? 2 : 1;
  const int32 partMemory = NumericSize(code) / parts, partFlat = FlatNumSize(code) / parts;
  for (int32 p = 0; p < parts; ++p, from += toFlat ? partMemory : partFlat, to += toFlat ? partFlat : partMemory) {
    if (table == &kBigEndianizer) {
      switch (partMemory) {
        case 1: *to = *from; continue;
        case 2: StoreField(to, __builtin_bswap16(LoadField<uInt16>(from))); continue;
        case 4: StoreField(to, __builtin_bswap32(LoadField<uInt32>(from))); continue;
        case 8: StoreField(to, __builtin_bswap64(LoadField<uInt64>(from))); continue;
        default: break;
      }
    }
    switch (partFlat) {
      case 1: *to = *from; break;
      case 2: (toFlat ? table->Out16 : table->In16)(from, to); break;
      case 4: (toFlat ? table->Out32 : table->In32)(from, to); break;
      case 8: (toFlat ? table->Out64 : table->In64)(from, to); break;
      default: (toFlat ? table->OutExt : table->InExt)(from, to); break;
    }
  }
}

// ---- Descriptors of other versions ----

// A descriptor in machine order rewritten for (toVersion) or from an
// older version by type mutation: a new DS pointer block in *out with its
// size in *size, or the mutation's error.
[[nodiscard]] MgErr TDMutatedForVersion(const TypeDesc *td, int32 size, uInt32 version, bool toVersion, UPtr *out,
                                        int32 *outSize);
