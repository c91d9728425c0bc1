// Which fuzzed descriptors are worth reading values for. Fixed and bounded
// strings and arrays are preallocated to their capacity when a value gets
// its default; descriptors whose bounds ask for large blocks only measure
// the allocator, so they are left out, as are unions (their default data
// belongs to another component).
#pragma once

#include <cstdint>

#include "zr/data_size.h"
#include "zr/type_desc.h"

inline bool SmallBounds(const TypeDesc *td, int32 depth = 0) {
  if (depth > 64) return false;
  td = TDPSkipNames(td);
  switch (TDCode(td)) {
    case TypeCode::String: case TypeCode::Path: case TypeCode::String2: case TypeCode::DAQChannel:
      return TDGetI32(td, 4) == -1 || BoundCount(TDGetI32(td, 4)) <= 4096;
    case TypeCode::Array: {
      int64_t capacity = 1;
      for (int32 i = 0, n = TDGetU16(td, 4); i < n; ++i) {
        const int32 word = TDGetI32(td, 6 + 4 * i);
        if (word != -1) capacity *= BoundCount(word);
        if (capacity > 4096) return false;
      }
      const TypeDesc *element = TDPArrayElement(td);
      return capacity * DataSize(element) <= (1 << 20) && SmallBounds(element, depth + 1);
    }
    case TypeCode::UnionType:
      return false;
    case TypeCode::Cluster: {
      const TypeDesc *e = td + 6;
      for (int32 i = 0, n = TDGetU16(td, 4); i < n; ++i, e = TDPNext(e))
        if (!SmallBounds(e, depth + 1)) return false;
      return true;
    }
    case TypeCode::OptionalType:
      return TDGetU16(td, 4) == 0 || SmallBounds(td + 6, depth + 1);
    case TypeCode::MeasureType:
      return SmallBounds(td + 6, depth + 1);
    case TypeCode::NamedType:
      return SmallBounds(TDNamedInner(td), depth + 1);
    default:
      return true;
  }
}
