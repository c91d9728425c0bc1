// The type cast. The source becomes a byte string B: a string source is
// B itself; arrays and scalars of the simple numeric kinds are their
// bytes in big-endian order; anything else is its flattened form, element
// by element. The destination is then read back from B the same way. A
// one-dimensional array on either side stands for its elements.
#include <algorithm>
#include <cstring>

#include "data/convert/convert_internal.h"
#include "data/layout/layout.h"
#include "zr/data_copy.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

namespace {
// An exclusive limit. Below it a byte count, and that count plus the 4-byte length word, fits
// int32.
constexpr int64 kMaxCastBytes = 0x40000000;

bool IsCastString(uInt8 code) {
  return code == TypeCode::String || code == TypeCode::String2 || code == TypeCode::DAQChannel;
}

// Element types copied as bytes: 8, 16 and 32-bit integers, SGL, enums,
// SGL with unit, Boolean and refnums.
bool IsSimple(const TypeDesc *td) {
  // Types not listed, such as DBL and the complex kinds, go through flattening instead, as do
  // clusters and arrays of several dimensions.
  switch (TDCode(td)) {
    case TypeCode::I8: case TypeCode::I16: case TypeCode::I32: case TypeCode::U8: case TypeCode::U16:
    case TypeCode::U32: case TypeCode::SGL: case TypeCode::EB: case TypeCode::EW: case TypeCode::EL:
    case TypeCode::SGLUnit: case TypeCode::Boolean: case TypeCode::Refnum:
      return true;
    default:
      return false;
  }
}

// Boolean and refnum get their sizes here rather than from NumericSize. Every type IsSimple
// accepts must have a nonzero size, since DestinationFromBytes divides by it.
int32 SimpleSize(const TypeDesc *td) {
  const uInt8 code = TDCode(td);
  if (code == TypeCode::Boolean) return 1;
  if (code == TypeCode::Refnum) return 4;
  return NumericSize(code);
}

// Reverses the bytes of each item in place (to or from big-endian).
void SwapItems(uInt8 *p, int32 count, int32 size) {
  // Single bytes have no order. The reversal is unconditional, so memory is taken to be
  // little-endian: 04 03 02 01 becomes 01 02 03 04.
  if (size < 2) return;
  for (int32 i = 0; i < count; ++i) std::reverse(p + i * size, p + (i + 1) * size);
}

// One side of the cast: its element type, where its elements are and how
// many; arrays are one-dimensional.
struct Side {
  const TypeDesc *element;
  bool array;
};
Side SideOf(const TypeDesc *td) {
  td = TDPSkipNames(td);
  // Only arrays of one dimension are opened up. One with more dimensions stays a single value and
  // is flattened whole.
  if (TDCode(td) == TypeCode::Array && TDGetU16(td, 4) == 1) return {TDPSkipNames(TDPArrayElement(td)), true};
  return {td, false};
}

// The block must come back cleared, because the packed Boolean code only sets bits. Null stands
// for a count out of range as well as for no memory, and callers report both as kErrMemFull.
LStrHandle NewText(int64 count) {
  if (count < 0 || count >= kMaxCastBytes) return nullptr;
  LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHClr(size_t(count) + 4));
  if (h) (*h)->cnt = int32(count);
  return h;
}

