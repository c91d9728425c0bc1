// Deep copies of values into a destination of the same type. Flat parts
// are copied as blocks; strings, paths, arrays and variants get handles of
// their own, reusing those the destination already holds. With the old
// Boolean flag the destination's Booleans are 16-bit words and Boolean
// arrays are packed one bit per element.
#include <algorithm>
#include <cstring>
#include <vector>

#include "data/descriptors/td_internal.h"
#include "data/layout/layout.h"
#include "zr/data_copy.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/typed_data.h"
#include "zr/variant.h"

namespace {
// A copy of the descriptor whose Booleans are 16-bit words.
struct OldBooleanTD {
  explicit OldBooleanTD(const TypeDesc *td) : copy(TDDuplicatePtr(td)) {
    // The duplicate can fail and leave copy null, so users of this struct test copy before relying
    // on it.
    if (copy) TDSetBooleanCode(copy, TypeCode::boolU16Code);
  }
  ~OldBooleanTD() {
    if (copy) DSDisposePtr(copy);
  }
  TypeDesc *copy;
};

int32 ElementsInHandle(UHandle h, int32 header, int32 size) {
  return h ? ElementsHeld(DSGetHandleSize(h), header, size) : 0;
}

// The element code picks the direction: Boolean elements are packed from bytes into 16-bit words,
// boolU16Code elements are unpacked from words into bytes. The dimension sizes at the front are
// the same in both forms.
MgErr CopyBooleanArray(const TypeDesc *td, UHandle src, UHandle *dst) {
  const int32 dims = TDGetU16(td, 4);
  const uInt8 code = TDCode(TDPSkipNames(TDPArrayElement(td)));
  if (code != TypeCode::Boolean && code != TypeCode::boolU16Code) {
    DWarn("wrong type for boolean convert");
    return kErrArg;
  }
  if (!src) return ResizeDSHandle(dst, 0);
  const int32 *sizes = reinterpret_cast<const int32 *>(*src);
  const int32 count = ArrayNumElts(dims, sizes);
  if (count < 0) return kErrMemFull;
  const int32 header = 4 * dims;
  const int32 rowLength = dims ? sizes[dims - 1] : 1;
  if (code == TypeCode::Boolean) {
    const int32 words = PackedBoolWordCount(dims, sizes);
    // The limit keeps the byte count within int32: 2 * 0x1FFFFFFF is 0x3FFFFFFE, which leaves
    // ample room for the header.
    if (words < 0 || words > 0x1FFFFFFF) return kErrMemFull;
    if (MgErr err = ResizeDSHandleClr(dst, header + 2 * words)) return err;
    std::memmove(**dst, *src, size_t(header));
    uInt8 *out = **dst + header;
    // The loop below only sets bits, so words left in a reused handle must be zeroed first.
    std::memset(out, 0, size_t(2) * size_t(words));
    int32 word = -1, bit = 16;
    for (int32 i = 0; i < count; ++i) {
      // Each row starts a new word, and a row longer than 16 continues in the next one. With sizes
      // {2, 3}, elements 0 to 2 go to word 0 and elements 3 to 5 to word 1. Starting from word -1
      // and bit 16 makes the first element open word 0.
      if (bit == 16 || (rowLength && i % rowLength == 0)) ++word, bit = 0;
      if ((*src)[header + i]) {
        // Bits fill from the top: the first element of a word is 0x8000, the second 0x4000.
        const uInt16 mask = uInt16(0x8000u >> bit);
        uInt16 w = LoadField<uInt16>(out + 2 * word);
        StoreField<uInt16>(out + 2 * word, uInt16(w | mask));
      }
      ++bit;
    }
    return kErrNone;
  }
  // Packed words back to one byte per element.
  if (MgErr err = ResizeDSHandleClr(dst, header + count)) return err;
  if (!*dst) return kErrNone;
  std::memmove(**dst, *src, size_t(header));
  const int32 words = PackedBoolWordCount(dims, sizes);
  // The dimension sizes alone do not prove that the packed words are there, so the handle's real
  // size is checked before the loop reads them.
  if (DSGetHandleSize(src) < header + 2 * words) return kErrArg;
  int32 word = -1, bit = 16;
  for (int32 i = 0; i < count; ++i) {
    // This steps through words and rows exactly as the packing loop does; the two must stay in
    // step.
    if (bit == 16 || (rowLength && i % rowLength == 0)) ++word, bit = 0;
    const uInt16 w = LoadField<uInt16>(*src + header + 2 * word);
    (**dst)[header + i] = (w & (0x8000u >> bit)) ? 1 : 0;
    ++bit;
  }
  return kErrNone;
}

// Copies a value into a destination of the same type, reusing the handles
// the destination holds. With kCopyOldBoolean in flags the destination's
// Booleans are 16-bit words and its Boolean arrays packed bits.
struct CopyWalk : DatumWalk<CopyWalk, MgErr> {
  explicit CopyWalk(int32 flags) : flags(flags) {}

