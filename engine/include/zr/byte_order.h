// In-place byte-order swaps of values in memory (stored big-endian data
// brought into the machine's order and back). The values may sit at any
// address.
#pragma once

#include "zr/types.h"

ZR_EXPORT void SwapBW(void *word16);   // the two bytes of a 16-bit word
ZR_EXPORT void SwapWL(void *word32);   // the two 16-bit halves of a 32-bit word
ZR_EXPORT void RevBL(void *word32);    // the four bytes of a 32-bit word
ZR_EXPORT void RevBQ(void *word64);    // the eight bytes of a 64-bit word
