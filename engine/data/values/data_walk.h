// Helpers shared by the walks over typed values (inflate, default test,
// deflate, shrink, reset). Values are packed without padding on i386, so
// handles and pointers inside them are read and written byte-wise.
#pragma once

#include <cstring>

#include "zr/data_size.h"
#include "zr/type_desc.h"

template <typename T>
inline T LoadField(const void *p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
inline void StoreField(void *p, T v) {
  std::memcpy(p, &v, sizeof v);
}
inline UHandle LoadHandle(const void *p) { return LoadField<UHandle>(p); }
inline void StoreHandle(void *p, UHandle h) { StoreField(p, h); }

inline bool IsStringCode(uInt8 code) {
  return code == TypeCode::String || code == TypeCode::String2 || code == TypeCode::DAQChannel;
}

// Calls visit(element, offset) for each element of a cluster or optional
// type, at the element's aligned offset in the value; stops when visit
// returns true and reports whether it did.
template <typename Visit>
bool ForEachElement(const TypeDesc *td, Visit visit) {
  int32 count = TDGetU16(td, 4);
  if (TDCode(td) == TypeCode::OptionalType && count > 1) count = 1;
  const TypeDesc *element = td + 6;
  int32 offset = 0;
  for (int32 i = 0; i < count; ++i, element = TDPNext(element)) {
    offset = AlignDatum(element, offset);
    if (visit(element, offset)) return true;
    offset += DataSize(element);
  }
  return false;
}

// What an array descriptor's dimension words say.
struct ArrayShape {
  int32 dims;
  bool anyVariable;
  bool allFixed;
  bool allEmptyOrVariable;  // every word -1 or a count of 0
  int64_t capacity;         // product of the counts (0 with a variable dimension)
  bool overflow;            // the product needs more than 29 bits
};

inline ArrayShape ShapeOf(const TypeDesc *array) {
  ArrayShape s{TDGetU16(array, 4), false, true, true, 1, false};
  for (int32 i = 0; i < s.dims; ++i) {
    const int32 word = TDGetI32(array, 6 + 4 * i);
    if (BoundIsVariable(word)) {
      s.anyVariable = true;
      s.allFixed = false;
      continue;
    }
    if (!BoundIsFixed(word)) s.allFixed = false;
    if (BoundCount(word) != 0) s.allEmptyOrVariable = false;
    s.capacity *= BoundCount(word);
    if (s.capacity >= (int64_t(1) << 29)) {
      // Clamped, so that further dimensions cannot overflow the product.
      s.overflow = true;
      s.capacity = int64_t(1) << 29;
    }
  }
  if (s.anyVariable) s.capacity = 0;
  return s;
}

// The element count an array handle's sizes give (-1 on overflow).
inline int32 HandleCount(UHandle array, int32 dims) {
  return array ? ArrayNumElts(dims, reinterpret_cast<const int32 *>(*array)) : 0;
}

// How many whole elements of size bytes the handle holds after header.
inline int32 ElementsHeld(int32 handleSize, int32 header, int32 size) {
  if (size <= 0) return 0x7FFFFFFF;
  return handleSize > header ? (handleSize - header) / size : 0;
}