// When borrowed is set, *bytes is the source's own handle and must not be disposed; otherwise a
// non-null *bytes belongs to the caller.
MgErr SourceBytes(const Side &side, const uInt8 *src, int32 flags, LStrHandle *bytes,
                  bool *borrowed) {
  *borrowed = false;
  const uInt8 code = TDCode(side.element);
  if (!side.array && IsCastString(code)) {
    *bytes = LoadField<LStrHandle>(src);
    *borrowed = true;
    return kErrNone;
  }
  if (!side.array && code == TypeCode::SubString) {
    ZRSubStringRef ref;
    std::memcpy(&ref, src, sizeof ref);
    return LStrFromSubString(&ref, bytes);
  }
  // A null array handle counts as zero elements with no first address. Elements start after the
  // 4-byte count, moved up to the element's alignment.
  UHandle h = side.array ? LoadHandle(src) : nullptr;
  const int32 count = side.array ? (h ? LoadField<int32>(*h) : 0) : 1;
  const uInt8 *first = side.array ? (h ? *h + AlignDatum(side.element, 4) : nullptr) : src;
  if (IsSimple(side.element)) {
    if (code == TypeCode::Refnum && TDIsNamedRefKind(TDGetU16(side.element, 4)))
      return kErrNotSupported;  // names come from the reference registry, not built yet
    // The old scalar Boolean is a 16-bit word with its top bit as the value, so true gives the
    // bytes 80 00.
    if ((flags & 1) && code == TypeCode::Boolean) {
      if (!side.array) {
        if (!(*bytes = NewText(2))) return kErrMemFull;
        LStrBuf(**bytes)[0] = first[0] ? 0x80 : 0;
        return kErrNone;
      }
      // Rounds up to whole 16-bit words: 9 Booleans give 24 / 8 = 3, made even as 2 bytes; 17 give
      // 4; none give 0.
      if (!(*bytes = NewText(((int64(count) + 15) / 8) & ~int64(1)))) return kErrMemFull;
      // Element 0 is the top bit of byte 0; element 9 is bit 0x40 of byte 1.
      for (int32 i = 0; i < count; ++i)
        if (first[i]) LStrBuf(**bytes)[i / 8] |= uInt8(0x80 >> (i % 8));
      return kErrNone;
    }
    const int32 size = SimpleSize(side.element);
    if (int64(count) * size >= kMaxCastBytes) return kErrMemFull;
    if (!(*bytes = NewText(int64(count) * size))) return kErrMemFull;
    if (count) std::memcpy(LStrBuf(**bytes), first, size_t(count) * size_t(size));
    SwapItems(LStrBuf(**bytes), count, size);
    return kErrNone;
  }
  // Everything else is flattened element by element.
  const int32 flatFlags = (flags & 1) ? kFlatOld450 : 0;
  // Sizes are summed first so the text can be allocated once. Both passes must use the same flags,
  // or the second could write past the end.
  const int32 step = DataSize(side.element);
  int64 total = 0;
  for (int32 i = 0; i < count; ++i) total += FlatSizeFlags(side.element, first + int64(step) * i, flatFlags);
  if (total >= kMaxCastBytes) return kErrMemFull;
  if (!(*bytes = NewText(total))) return kErrMemFull;
  UPtr out = LStrBuf(**bytes);
  for (int32 i = 0; i < count; ++i) out = FlattenDataFlags(out, side.element, first + int64(step) * i, flatFlags);
  return kErrNone;
}

// Must run after the byte swap, on values in memory order. With 3 items a value of 7 becomes 2; an
// enum without items is left alone.
void ClampEnums(const TypeDesc *element, uInt8 *p, int32 count) {
  const uInt8 code = TDCode(element);
  if (code < TypeCode::EB || code > TypeCode::EL) return;
  const uInt32 items = TDGetU16(element, 4);
  const int32 size = NumericSize(code);
  for (int32 i = 0; items && i < count; ++i) {
    uInt8 *at = p + i * size;
    uInt32 v = size == 1 ? *at : size == 2 ? LoadField<uInt16>(at) : LoadField<uInt32>(at);
    if (v < items) continue;
    v = items - 1;
    if (size == 1) *at = uInt8(v);
    else if (size == 2) StoreField<uInt16>(at, uInt16(v));
    else StoreField<uInt32>(at, v);
  }
}

