// The language's array and string functions as compiled code calls them:
// reshape, initialize, insert, delete, transpose, rotate, reverse, replace
// and search-and-replace, plus the waveform array functions. They keep the
// array invariants: elements that hold handles are deep-copied, defaulted
// or freed as they enter or leave an array; flat elements move as bytes.
// Allocation failures give 2 and leave the arrays valid; argument errors
// give 1.
#pragma once

#include "zr/strings.h"
#include "zr/type_desc.h"

// A sub-array reference (code 0x4F value): the first element, then per
// dimension {count, stride in bytes}.
struct SubArrayRef {
  uInt8 *first;
  struct {
    int32 count;
    int32 stride;
  } dim[1];  // as many as the reference has dimensions
};

// Reshape: the destination gets the new sizes (destDims of them; a
// negative size counts as 0) and the source's elements in row-major order,
// the rest defaulted and extra ones freed. Source and destination may be
// the same handle. The element descriptor is at elementOffset of *tdBase.
ZR_EXPORT [[nodiscard]] MgErr ReshapeArray(TypeDesc **tdBase, int32 elementOffset, UHandle *source,
                                           UHandle *destination, int32 sourceDims, int32 destDims,
                                           const int32 *newSizes);
// The same, reading the source through the strides of a sub-array
// reference (never the destination's own data).
ZR_EXPORT [[nodiscard]] MgErr ReshapeSubArray(TypeDesc **tdBase, int32 elementOffset, const SubArrayRef *source,
                                              UHandle *destination, int32 sourceDims, int32 destDims,
                                              const int32 *newSizes);
// An array of the sizes whose every element is a copy of value; a
// sub-string element makes an array of strings. All sizes 0: null.
ZR_EXPORT [[nodiscard]] MgErr InitArray(TypeDesc **tdBase, int32 elementOffset, const void *value, UHandle *destination,
                                        int32 dims, const int32 *sizes);

// Opens count zeroed entries at position along dimension dimIndex (whole
// slices of the later dimensions); the caller fills them.
ZR_EXPORT [[nodiscard]] MgErr InsertIntoArray(UHandle *array, int32 dims, int32 elementSize, int32 headerSize,
                                              int32 dimIndex, int32 position, int32 count);
// Removes length entries at offset along dimension dimIndex. rest receives
// the remaining array (it may be the source itself; otherwise the source
// stays as it is); deleted, when given, the removed entries, which are
// freed otherwise. Nothing is removed for offset < 0, length < 1 or an
// offset past the end; a range past the end is cut there.
ZR_EXPORT [[nodiscard]] MgErr ADelete(const TypeDesc *arrayTd, UHandle *source, UHandle *rest, UHandle *deleted,
                                      int32 dimIndex, int32 offset, int32 length);
// Compiled code calls ADelete with one argument, the address of a block of
// 32-bit words at these byte offsets: the array descriptor, the address of
// the source handle, of the handle for the rest and of the handle for the
// deleted part (0: the deleted entries are freed), the dimension index, the
// offset and the length, then the element size and the header size the
// code was compiled for. Those two must be the descriptor's (the element's
// DataSize and its aligned header of 4 bytes per dimension), else 1.
enum ADeleteBlockOffset : int32 {
  kADeleteArrayTd = 0,
  kADeleteSource = 4,
  kADeleteRest = 8,
  kADeleteDeleted = 12,
  kADeleteDimIndex = 16,
  kADeleteOffset = 20,
  kADeleteLength = 24,
  kADeleteElementSize = 28,
  kADeleteHeaderSize = 32,
  kADeleteBlockSize = 36,
};
[[nodiscard]] MgErr ADeleteFromBlock(const void *block);

// Swaps the two dimensions of a two-dimensional array in place.
ZR_EXPORT [[nodiscard]] MgErr TransposeArray(UHandle *array, int32 elementSize);
// Rotates count elements by shift places towards the end (a negative
// shift towards the start).
ZR_EXPORT [[nodiscard]] MgErr RotateArray(int32 shift, int32 count, void *base, int32 elementSize);
// The same over the strided elements of a one-dimensional reference.
ZR_EXPORT [[nodiscard]] MgErr RotateSubArray(int32 shift, const SubArrayRef *array, int32 elementSize);
ZR_EXPORT [[nodiscard]] MgErr ReverseArray(int32 count, void *base, int32 elementSize);
// Swaps byteCount bytes of element *index (elements elementSize apart)
// with the buffer; an index outside the count becomes -1.
ZR_EXPORT [[nodiscard]] MgErr ExchangeArrayElement(void *base, int32 elementSize, int32 byteCount, int32 count,
                                                   int32 *index, void *buffer);

// Replaces removeLength bytes at offset by the replacement; the removed
// bytes go to *removed when it is given. An offset outside the string
// changes nothing and empties *removed.
ZR_EXPORT [[nodiscard]] MgErr ReplaceSubString(LStrHandle *string, const uInt8 *replacement, int32 replacementLength,
                                               int32 offset, int32 removeLength, LStrHandle *removed);
// Replaces the first (or every) occurrence of search at or after offset;
// an empty search inserts at offset. *outOffset (when given) is the
// position after the last replacement, -1 when nothing was replaced.
ZR_EXPORT [[nodiscard]] MgErr SearchReplaceString(LStrHandle *string, const uInt8 *search, int32 searchLength,
                                                  const uInt8 *replacement, int32 replacementLength, int32 offset,
                                                  Bool32 replaceAll, int32 *outOffset);

// *count receives the number of handles the value owns (each string, path,
// raw handle, DAQ channel and variant, every array handle and what its
// elements own); the result is 1 when an element inside an array or
// cluster holds handles.
int32 CountHandles(const TypeDesc *td, const void *data, int32 *count);

// Arrays of DBL waveforms: append the source's waveforms after the
// destination's (or, with replace or a null destination, make the
// destination a copy of the source); index makes the destination a
// one-element array holding a copy of element index, or empty.
ZR_EXPORT [[nodiscard]] MgErr WaveformArrayAppend(UHandle *destination, UHandle source, Bool32 replace);
ZR_EXPORT [[nodiscard]] MgErr WaveformArrayIndex(UHandle source, UHandle *destination, int32 index);
