// A plan for clusters made only of numbers (at any depth): each number's
// place in memory and its code, and the cluster's flat size, so arrays of
// such clusters are converted in one pass over one reservation instead of
// value by value.
#pragma once

#include <vector>

#include "data/layout/layout.h"
#include "data/flatten/flat_rules.h"
#include "zr/bin_data.h"

struct FlatField {
  int32 offset;  // in memory, from the start of the cluster
  uInt8 code;
};

// False when the cluster holds anything but numbers (enums are left out:
// readers clamp them one by one).
[[nodiscard]] inline bool MakeFlatPlan(const TypeDesc *td, int32 base, std::vector<FlatField> *fields,
                                       int32 *flatSize) {
  td = TDPSkipNames(td);
  const uInt8 code = TDCode(td);
  if (code >= 1 && code <= 30 && !(code >= TypeCode::EB && code <= TypeCode::EL)) {
    fields->push_back({base, code});
    *flatSize += FlatNumSize(code);
    return true;
  }
  if (code != TypeCode::Cluster) return false;
  return !ForEachElement(td, [&](const TypeDesc *e, int32 offset) {
    return !MakeFlatPlan(e, base + offset, fields, flatSize);
  });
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
