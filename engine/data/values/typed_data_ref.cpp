// Typed references, array references, element iterators and scratch values.
#include "data/values/values_internal.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/layout/layout.h"
#include "data/type_heap/type_heap.h"
#include "zr/data_compare.h"
#include "zr/data_copy.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/numeric.h"
#include "zr/typed_data.h"
#include "zr/variant.h"

namespace {

// The numeric code ConvertNum takes for a descriptor code, or 0: enums
// are their unsigned integers, floats with units their floats.
int32 NumericCode(uInt8 code) {
  if (code >= TypeCode::I8 && code <= TypeCode::CXT) return code;
  if ((code >= TypeCode::EB && code <= TypeCode::EL) || (code >= TypeCode::SGLUnit && code <= TypeCode::CXTUnit))
    return code & 0x0F;
  // Zero marks a code that is not a number. Get, Set, FillFrom and CopyTo turn it into kErrArg
  // before converting.
  return 0;
}

// The 128-bit time stamp as seconds: a negative value (top bit set) is
// negated in two's complement, converted and negated back.
double TimeStampSeconds(const QJTime &t) {
  // Lowest word first, so that the carry of the negation runs upwards.
  uInt32 w[4] = {t.fractionLow, t.fractionHigh, t.secondsLow, t.secondsHigh};
  const bool negative = (w[3] & 0x80000000u) != 0;
  if (negative) {
    uInt32 carry = 1;
    for (uInt32 &word : w) {
      word = ~word + carry;
      // The carry goes on only when the sum wraps to 0. For -1.5 s the words are 0, 0x80000000,
      // 0xFFFFFFFE, 0xFFFFFFFF; negated they are 0, 0x80000000, 1, 0, which sums to 0.5 + 1 = 1.5,
      // and the sign is put back.
      carry = (carry && word == 0) ? 1 : 0;
    }
  }
  const double seconds = w[0] * 0x1p-64 + w[1] * 0x1p-32 + double(w[2]) + w[3] * 0x1p32;
  return negative ? -seconds : seconds;
}

}  // namespace

TypedDataRef::TypedDataRef(const TypeDesc *td, void *data) : td_(td), data_(static_cast<uInt8 *>(data)) {
  // Names are skipped only for the test, so td_ keeps them when the value is not a variant.
  while (td_ && TDCode(TDPSkipNames(td_)) == TypeCode::ZrVariant) {
    const ZrVariant *v = data_ ? LoadField<const ZrVariant *>(data_) : nullptr;
    if (!v || v->IsEmpty()) {
      td_ = BuiltinTD(kBuiltinVoid);
      data_ = nullptr;
      return;
    }
    td_ = v->GetTD();
    // No copy is made: the reference points into the variant's own storage, so writes change the
    // variant, and the reference must not outlive that data.
    data_ = v->data;
  }
}

uInt8 TypedDataRef::Code() const { return TDCode(TDPSkipNames(td_)); }

// Handles inside are overwritten, not disposed. Call Deflate first if the value owns some.
void TypedDataRef::Clear() {
  if (data_) std::memset(data_, 0, size_t(DataSize(td_)));
}

void TypedDataRef::Deflate() {
  if (data_) DeflateData(td_, data_, data_ + DataSize(td_));
}

int32 TypedDataRef::Count() const {
  const TypeDesc *td = TDPSkipNames(td_);
  switch (TDCode(td)) {
    case TypeCode::Array:
      // Sizes whose product overflows give a negative count, taken here as an empty array.
      return data_ ? std::max(HandleCount(LoadHandle(data_), TDGetU16(td, 4)), 0) : 0;
    case TypeCode::Cluster:
      return TDGetU16(td, 4);
    default:
      return 1;
  }
}

// n is not checked against Count(). A null array handle gives a null position, which Advance
// leaves null.
TypedDataIter TypedDataRef::IteratorAt(int32 n) const {
  const TypeDesc *td = TDPSkipNames(td_);
  switch (TDCode(td)) {
    case TypeCode::Array: {
      const TypeDesc *element = TDPArrayElement(td);
      const int32 dims = TDGetU16(td, 4);
      UHandle h = data_ ? LoadHandle(data_) : nullptr;
      // The elements follow one 4-byte size per dimension, aligned for the element type: with
      // 8-byte alignment, a one-dimensional array starts them at offset 8.
      uInt8 *first = h ? *h + AlignDatum(element, 4 * dims) : nullptr;
      return TypedDataIter(element, first, TypedDataIter::kArray).Advance(n);
    }
    case TypeCode::Cluster:
      return TypedDataIter(td + 6, data_, TypedDataIter::kCluster, data_).Advance(n);
    default:
      return TypedDataIter(td_, data_, TypedDataIter::kScalar).Advance(n);
  }
}

