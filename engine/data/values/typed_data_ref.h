// Typed references to values: a descriptor with a data pointer, read and
// written as any numeric type, a time stamp or another typed value; array
// references that resize, insert and delete elements; element iterators;
// and scratch values that own a default-initialised value for the length
// of a call.
#pragma once

#include "zr/time.h"
#include "zr/type_desc.h"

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