MgErr DestinationFromBytes(const Side &side, uInt8 *dst, LStrHandle bytes, int32 flags) {
  const uInt8 code = TDCode(side.element);
  const int32 have = bytes ? (*bytes)->cnt : 0;
  const uInt8 *b = bytes ? LStrBuf(*bytes) : nullptr;
  if (!side.array && IsCastString(code)) {
    LStrHandle d = LoadField<LStrHandle>(dst);
    // If the destination already holds this very handle there is nothing to copy.
    if (d == bytes) return kErrNone;
    const MgErr err = CopyLStrHandle(bytes, &d);
    // Stored even on failure, since the copy receives the address of d and may have changed it.
    StoreField(dst, d);
    return err;
  }
  if (IsSimple(side.element)) {
    if (code == TypeCode::Refnum && TDIsNamedRefKind(TDGetU16(side.element, 4)))
      return kErrNotSupported;  // looked up by name in the reference registry, not built yet
    const bool oldBoolean = (flags & 1) && code == TypeCode::Boolean;
    const int32 size = SimpleSize(side.element);
    if (!side.array) {
      if (oldBoolean) {
        dst[0] = have > 0 && (b[0] & 0x80) ? 1 : 0;
        return kErrNone;
      }
      // Missing low-order bytes read as zero: 01 02 cast to an I32 becomes 01 02 00 00, the value
      // 0x01020000.
      if (have < size) std::memset(dst, 0, size_t(size));
      std::memcpy(dst, b, size_t(std::min(have, size)));
      SwapItems(dst, 1, size);
      ClampEnums(side.element, dst, 1);
      return kErrNone;
    }
    // Bytes that do not fill an element are dropped, so 10 bytes make 2 I32s. Packed Booleans
    // yield 8 per byte, so 9 Booleans cast to a string and back return as 16.
    const int32 count = oldBoolean ? have * 8 : have / size;
    UHandle h = LoadHandle(dst);
    MgErr err = VectorSetCount(side.element, &h, count);
    // Resizing can replace the handle, so it is stored before the error check; otherwise the
    // destination could keep a stale one.
    StoreHandle(dst, h);
    if (err || !h) return err;
    uInt8 *first = *h + AlignDatum(side.element, 4);
    if (oldBoolean) {
      for (int32 i = 0; i < count; ++i) first[i] = (b[i / 8] & (0x80 >> (i % 8))) ? 1 : 0;
      return kErrNone;
    }
    if (count) std::memcpy(first, b, size_t(count) * size_t(size));
    SwapItems(first, count, size);
    ClampEnums(side.element, first, count);
    return kErrNone;
  }
  const int32 flatFlags = (flags & 1) ? kFlatOld450 : 0;
  if (!side.array) {
    if (have == 0) return ResetToDefaultData(side.element, dst);
    UnflattenDataCore(b, 0, side.element, dst, have, flatFlags);
    return kErrNone;
  }
  // The count assumes that each element takes the least flat size; with 4, 10 bytes give 2. Larger
  // elements use up the bytes sooner, and the loop below then stops with kErrArg.
  const int32 least = FlatSizeFlags(side.element, nullptr, flatFlags);
  const int32 count = least > 0 ? have / least : 0;
  UHandle h = LoadHandle(dst);
  MgErr err = VectorSetCount(side.element, &h, count);
  StoreHandle(dst, h);
  if (err || !h) return err;
  const int32 step = DataSize(side.element);
  uInt8 *first = *h + AlignDatum(side.element, 4);
  int32 at = 0;
  for (int32 i = 0; i < count; ++i) {
    const int32 used = UnflattenDataCore(b, at, side.element, first + int64(step) * i, have - at, flatFlags);
    if (used > have - at) return kErrArg;  // ran out inside this element
    at += used;
  }
  return kErrNone;
}

}  // namespace

MgErr TypeCastCore(const TypeDesc *sourceTd, const TypeDesc *destinationTd, const void *source, void *destination,
                   int32 flags) {
  if (!sourceTd || !destinationTd || !destination) return kErrArg;
  uInt8 *dst = static_cast<uInt8 *>(destination);
  if (!source) {
    const int32 size = DataSize(destinationTd);
    // Must come before the memset, which would wipe the handles that DeflateData needs to find.
    DeflateData(destinationTd, dst, dst + size);
    std::memset(dst, 0, size_t(size));
    return kErrNone;
  }
  const Side from = SideOf(sourceTd), to = SideOf(destinationTd);
  LStrHandle bytes = nullptr;
  bool borrowed = false;
  MgErr err = SourceBytes(from, static_cast<const uInt8 *>(source), flags, &bytes, &borrowed);
  if (!err) err = DestinationFromBytes(to, dst, bytes, flags);
  const bool intoString = !to.array && IsCastString(TDCode(to.element));
  // Temporary bytes are disposed on success and on failure alike. They are kept if they are the
  // source's own handle or have become the destination string.
  if (!borrowed && bytes && !(intoString && bytes == LoadField<LStrHandle>(dst)))
    DSDisposeHandle(reinterpret_cast<UHandle>(bytes));
  return err;
}

MgErr TypeCast(UHandle sourceTdHandle, int32 sourceOffset, UHandle destinationTdHandle, int32 destinationOffset,
               const void *source, void *destination, int32 flags) {
  // The handles are checked at both levels because the offsets are added to the dereferenced
  // pointers.
  if (!sourceTdHandle || !*sourceTdHandle || !destinationTdHandle || !*destinationTdHandle) return kErrArg;
  return TypeCastCore(*sourceTdHandle + sourceOffset, *destinationTdHandle + destinationOffset, source, destination,
                      (flags & 0x400000) ? 1 : 0);
}