bool TypedDataRef::IsTimeStamp() const {
  const TypeDesc *td = TDPSkipNames(td_);
  return TDCode(td) == TypeCode::MeasureType && TDIsTimestamp(td);
}

MgErr TypedDataRef::Get(int32 code, void *out) const {
  const int32 to = NumericCode(uInt8(code));
  if (!to || !out || !data_) return kErrArg;
  if (IsTimeStamp()) {
    QJTime t;
    // Copied as bytes, so data_ need not be aligned for a QJTime.
    std::memcpy(&t, data_, sizeof t);
    const double seconds = TimeStampSeconds(t);
    ConvertNum(kNumDouble, &seconds, to, out);
    return kErrNone;
  }
  const int32 from = NumericCode(Code());
  if (!from) return kErrArg;
  ConvertNum(from, data_, to, out);
  return kErrNone;
}

MgErr TypedDataRef::Set(int32 code, const void *in) {
  const int32 from = NumericCode(uInt8(code));
  if (!from || !in || !data_) return kErrArg;
  // The number passes through a double, whose 53 bits of precision cannot hold all of a 128-bit
  // stamp. SetTimeStamp copies a stamp exactly.
  if (IsTimeStamp()) {
    double seconds;
    ConvertNum(from, in, kNumDouble, &seconds);
    QJTime t;
    QJTimeFromDouble(seconds, &t);
    std::memcpy(data_, &t, sizeof t);
    return kErrNone;
  }
  const int32 to = NumericCode(Code());
  if (!to) return kErrArg;
  ConvertNum(from, in, to, data_);
  return kErrNone;
}

MgErr TypedDataRef::GetDouble(double *out) const {
  // A plain double is copied without conversion. Null pointers fall through to Get, which refuses
  // them.
  if (Code() == TypeCode::DBL && data_ && out) {
    std::memcpy(out, data_, 8);
    return kErrNone;
  }
  return Get(kNumDouble, out);
}
MgErr TypedDataRef::SetDouble(double value) { return Set(kNumDouble, &value); }
MgErr TypedDataRef::GetI32(int32 *out) const { return Get(kNumInt32, out); }
MgErr TypedDataRef::SetI32(int32 value) { return Set(kNumInt32, &value); }

MgErr TypedDataRef::GetTimeStamp(QJTime *out) const {
  if (!out || !data_) return kErrArg;
  if (IsTimeStamp()) {
    std::memcpy(out, data_, sizeof *out);
    return kErrNone;
  }
  double seconds;
  // Not a stamp: the number is read as seconds. On an error *out stays untouched.
  if (const MgErr err = GetDouble(&seconds)) return err;
  QJTimeFromDouble(seconds, out);
  return kErrNone;
}

MgErr TypedDataRef::SetTimeStamp(const QJTime &value) {
  if (!data_) return kErrArg;
  if (IsTimeStamp()) {
    std::memcpy(data_, &value, sizeof value);
    return kErrNone;
  }
  return SetDouble(TimeStampSeconds(value));
}

MgErr TypedDataRef::Assign(const TypedDataRef &from) {
  // A source without data passes only when its type takes no bytes.
  if (!data_ || (!from.data_ && DataSize(from.td_) > 0)) return kErrArg;
  return CopyDataConvert(from.td_, td_, from.data_, data_, 0);
}

TypedDataIter &TypedDataIter::Advance(int32 n) {
  if (n < 0 || (n > 0 && mode_ == kScalar)) {
    DInternalWarn("TypedDataIter: cannot advance by %d", int(n));
    return *this;
  }
  // A null position stays null, so the begin and end of an array with no handle compare equal.
  if (!at_ || n == 0) return *this;
  if (mode_ == kArray) {
    at_ += int64_t(n) * DataSize(td_);
    return *this;
  }
  for (int32 i = 0; i < n; ++i) {
    // Offsets are counted from the cluster's start, since each element is aligned relative to it.
    // From a 1-byte element at 0 to one aligned to 8, the offset goes 0 + 1 = 1, then 8. n must
    // stay within the cluster's elements, as the descriptors are not counted here.
    int32 offset = int32(at_ - clusterStart_) + DataSize(td_);
    td_ = TDPNext(td_);
    offset = AlignDatum(td_, offset);
    at_ = clusterStart_ + offset;
  }
  return *this;
}

