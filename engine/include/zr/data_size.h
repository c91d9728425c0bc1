// Sizes, alignment and layout questions answered from a type descriptor:
// how many bytes a value occupies in place, how many bits in the
// bit-packed flatten, where the next element starts, how many elements an
// array holds and whether a value holds handles.
#pragma once

#include "zr/type_desc.h"

ZR_EXPORT int32 DataSize(const TypeDesc *td);
int32 TDBitSize(const TypeDesc *td);
ZR_EXPORT int32 AlignDatum(const TypeDesc *td, int32 offset);
int32 TDAlignOffset(const TypeDesc *td, int32 offset);

// Element counts: 1 for no dimensions, 0 when a size is 0, -1 when a size
// is negative or the product would pass 30 bits.
ZR_EXPORT int32 ArrayNumElts(int32 dims, const int32 *sizes);
// The same over the {i32 count, i32 stride} pairs of a sub-array reference.
ZR_EXPORT int32 SubArrayNumElts(int32 dims, const int32 *pairs);
// 16-bit words of a Boolean array packed one bit per element, each row
// padded to 16 bits; -1 on overflow or a negative size.
int32 PackedBoolWordCount(int32 dims, const int32 *sizes);
// Significant bits of the absolute value.
int32 BitLength(int32 value);
// Element count from an array descriptor's dimension words (see the .cpp).
int32 TDArrayFixedCount(const TypeDesc *td);
int32 TDArrayAllFixedCount(const TypeDesc *td);

// 0 flat, 1 holds handles inside, 2 is itself a handle or pointer. Mode 1
// is the copy variant.
int32 TDHasHandles(const TypeDesc *td, int32 mode);
inline int32 TDHasHandlesForCopy(const TypeDesc *td) { return TDHasHandles(td, 1); }
int32 DefinedType(const TypeDesc *td);
int32 TDIsFixedSize(const TypeDesc *td);
int32 TDHasConstrainedParts(const TypeDesc *td);
// The bytes the fixed and bounded handles of a default value take (see
// InflateDefData), at most 2^40.
int64 TDPreallocatedSize(const TypeDesc *td);
int32 TDHasBoolean(const TypeDesc *td);
int32 TDClearSizeConstraints(TypeDesc *td, bool clear);