  int32 flags;  // kCopy... flags

  // The one entry, arguments by value, so that the recursion runs through
  // one instantiation of VisitDatum.
  MgErr Visit(const TypeDesc *td, const uInt8 *src, uInt8 *dst) { return VisitDatum(*this, td, src, dst); }

  MgErr Empty(const TypeDesc *, const uInt8 *, uInt8 *) { return kErrNone; }
  MgErr Number(const TypeDesc *td, const uInt8 *src, uInt8 *dst) {
    std::memmove(dst, src, size_t(NumericSize(TDCode(td))));
    return kErrNone;
  }
  MgErr Boolean16(const TypeDesc *, const uInt8 *src, uInt8 *dst) {
    // Only the top bit of the word decides: 0x8000 gives 1 and 0x7FFF gives 0.
    dst[0] = uInt8(LoadField<uInt16>(src) >> 15);
    return kErrNone;
  }
  MgErr Boolean(const TypeDesc *, const uInt8 *src, uInt8 *dst) {
    // The old form turns a nonzero byte into 0x8000, while the plain copy keeps the byte's exact
    // value.
    if (flags & kCopyOldBoolean)
      StoreField<uInt16>(dst, src[0] ? 0x8000 : 0);
    else
      dst[0] = src[0];
    return kErrNone;
  }
  MgErr String(const TypeDesc *td, const uInt8 *src, uInt8 *dst) {
    const int32 bound = TDGetI32(td, 4);
    LStrHandle s = LoadField<LStrHandle>(src), d = LoadField<LStrHandle>(dst);
    const MgErr err = BoundIsVariable(bound) ? CopyLStrHandle(s, &d)
                                             : CopyBoundedLStrHandle(s, &d, bound);
    // The handle is stored back before the error is returned, because the copy call may have
    // changed d even when it failed. The other handle copies here follow the same order.
    StoreField(dst, d);
    return err;
  }
  MgErr AZHandle(const TypeDesc *, const uInt8 *src, uInt8 *dst) {
    UHandle d = LoadHandle(dst);
    const MgErr err = CopyAZHandle(LoadHandle(src), &d);
    StoreHandle(dst, d);
    return err;
  }
  MgErr Path(const TypeDesc *, const uInt8 *src, uInt8 *dst) {
    ::Path d = LoadHandle(dst);
    const MgErr err = CopyPathHandle(LoadHandle(src), &d);
    StoreHandle(dst, d);
    return err;
  }
  MgErr Array(const TypeDesc *td, const uInt8 *src, uInt8 *dst) {
    UHandle d = LoadHandle(dst);
    const uInt8 elementCode = TDCode(TDPSkipNames(TDPArrayElement(td)));
    const bool booleans = elementCode == TypeCode::Boolean || elementCode == TypeCode::boolU16Code;
    // Boolean arrays need their own routine under the old flag because their bits are packed;
    // other element types go through ArrayHandle, which converts element by element.
    const MgErr err = (flags & kCopyOldBoolean) && booleans ? CopyBooleanArray(td, LoadHandle(src), &d)
                                                            : ArrayHandle(td, LoadHandle(src), &d);
    StoreHandle(dst, d);
    return err;
  }
  MgErr Cluster(const TypeDesc *td, const uInt8 *src, uInt8 *dst) {
    // With the flag set, even a cluster without Booleans takes the converting path, at the cost of
    // a duplicated descriptor.
    if (flags & kCopyOldBoolean) return ClusterToOldBooleans(td, src, dst);
    return Elements(td, src, dst);
  }
  // Optional types keep their layout whatever the flags.
  MgErr Optional(const TypeDesc *td, const uInt8 *src, uInt8 *dst) { return Elements(td, src, dst); }
  MgErr Union(const TypeDesc *td, const uInt8 *src, uInt8 *dst) {
    const int16 selector = LoadField<int16>(src);
    // A bad selector is refused before the destination is touched.
    if (selector < 0 || selector >= TDGetU16(td, 4)) return kErrArg;
    // The destination's bytes belong to another member. If it holds a string under selector 0 and
    // the source has selector 1, the string is released under the old selector first. The zero
    // fill then keeps the next Visit from taking leftover bytes for handles to reuse.
    if (LoadField<int16>(dst) != selector && TDHasHandlesForCopy(td)) {
      const int32 size = DataSize(td);
      DeflateData(td, dst, dst + size);
      std::memset(dst, 0, size_t(size));
    }
    return Visit(NthTDPtr(td, selector), src, dst);
  }
  MgErr Variant(const TypeDesc *, const uInt8 *src, uInt8 *dst) {
    ZrVariant *d = LoadField<ZrVariant *>(dst);
    const MgErr err = ZrVariantCopy(LoadField<const ZrVariant *>(src), &d);
    StoreField(dst, d);
    return err;
  }
  MgErr Measure(const TypeDesc *td, const uInt8 *src, uInt8 *dst) {
    return CopyConvertMeasureData(src, dst, td, td, flags);
  }
  MgErr Refnum(const TypeDesc *, const uInt8 *src, uInt8 *dst) {
    // Generic-class objects are not built yet; every kind copies its cookie.
    std::memmove(dst, src, 4);
    return kErrNone;
  }
  MgErr ExtObject(const TypeDesc *td, const uInt8 *, uInt8 *) {
    if (TDGetU16(td, 4) == 1) return kErrNotSupported;  // automation objects are not built
    DWarn("copydata2 extdatakind=0x%lx", long(TDGetU16(td, 4)));
    return kErrArg;
  }
  MgErr Function(const TypeDesc *, const uInt8 *, uInt8 *) {
    DWarn("copydata2?");
    return kErrArg;
  }
  // Substrings, subarrays, fixed and opaque blocks, in-place wrappers.
  MgErr Flat(const TypeDesc *td, const uInt8 *src, uInt8 *dst) {
    std::memmove(dst, src, size_t(DataSize(td)));
    return kErrNone;
  }
  // Pointers, the reserved codes and what is no type code.
  MgErr BadType(const TypeDesc *td, const uInt8 *, uInt8 *) {
    DWarn("copydata2 bad type=0x%lx", long(TDCode(td)));
    return kErrArg;
  }
  MgErr Pointer(const TypeDesc *td, const uInt8 *src, uInt8 *dst) { return BadType(td, src, dst); }
  MgErr Reserved(const TypeDesc *td, const uInt8 *src, uInt8 *dst) { return BadType(td, src, dst); }
  MgErr Unknown(const TypeDesc *td, const uInt8 *src, uInt8 *dst) { return BadType(td, src, dst); }

