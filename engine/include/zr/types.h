// Types shared by every part of the engine and by the code that calls it:
// result codes (zr/errors.h), memory handles and the export macro of the
// manager API.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zr/errors.h"

typedef int8_t int8;
typedef uint8_t uInt8;
typedef int16_t int16;
typedef uint16_t uInt16;
typedef int32_t int32;
typedef uint32_t uInt32;
typedef int64_t int64;
typedef uint64_t uInt64;

typedef uInt8 *UPtr;
typedef UPtr *UHandle;
typedef uInt8 *PStr;             // length byte, then at most 255 bytes
typedef const uInt8 *ConstPStr;
typedef int32 Bool32;

// Exported functions have C linkage and are the only symbols libzrcore.so
// shows (the rest of the engine is built with hidden visibility).
#define ZR_EXPORT extern "C" [[gnu::visibility("default")]]

// Four-character tags of records that cross threads, spelled in memory
// order: the four bytes of the tag read "Thrd", "Mutx", ...
constexpr uInt32 FourCharTag(const char (&text)[5]) {
  return uInt32(uInt8(text[0])) | uInt32(uInt8(text[1])) << 8 | uInt32(uInt8(text[2])) << 16 |
         uInt32(uInt8(text[3])) << 24;
}
