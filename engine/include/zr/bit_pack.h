// Bit-packed flatten: a typed value as a dense string of bits with no
// padding, counts or handles, and back. Every scalar takes exactly its bit
// width (a Boolean one bit), arrays contribute only their elements and
// strings nothing.
//
// Packed value (a DS handle): an i32 word count n, then n 32-bit words in
// machine order. Bit k of the string is bit 31 - k mod 32 of word k / 32.
// A string of one word is stored right-aligned, its last bit in bit 0.
//
// Type handle (a DS handle): an i32 count of 16-bit words, then the
// descriptor with each 16-bit field as one word in machine order and each
// 32-bit field as two words, high half first. The caller's handles are
// never changed except the packed handle an entry point writes.
//
// Results: 0, 1 for a bad argument (also any flag word other than 0 and a
// malformed type or packed handle), 2 without memory.
#pragma once

#include "zr/type_desc.h"

struct ZrVariant;

ZR_EXPORT [[nodiscard]] MgErr BitwiseFlatten(int32 flag, UHandle typeHandle, ZrVariant *const *variant,
                                             UHandle *packed);
ZR_EXPORT [[nodiscard]] MgErr BitwiseFlattenRT(int32 flag, UHandle typeHandle, const void *data, UHandle *packed);
ZR_EXPORT [[nodiscard]] MgErr BitwiseUnflatten(int32 flag, UHandle *packed, UHandle typeHandle, ZrVariant **variant);
ZR_EXPORT [[nodiscard]] MgErr BitwiseUnflattenRT(int32 flag, UHandle *packed, UHandle typeHandle, void *data);
ZR_EXPORT [[nodiscard]] MgErr TypeRequiresBitwiseFlatten(int32 flag, UHandle typeHandle, int32 *required, int32 *words);
