// Editing N-dimensional array values in place: inserting or deleting whole
// rows, columns or planes in every dimension at once, and copying a block
// out of an array.
#pragma once

#include "zr/type_desc.h"

// Inserts (positive deltas) or deletes (negative deltas) entries at the
// start index of each dimension; the first non-zero delta decides which,
// deltas of the other sign count as 0. Inserted elements are copies of
// defaultElement, or zeros (flat elements) or the type's default data.
// A null *array becomes an empty one first. 2 when memory runs out, the
// element count passes 30 bits or a fixed or bounded array's capacity.
ZR_EXPORT [[nodiscard]] MgErr AdjustArray(const TypeDesc *arrayTd, UHandle *array, const int32 *starts,
                                          const int32 *deltas, const void *defaultElement);

// Fills the destination, already sized, with the block of its own sizes
// that starts at starts in the source. 0 and nothing done when either
// handle is null; 1 when the block does not lie inside the source.
[[nodiscard]] MgErr ArrayBlockCopy(const TypeDesc *arrayTd, UHandle source, const int32 *starts, UHandle destination);
