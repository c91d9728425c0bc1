// The pieces of the conversion walk, shared between its files.
#pragma once

#include "zr/type_desc.h"

// One value of descriptor s at src into descriptor d at dst.
[[nodiscard]] MgErr ConvertValue(const TypeDesc *s, const TypeDesc *d, const uInt8 *src, uInt8 *dst, int32 flags);
// Array (0x40) into an array or sub-array of the same dimension count.
[[nodiscard]] MgErr ConvertArray(const TypeDesc *s, const TypeDesc *d, const uInt8 *src, uInt8 *dst, int32 flags);
// Sub-array (0x4F) into a sub-array or an array.
[[nodiscard]] MgErr ConvertSubArray(const TypeDesc *s, const TypeDesc *d, const uInt8 *src, uInt8 *dst, int32 flags);
// Cluster into a one-dimensional variable array, one element each.
[[nodiscard]] MgErr ConvertClusterToArray(const TypeDesc *s, const TypeDesc *d, const uInt8 *src, uInt8 *dst,
                                          int32 flags);
