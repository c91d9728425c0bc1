// The type cast: a value of one type reinterpreted as another through its
// big-endian flattened bytes. Strings pass through as they are, so casting
// to and from strings shows the stored byte order.
#pragma once

#include "zr/type_desc.h"

// Flags bit 0 of the core: the old Boolean layout (16-bit words, packed
// arrays). A null source empties the destination. 0; 1 when the bytes ran
// out inside the destination array's last element; 2 for a result too
// large or without memory; 53 where a registry it needs is not built.
[[nodiscard]] MgErr TypeCastCore(const TypeDesc *sourceTd, const TypeDesc *destinationTd, const void *source,
                                 void *destination, int32 flags);
// The descriptors at offsets inside descriptor handles; flags bit 22 asks
// for the old Boolean layout.
[[nodiscard]] MgErr TypeCast(UHandle sourceTdHandle, int32 sourceOffset, UHandle destinationTdHandle,
                             int32 destinationOffset, const void *source, void *destination, int32 flags);