// The value's data is the place where the handle is stored, so a resize through handle_ updates
// the value itself.
TypedArrayRef::TypedArrayRef(const TypedDataRef &ref) : handle_(reinterpret_cast<UHandle *>(ref.Data())) {
  Bind(ref.TD());
}

TypedArrayRef::TypedArrayRef(UHandle *handle, const TypeDesc *arrayTd) : handle_(handle) { Bind(arrayTd); }

void TypedArrayRef::Bind(const TypeDesc *arrayTd) {
  const TypeDesc *td = arrayTd ? TDPSkipNames(arrayTd) : nullptr;
  if (!handle_ || !td || TDCode(td) != TypeCode::Array || TDGetU16(td, 4) < 1 || TDGetU16(td, 4) > 2) {
    // Descriptors can come from outside: a wrong one makes an invalid
    // reference rather than ending the process.
    DInternalWarn("TypedArrayRef: not a one- or two-dimensional array");
    // elementSize_ is still 0, which is what makes Valid() false.
    return;
  }
  arrayTd_ = td;
  element_ = TDPArrayElement(td);
  elementSize_ = DataSize(element_);
  if (elementSize_ <= 0) elementSize_ = 0;
}

// Needs a bound arrayTd_, so callers test Valid() first.
int32 TypedArrayRef::Dims() const { return TDGetU16(arrayTd_, 4); }

// Worked out afresh on each call because a resize may move the block. Pointers and iterators taken
// before a resize must not be used after it.
uInt8 *TypedArrayRef::First() const {
  return *handle_ ? **handle_ + AlignDatum(element_, 4 * Dims()) : nullptr;
}

int32 TypedArrayRef::Count() const { return Valid() ? std::max(HandleCount(*handle_, Dims()), 0) : 0; }

TypedDataIter TypedArrayRef::begin() const {
  return TypedDataIter(element_, Valid() ? First() : nullptr, TypedDataIter::kArray);
}

TypedDataIter TypedArrayRef::end() const {
  uInt8 *first = Valid() ? First() : nullptr;
  return TypedDataIter(element_, first ? first + int64_t(Count()) * elementSize_ : nullptr, TypedDataIter::kArray);
}

MgErr TypedArrayRef::SetCount(int32 count) {
  if (!Valid() || Dims() != 1 || count < 0) return kErrArg;
  if (count == 0) {
    if (*handle_) {
      // The elements' own handles go first; once the array handle is disposed nothing would lead
      // to them.
      DeflateArrayElts(arrayTd_, *handle_);
      DSDisposeHandle(*handle_);
      *handle_ = nullptr;
    }
    return kErrNone;
  }
  return VectorSetCount(element_, handle_, count);
}

MgErr TypedArrayRef::SetSizes(int32 rows, int32 columns) {
  if (!Valid() || Dims() != 2 || rows < 0 || columns < 0) return kErrArg;
  const int32 sizes[2] = {rows, columns};
  const int32 count = ArrayNumElts(2, sizes);
  if (count < 0) return kErrMemFull;
  // The sizes are stored only after the resize succeeds, so a refusal returns before the header is
  // written here. For 3 by 4, room for 12 elements is asked for, then 3 and 4 are stored.
  if (const MgErr err = SetArraySizeFromTDPtr(element_, 2, handle_, count ? count : -1)) return err;
  std::memcpy(**handle_, sizes, 8);
  return kErrNone;
}

MgErr TypedArrayRef::DeleteAt(int32 index) {
  const int32 count = Count();
  if (!Valid() || Dims() != 1 || index < 0 || index >= count) return kErrArg;
  uInt8 *at = First() + int64_t(index) * elementSize_;
  // What the element owns is released before the tail is moved over it. Deleting index 1 of 4
  // moves elements 2 and 3 down to 1 and 2.
  DeflateData(element_, at, at + elementSize_);
  std::memmove(at, at + elementSize_, size_t(count - index - 1) * elementSize_);
  // The last slot still holds a bitwise copy of the element moved down. Clearing it leaves each
  // handle with one owner.
  std::memset(First() + int64_t(count - 1) * elementSize_, 0, size_t(elementSize_));
  const int32 left = count - 1;
  // Only the stored count drops; the handle keeps its size.
  std::memcpy(**handle_, &left, 4);
  return kErrNone;
}

