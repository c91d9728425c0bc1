// Copying values deeply and converting them between types.
//
// Both work in place on the destination and reuse the handles it holds.
// Bounded and fixed strings and arrays are preallocated by their owner to
// full capacity; the copies check that and never reallocate them. A copy
// that fails part-way leaves the destination consistent (every handle in
// it valid) but partly copied.
#pragma once

#include "zr/path.h"
#include "zr/strings.h"
#include "zr/type_desc.h"

// Copy flags.
enum : int32 {
  kCopyOldBoolean = 0x1,     // destination Booleans are 16-bit words (0x20)
  kCopySkipClusterArrays = 0x2,  // conversion: leave a cluster's arrays alone
};

ZR_EXPORT [[nodiscard]] MgErr CopyData(const TypeDesc *td, const void *source, void *destination);
[[nodiscard]] MgErr CopyDataFlags(const TypeDesc *td, const void *source, void *destination, int32 flags);
// The descriptor at byte offset tdOffset of a descriptor handle.
[[nodiscard]] MgErr CopyDataAt(UHandle tdHandle, int32 tdOffset, const void *source, void *destination, int32 flags);
ZR_EXPORT [[nodiscard]] MgErr CopyDataI16Ptr(const int16 *td, const void *source, void *destination);

// A deep copy of a value in a new zero-filled DS pointer (at least one
// byte); null when td or value is missing or the copy fails.
UPtr NewValueCopy(const TypeDesc *td, const void *value);
// Disposes such a copy, its inner handles first (when td is given);
// nothing for null.
void DisposeValueCopy(const TypeDesc *td, UPtr value);

// Long strings. CopyString always leaves a handle; CopyLStrHandle leaves a
// null destination null for an empty source.
ZR_EXPORT [[nodiscard]] MgErr CopyString(LStrHandle source, LStrHandle *destination);
[[nodiscard]] MgErr CopyLStrHandle(LStrHandle source, LStrHandle *destination);
// Into a string preallocated for the bound (its handle exactly n + 4
// bytes): min(n, count) bytes; a fixed string is cleared up to n.
[[nodiscard]] MgErr CopyBoundedString(const uInt8 *bytes, int32 count, LStrHandle *destination, int32 bound);
// The same from a string handle (null: no characters).
[[nodiscard]] MgErr CopyBoundedLStrHandle(LStrHandle source, LStrHandle *destination, int32 bound);
[[nodiscard]] MgErr CopyPathHandle(Path source, Path *destination);
[[nodiscard]] MgErr CopyAZHandle(UHandle source, UHandle *destination);
[[nodiscard]] MgErr CopyArrayHandle(const TypeDesc *arrayTd, UHandle source, UHandle *destination);

// A sub-string: {pointer to the characters, i32 length, i32 stride}.
struct ZRSubStringRef {
  const uInt8 *chars;
  int32 length;
  int32 stride;
};
static_assert(sizeof(ZRSubStringRef) == 12);
[[nodiscard]] MgErr LStrFromSubString(const ZRSubStringRef *sub, LStrHandle *destination);

[[nodiscard]] MgErr CopyDataConvert(const TypeDesc *sourceTd, const TypeDesc *destinationTd, const void *source,
                                    void *destination, int32 flags);

// Creates, resizes or (size 0) disposes the handle; the Clr form clears
// the new bytes.
[[nodiscard]] MgErr ResizeDSHandle(UHandle *handle, int32 size);
[[nodiscard]] MgErr ResizeDSHandleClr(UHandle *handle, int32 size);

// Copies a measurement value (code 0x54) into one of the same or another
// flavour; dynamic data, waveforms with either form of t0 and digital data
// convert by their own rules.
[[nodiscard]] MgErr CopyConvertMeasureData(const void *source, void *destination, const TypeDesc *sourceTd,
                                           const TypeDesc *destinationTd, int32 flags);
