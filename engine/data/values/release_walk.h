// What DeflateData and ShrinkData share: a walk that gives back the
// memory a value's handles hold and reports the bytes released, never
// touching a byte at or past its end.
//
// A release walk derives from ReleaseWalk<itself> and defines the kinds it
// releases (String, AZHandle, Path, Array, Variant) and the kinds it treats
// apart; ReleaseWalk gives the bounds check, clusters and optional types
// (each element bounded by its own size), unions (the selected alternative)
// and flat data (nothing to release). A walk that leaves some descriptors
// alone (by their flags) defines LeavesAlone.
#pragma once

#include <algorithm>

#include "data/layout/layout.h"
#include "zr/debug.h"
#include "zr/memory.h"

namespace release_walk {

// The end of a value of size bytes at data, within end.
inline const uInt8 *NestedEnd(const uInt8 *data, int32 size, const uInt8 *end) { return std::min(data + size, end); }

// The element count an array handle's sizes give, with a warning when they
// overflow (then the count is negative).
inline int32 CountedElements(UHandle h, int32 dims) {
  const int32 count = HandleCount(h, dims);
  if (count < 0) DWarn("allocated array too large, ne=%ld", long(count));
  return count;
}

template <typename Derived>
struct ReleaseWalk : DatumWalk<Derived, int32> {
  explicit ReleaseWalk(const uInt8 *end) : end(end) {}

  // Nothing is read or written at or past end.
  const uInt8 *end;

  int32 Visit(const TypeDesc *td, uInt8 *data) {
    if (!data || data >= end || Self().LeavesAlone(td)) return 0;
    return VisitDatum(Self(), td, data);
  }
  bool LeavesAlone(const TypeDesc *) const { return false; }

  // This walk, bounded by nestedEnd instead.
  Derived Within(const uInt8 *nestedEnd) const {
    Derived walk = static_cast<const Derived &>(*this);
    walk.end = nestedEnd;
    return walk;
  }

  int32 Cluster(const TypeDesc *td, uInt8 *data) {
    int32 released = 0;
    ForEachElement(td, [&](const TypeDesc *e, int32 offset) {
      uInt8 *at = data + offset;
      if (at >= end) return true;
      released += Within(NestedEnd(at, DataSize(e), end)).Visit(e, at);
      return false;
    });
    return released;
  }
  int32 Union(const TypeDesc *td, uInt8 *data) {
    const TypeDesc *alternative = SelectedAlternative(td, data);
    if (!alternative) return 0;
    return Within(NestedEnd(data, DataSize(alternative), end)).Visit(alternative, data);
  }
  int32 Flat(const TypeDesc *, uInt8 *) { return 0; }

  // Walks elements [from, to) of the array handle h whose elements start
  // at header, as far as the handle holds them, each bounded by the
  // handle's end.
  int32 ElementRange(const TypeDesc *element, UHandle h, int32 header, int32 from, int32 to) {
    const int32 size = DataSize(element);
    const int32 handleSize = DSGetHandleSize(h);
    to = std::min(to, ElementsHeld(handleSize, header, size));
    int32 released = 0;
    for (int32 i = from; i < to; ++i) released += Within(*h + handleSize).Visit(element, *h + header + i * size);
    return released;
  }

 private:
  Derived &Self() { return static_cast<Derived &>(*this); }
};

}  // namespace release_walk