MgErr TypedArrayRef::InsertAt(int32 index, const TypedDataRef &value) {
  const int32 count = Count();
  if (index == -1) index = count;
  if (!Valid() || Dims() != 1 || index < 0 || index > count) return kErrArg;
  if (CompareTD(value.TD(), element_) != 0) return kErrArg;
  // An element of this very array is copied aside: growing may move it.
  const uInt8 *from = value.Data();
  if (*handle_ && from >= **handle_ && from < **handle_ + DSGetHandleSize(*handle_)) {
    ScratchValue copy(element_);
    if (copy.Status()) return copy.Status();
    if (const MgErr err = CopyData(element_, from, copy.Data())) return err;
    // The copy lies outside the array's block, so this second call does not come back here.
    return InsertAt(index, TypedDataRef(element_, copy.Data()));
  }
  if (const MgErr err = VectorSetCount(element_, handle_, count + 1)) return err;
  // The new last slot holds a fresh element; it moves to the index while
  // the tail moves up.
  std::vector<uInt8> fresh(First() + int64_t(count) * elementSize_, First() + int64_t(count + 1) * elementSize_);
  // With 3 elements and index 1, slots 1 and 2 move to 2 and 3 and the fresh element goes to 1.
  // Without that last step slot 1 would still hold the handles now owned by slot 2, and the
  // conversion below would write through them.
  uInt8 *at = First() + int64_t(index) * elementSize_;
  std::memmove(at + elementSize_, at, size_t(count - index) * elementSize_);
  std::memcpy(at, fresh.data(), size_t(elementSize_));
  return CopyDataConvert(value.TD(), element_, value.Data(), at, 0);
}

MgErr TypedArrayRef::FillFrom(int32 code, const void *numbers, int32 n) {
  const int32 from = NumericCode(uInt8(code));
  const int32 to = Valid() ? NumericCode(TDCode(TDPSkipNames(element_))) : 0;
  if (!from || !to || n < 0 || (n > 0 && !numbers)) return kErrArg;
  // The arguments are checked before this, so a bad one leaves the array as it was. SetCount also
  // refuses two-dimensional arrays, and n = 0 disposes the handle.
  if (const MgErr err = SetCount(n)) return err;
  const uInt8 *in = static_cast<const uInt8 *>(numbers);
  for (int32 i = 0; i < n; ++i)
    ConvertNum(from, in + int64_t(i) * NumTypeSize(from), to, First() + int64_t(i) * elementSize_);
  return kErrNone;
}

MgErr TypedArrayRef::CopyTo(int32 code, void *numbers, int32 capacity, int32 *count) const {
  const int32 to = NumericCode(uInt8(code));
  const int32 from = Valid() ? NumericCode(TDCode(TDPSkipNames(element_))) : 0;
  if (!to || !from || capacity < 0 || (capacity > 0 && !numbers)) return kErrArg;
  const int32 held = Count();
  // The full count is given even when it exceeds capacity, so a caller can see that elements were
  // left out: 5 held with capacity 3 gives 5 and converts 3. With 2 held and capacity 4, the last
  // 2 numbers are cleared.
  if (count) *count = held;
  const int32 n = std::min(held, capacity);
  uInt8 *out = static_cast<uInt8 *>(numbers);
  const int32 size = NumTypeSize(to);
  for (int32 i = 0; i < n; ++i) ConvertNum(from, First() + int64_t(i) * elementSize_, to, out + int64_t(i) * size);
  if (capacity > n) std::memset(out + int64_t(n) * size, 0, size_t(capacity - n) * size);
  return kErrNone;
}

template <int32 InlineBytes>
ScratchValueOf<InlineBytes>::ScratchValueOf(const TypeDesc *td) : td_(td) {
  const int32 size = DataSize(td);
  if (size <= InlineBytes) {
    data_ = inline_;
    std::memset(inline_, 0, sizeof inline_);
  } else {
    data_ = DSNewPClr(size_t(size));
    if (!data_) {
      // data_ stays null, so the destructor has nothing to do.
      status_ = kErrMemFull;
      return;
    }
  }
  // The memory is already zero here. If this fails, data_ stays set and the destructor still
  // deflates what was made, finding null for handles not yet filled.
  status_ = InflateDefData(td, data_);
}

template <int32 InlineBytes>
ScratchValueOf<InlineBytes>::~ScratchValueOf() {
  if (!data_) return;
  // Deflated before the block goes, since the handles are reached through it. The inline buffer is
  // part of the object and is not freed.
  DeflateData(td_, data_, data_ + DataSize(td_));
  if (data_ != inline_) DSDisposePtr(data_);
}

// The member definitions are in this source file, so a further InlineBytes value used elsewhere
// needs its own line here to link.
template class ScratchValueOf<0>;
template class ScratchValueOf<127>;