  // The array handle src into *dst, which is resized or made as needed.
  MgErr ArrayHandle(const TypeDesc *td, UHandle src, UHandle *dst);
  // An array without a variable dimension: both handles must hold exactly
  // its capacity.
  MgErr FixedArrayHandle(const TypeDesc *td, const ArrayShape &shape, UHandle src, UHandle *dst);
  MgErr Elements(const TypeDesc *td, const uInt8 *src, uInt8 *dst);
  MgErr ClusterToOldBooleans(const TypeDesc *td, const uInt8 *src, uInt8 *dst);
};

MgErr CopyWalk::FixedArrayHandle(const TypeDesc *td, const ArrayShape &shape, UHandle src, UHandle *dst) {
  const TypeDesc *element = TDPArrayElement(td);
  const int32 size = DataSize(element);
  if (size == 0) return kErrNone;
  const int32 header = AlignDatum(element, 4 * shape.dims);
  // A null handle counts as 0 elements, so it passes only when the capacity is 0. Nothing is
  // resized here: a handle of another size is refused with kErrMemFull.
  if (shape.overflow || ElementsInHandle(src, header, size) != shape.capacity ||
      ElementsInHandle(*dst, header, size) != shape.capacity)
    return kErrMemFull;
  if (!*dst) return kErrNone;
  if (!src) {
    // A null source gets this far only with capacity 0, so clearing the dimension sizes is all
    // there is to do.
    std::memset(**dst, 0, size_t(4 * shape.dims));
    return kErrNone;
  }
  if (!TDHasHandlesForCopy(element)) {
    // The header and the elements lie in one block, so a single move carries both.
    std::memmove(**dst, *src, size_t(header) + size_t(size) * size_t(shape.capacity));
    return kErrNone;
  }
  std::memmove(**dst, *src, size_t(header));
  for (int32 i = 0; i < int32(shape.capacity); ++i)
    if (MgErr err = Visit(element, *src + header + i * size, **dst + header + i * size)) return err;
  return kErrNone;
}

MgErr CopyWalk::ArrayHandle(const TypeDesc *td, UHandle src, UHandle *dst) {
  td = TDPSkipNames(td);
  const ArrayShape shape = ShapeOf(td);
  const TypeDesc *element = TDPArrayElement(td);
  if (!shape.anyVariable) return FixedArrayHandle(td, shape, src, dst);
  const int32 dims = shape.dims;
  const int32 size = DataSize(element);
  const int32 header = AlignDatum(element, 4 * dims);
  const int32 count = HandleCount(src, dims);
  if (count < 0) return kErrMemFull;
  // Elements without handles, with no Boolean conversion asked for, can be moved as one block; the
  // rest of this method deals with the other cases.
  if (!(flags & kCopyOldBoolean) && !TDHasHandlesForCopy(element)) {
    if (!src) return ResizeDSHandle(dst, 0);
    // Source and destination can be the same handle, which already holds the result.
    if (src == *dst) return kErrNone;
    const int32 bytes = header + count * size;
    if (!*dst) return DSCopyHandle(dst, src);
    // The destination is resized only when its element count differs or it is too small. For three
    // 4-byte elements after a 4-byte header, bytes is 16, and a handle with the same count and 20
    // bytes is left as it is.
    if (HandleCount(*dst, dims) != count || DSGetHandleSize(*dst) < bytes)
      if (MgErr err = DSSetHandleSize(*dst, bytes)) return err;
    std::memmove(**dst, *src, size_t(bytes));
    return kErrNone;
  }
  // An empty array normally leaves a null destination null. With two or more dimensions the sizes
  // can still carry information: {0, 5} has no elements but a nonzero size, so a handle is made to
  // keep it.
  if (count == 0 && !*dst) {
    bool keep = false;
    for (int32 i = 0; src && dims >= 2 && i < dims; ++i) keep |= LoadField<int32>(*src + 4 * i) != 0;
    if (!keep) return kErrNone;
  }
  OldBooleanTD converted(element);
  const TypeDesc *dstElement = element;
  // The duplicate is made in either case, but a failed one matters only when the flag is set.
  if (flags & kCopyOldBoolean) {
    if (!converted.copy) return kErrMemFull;
    dstElement = converted.copy;
  }
  // The destination is sized by its own element type, since 16-bit Booleans can make its elements
  // larger than the source's. Visit then reuses the handles found in those elements.
  if (MgErr err = ArraySetDimsFromHandle(dstElement, dims, dst, src)) return err;
  if (!*dst) return kErrNone;
  const int32 dstSize = DataSize(dstElement);
  const int32 dstHeader = AlignDatum(dstElement, 4 * dims);
  for (int32 i = 0; i < count; ++i)
    if (MgErr err = Visit(element, *src + header + i * size, **dst + dstHeader + i * dstSize)) return err;
  return kErrNone;
}

// Element by element where handles are inside, else as one block.
MgErr CopyWalk::Elements(const TypeDesc *td, const uInt8 *src, uInt8 *dst) {
  if (!TDHasHandlesForCopy(td)) {
    std::memmove(dst, src, size_t(DataSize(td)));
    return kErrNone;
  }
  MgErr err = kErrNone;
  // Returning true stops the walk, so the first error ends the copy and is carried out through
  // err. Source and destination share one layout here, hence the single offset.
  ForEachElement(td, [&](const TypeDesc *e, int32 offset) {
    err = Visit(e, src + offset, dst + offset);
    return err != kErrNone;
  });
  return err;
}

// Element by element between the source layout and the destination's,
// whose Booleans are 16-bit words.
MgErr CopyWalk::ClusterToOldBooleans(const TypeDesc *td, const uInt8 *src, uInt8 *dst) {
  OldBooleanTD converted(td);
  if (!converted.copy) return kErrMemFull;
  const TypeDesc *other = TDPSkipNames(converted.copy);
  std::vector<int32> offsets;
  // The offsets are collected first because the two layouts differ: two Booleans lie at 0 and 1 in
  // the source but at 0 and 2 in the destination.
  ForEachElement(other, [&](const TypeDesc *, int32 offset) {
    offsets.push_back(offset);
    return false;
  });
  MgErr err = kErrNone;
  size_t i = 0;
  ForEachElement(td, [&](const TypeDesc *e, int32 offset) {
    // The source's element type is passed on, and the flag makes Visit write the old form. Element
    // i is matched to offsets[i] purely by position, so both descriptors must list the same
    // elements in the same order.
    err = Visit(e, src + offset, dst + offsets[i++]);
    return err != kErrNone;
  });
  return err;
}

}  // namespace

