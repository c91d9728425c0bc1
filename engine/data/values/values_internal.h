// The values family's shared pieces: typed references to values, and
// the release walk that deflating and shrinking share.
#pragma once

#include <algorithm>

#include "data/layout/layout.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/time.h"
#include "zr/type_desc.h"

// Typed references to values: a descriptor with a data pointer, read and
// written as any numeric type, a time stamp or another typed value; array
// references that resize, insert and delete elements; element iterators;
// and scratch values that own a default-initialised value for the length
// of a call.

class TypedDataIter;

class TypedDataRef {
 public:
  // A reference to a variant refers to its contents instead (the void type
  // with no data for an empty variant), through variants inside variants.
  TypedDataRef(const TypeDesc *td, void *data);
  const TypeDesc *TD() const { return td_; }
  uInt8 *Data() const { return data_; }
  // The code after names.
  uInt8 Code() const;

  void Clear();    // DataSize zero bytes
  void Deflate();  // disposes every handle inside
  // Arrays: the product of the sizes (0 for a null handle); clusters: the
  // element count; anything else 1.
  int32 Count() const;
  TypedDataIter IteratorAt(int32 n) const;

  // As any numeric type code (1 when the value is not a number). A time
  // stamp reads as its seconds and writes from them.
  [[nodiscard]] MgErr Get(int32 code, void *out) const;
  [[nodiscard]] MgErr Set(int32 code, const void *in);
  [[nodiscard]] MgErr GetDouble(double *out) const;
  [[nodiscard]] MgErr SetDouble(double value);
  [[nodiscard]] MgErr GetI32(int32 *out) const;
  [[nodiscard]] MgErr SetI32(int32 value);
  [[nodiscard]] MgErr GetTimeStamp(QJTime *out) const;
  [[nodiscard]] MgErr SetTimeStamp(const QJTime &value);
  // Converts the other value into this one.
  [[nodiscard]] MgErr Assign(const TypedDataRef &from);

 private:
  bool IsTimeStamp() const;
  const TypeDesc *td_;
  uInt8 *data_;
};

// Steps over array elements (mode 0, a fixed stride), the elements of a
// cluster (mode 1, each aligned for its type) or one scalar (mode 2).
class TypedDataIter {
 public:
  enum Mode : int32 { kArray = 0, kCluster = 1, kScalar = 2 };
  TypedDataIter(const TypeDesc *td, uInt8 *at, int32 mode, uInt8 *clusterStart = nullptr)
      : td_(td), at_(at), mode_(mode), clusterStart_(clusterStart) {}
  TypedDataRef operator*() const { return TypedDataRef(td_, at_); }
  // n < 0, and n > 0 on a scalar, are internal errors and change nothing.
  TypedDataIter &Advance(int32 n);
  TypedDataIter &operator++() { return Advance(1); }
  bool operator==(const TypedDataIter &other) const { return at_ == other.at_; }
  bool operator!=(const TypedDataIter &other) const { return at_ != other.at_; }

 private:
  const TypeDesc *td_;
  uInt8 *at_;
  int32 mode_;
  uInt8 *clusterStart_;
};

// A one- or two-dimensional array value: its descriptor and the address of
// its handle. Made from anything else it is invalid: every edit gives 1.
class TypedArrayRef {
 public:
  explicit TypedArrayRef(const TypedDataRef &ref);
  TypedArrayRef(UHandle *handle, const TypeDesc *arrayTd);
  bool Valid() const { return elementSize_ > 0; }
  int32 Count() const;
  TypedDataIter begin() const;
  TypedDataIter end() const;

  [[nodiscard]] MgErr SetCount(int32 count);                // 0 disposes the handle
  [[nodiscard]] MgErr SetSizes(int32 rows, int32 columns);  // two-dimensional arrays
  [[nodiscard]] MgErr DeleteAt(int32 index);
  // index -1 appends; the value's type must equal the element type.
  [[nodiscard]] MgErr InsertAt(int32 index, const TypedDataRef &value);
  // From and to buffers of numbers of another type code. CopyTo stores the
  // element count in *count, converts what fits and clears the rest.
  [[nodiscard]] MgErr FillFrom(int32 code, const void *numbers, int32 n);
  [[nodiscard]] MgErr CopyTo(int32 code, void *numbers, int32 capacity, int32 *count) const;

 private:
  void Bind(const TypeDesc *arrayTd);
  int32 Dims() const;
  uInt8 *First() const;
  const TypeDesc *arrayTd_ = nullptr;
  const TypeDesc *element_ = nullptr;
  UHandle *handle_ = nullptr;
  int32 elementSize_ = 0;
};

// A value of a type owned for the length of a scope: cleared, filled with
// the type's default data, deflated and freed at the end. Values up to
// InlineBytes live inside the object, larger ones in a DS pointer block.
template <int32 InlineBytes>
class ScratchValueOf {
 public:
  explicit ScratchValueOf(const TypeDesc *td);
  ~ScratchValueOf();
  ScratchValueOf(const ScratchValueOf &) = delete;
  ScratchValueOf &operator=(const ScratchValueOf &) = delete;
  // 2 when the block could not be had or the default could not be made.
  [[nodiscard]] MgErr Status() const { return status_; }
  TypedDataRef Ref() { return TypedDataRef(td_, data_); }
  uInt8 *Data() const { return data_; }

 private:
  const TypeDesc *td_;
  uInt8 *data_ = nullptr;
  MgErr status_ = 0;
  uInt8 inline_[InlineBytes > 0 ? InlineBytes : 1];
};
using ScratchValue = ScratchValueOf<0>;
using SmallScratchValue = ScratchValueOf<127>;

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
