// Typed reads of arrays from a byte-stream file at its position, for the
// read primitive.
#pragma once

#include "zr/files.h"
#include "zr/type_desc.h"

// Makes dims sizes (outermost first) hold `have` elements when fewer than
// their product were read: the inner sizes are kept from the innermost
// outward until their product times the next size reaches have; that size
// becomes have divided by the product, rounded up, and every outer size 1.
void RectangularizeSizes(int32 dims, int32 *sizes, int32 have);

// An array read holds its elements in one array, and no array holds
// arrays: 1 (with a warning) when the element type is an array.
[[nodiscard]] MgErr CheckArrayReadElement(const TypeDesc *element);

// Reads an array of arrayType into *array (an array handle, made when
// null) from the file's position: counts holds one size per dimension (a
// one-dimensional -1 reads to the end of the file). Fixed-size elements
// are read as one block, others one at a time. When the file ends first
// the array is rectangularised and the answer is 4. flags are flatten
// flags (zr/flatten.h).
[[nodiscard]] MgErr ReadArrayFromFile(File file, const TypeDesc *arrayType, const int32 *counts, int32 flags,
                                      UHandle *array);
