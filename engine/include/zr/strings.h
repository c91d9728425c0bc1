// Pascal strings, long strings and string lists.
#pragma once

#include "zr/types.h"

// A concatenated Pascal-string list is {i32 count, Pascal strings back to
// back}, the count in machine order.

// The string at the index, clamped into [0, count - 1]; NULL when the list
// holds no string. list points to the list's data.
ZR_EXPORT ConstPStr CPStrIndex(ConstPStr list, int32 index);
