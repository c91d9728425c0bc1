// Keeping coordinates in range: 16-bit screen coordinates clamp, 32-bit
// layout coordinates wrap (never overflow into undefined behaviour).
#pragma once

#include "zr/strings.h"
#include "zr/types.h"

inline int16 Clamp16(int32 value) { return int16(Pin(value, -32768, 32767)); }
inline int16 Clamp16(int64 value) { return value < -32768 ? -32768 : value > 32767 ? 32767 : int16(value); }
inline int32 Wrap32(int64 value) { return int32(uInt32(uInt64(value))); }