// The destination must already be a valid value of its type or zeroed, because handles found there
// are reused. After an error it may be partly copied.
MgErr CopyDataFlags(const TypeDesc *td, const void *source, void *destination, int32 flags) {
  if (!td || !source || !destination) return kErrArg;
  return CopyWalk(flags).Visit(td, static_cast<const uInt8 *>(source), static_cast<uInt8 *>(destination));
}

MgErr CopyData(const TypeDesc *td, const void *source, void *destination) {
  return CopyDataFlags(td, source, destination, 0);
}

MgErr CopyDataAt(UHandle tdHandle, int32 tdOffset, const void *source, void *destination, int32 flags) {
  if (!tdHandle || !*tdHandle) return kErrArg;
  return CopyDataFlags(*tdHandle + tdOffset, source, destination, flags);
}

MgErr CopyDataI16Ptr(const int16 *td, const void *source, void *destination) {
  return CopyData(reinterpret_cast<const TypeDesc *>(td), source, destination);
}

// Unlike the source of CopyData, a null source is accepted here and stands for an empty array;
// only the descriptor and the destination pointer are required.
MgErr CopyArrayHandle(const TypeDesc *arrayTd, UHandle source, UHandle *destination) {
  if (!arrayTd || !destination) return kErrArg;
  return CopyWalk(0).ArrayHandle(arrayTd, source, destination);
}

UPtr NewValueCopy(const TypeDesc *td, const void *value) {
  if (!td || !value) return nullptr;
  const int32 size = DataSize(td);
  // A type of size 0 still gets one byte, so it too asks for a real block. Clearing matters
  // because CopyData would otherwise take stray bytes for handles to reuse.
  UPtr copy = DSNewPClr(size_t(size > 0 ? size : 1));
  if (copy && CopyData(td, value, copy) != kErrNone) {
    // A failed copy may already have made some handles; the cleared block lets DisposeValueCopy
    // release just those. A successful result belongs to the caller, who releases it the same way.
    DisposeValueCopy(td, copy);
    return nullptr;
  }
  return copy;
}

void DisposeValueCopy(const TypeDesc *td, UPtr value) {
  if (!value) return;
  // The handles inside are released while the block that holds them still exists. With a null td
  // only the block itself is freed.
  if (td) (void)DeflateData(td, value, value + DataSize(td));
  (void)DSDisposePtr(value);
}
