// Managing the storage of typed values: creating, growing and shrinking
// array and string handles, and the walks that fill a value with its
// type's default data, test it, empty it, shrink it and reset it.
//
// An array handle is {i32 size per dimension, padding to the element's
// alignment (none on i386), elements in row-major order}; a string handle
// is {i32 count, bytes}. A null handle is an empty array or string.
#pragma once

#include "zr/type_desc.h"

// Largest byte size of the elements of one array or string handle.
constexpr int32 kMaxArrayBytes = 0x40000000;

// Resizing by element descriptor: elements that hold handles are defaulted
// when they come and freed when they go. Count -1 means zero elements but
// keep (or create) the handle. The dimension sizes are not written.
[[nodiscard]] MgErr SetArraySizeFromTDPtr(const TypeDesc *element, int32 dims, UHandle *array, int32 count);
// The element descriptor is at byte offset elementOffset of the descriptor
// block that *tdBase points to.
ZR_EXPORT [[nodiscard]] MgErr SetArraySize(TypeDesc **tdBase, int32 elementOffset, int32 dims, UHandle *array,
                                           int32 count);
// As SetArraySize, then every new element gets its type's default data; a
// failure undoes the growth.
ZR_EXPORT [[nodiscard]] MgErr SetArraySzAndInflateNewElt(TypeDesc **tdBase, int32 elementOffset, int32 dims,
                                                         UHandle *array, int32 count);
// Resizes to the product of the dims sizes in dimSizes (none: 0) and copies
// them into the array's header.
[[nodiscard]] MgErr ArraySetDimsFromHandle(const TypeDesc *element, int32 dims, UHandle *array, UHandle dimSizes);
// Resizes an array of numbers of the given type code (enums and floats
// with unit count as the number of their size). Sizes are not written.
ZR_EXPORT [[nodiscard]] MgErr NumericArrayResize(int32 typeCode, int32 dims, UHandle *array, int32 count);
// One-dimensional resize to the count in the first i32 of countHandle
// (none: 0), stored as the array's size.
ZR_EXPORT [[nodiscard]] MgErr VectorResize(const TypeDesc *element, UHandle *array, UHandle countHandle);
[[nodiscard]] MgErr VectorSetCount(const TypeDesc *element, UHandle *array, int32 count);

// Resizing flat data by element size, with capacity rounding so that
// growth by one element does not reallocate every time.
int32 RoundUpArrayEltNum(int32 count, int32 elementSize);
ZR_EXPORT [[nodiscard]] MgErr FlatArrayResize(int32 elementSize, int32 headerBytes, int32 dims, UHandle *array,
                                              UHandle dimSizes);
ZR_EXPORT [[nodiscard]] MgErr FlatArrayResize2(int32 elementSize, int32 headerBytes, int32 dims, UHandle *array,
                                               UHandle dimSizes1, UHandle dimSizes2);
ZR_EXPORT [[nodiscard]] MgErr FlatVectorResize(int32 elementSize, int32 headerBytes, UHandle *array,
                                               UHandle countHandle);
ZR_EXPORT [[nodiscard]] MgErr FlatVectorResize2(int32 elementSize, int32 headerBytes, UHandle *array,
                                                UHandle countHandle1, UHandle countHandle2);
[[nodiscard]] MgErr FlatVectorResize1x4(UHandle *string, int32 count);
// Flat resize that writes no count; count -1 keeps or creates the handle.
ZR_EXPORT [[nodiscard]] MgErr FlatHandleResize(int32 elementSize, int32 headerBytes, UHandle *array, int32 count);
// Resizes the array or string handle that is element n of a cluster value.
ZR_EXPORT [[nodiscard]] MgErr CINSetArraySize(const TypeDesc *cluster, UHandle array, int32 elementNumber, int32 count);

// Default data. Inflate clears the value's DataSize bytes and fills in the
// default; the Missing forms keep what already exists and fill the rest.
[[nodiscard]] MgErr InflateDefData(const TypeDesc *td, void *data);
[[nodiscard]] MgErr InflateMissingDefData(const TypeDesc *td, void *data);
[[nodiscard]] MgErr InflateMissingDefDataAt(UHandle base, int32 offset, const TypeDesc *td);
int32 IsDefaultDefaultValue(const TypeDesc *td, const void *data);

// Deflate: DeflateData disposes every handle inside the value and stores
// null in its place; DeflateSubData empties the value but keeps its
// top-level storage. Both walk nothing at or beyond end and return the
// bytes released.
int32 DeflateData(const TypeDesc *td, void *data, const void *end);
int32 DeflateSubData(const TypeDesc *td, void *data, const void *end);
int32 DeflateSubData_Old(UHandle base, int32 offset, const TypeDesc *td, const void *end);
int32 DeflateDataAt(UHandle base, int32 offset, const TypeDesc *td);
// Deflates the elements of an array handle from index start to the end,
// or all counted elements.
int32 DeflateArrayEltsFrom(const TypeDesc *arrayTd, UHandle array, int32 start);
int32 DeflateArrayElts(const TypeDesc *arrayTd, UHandle array);
// Gives memory back: variable parts return to their empty form. With keep
// set, strings, paths, raw handles, variants and automation objects stay.
int32 ShrinkData(const TypeDesc *td, void *data, const void *end, bool keep);
// Sets the value to its default in place, reusing existing handles.
[[nodiscard]] MgErr ResetToDefaultData(const TypeDesc *td, void *data);
[[nodiscard]] MgErr ResetToDefaultArrayData(const TypeDesc *arrayTd, UHandle *array);
