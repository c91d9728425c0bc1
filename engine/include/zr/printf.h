// The engine's formatted output: one formatting engine, SPrintfv, and the
// wrappers that send its output to buffers, handles and files.
#pragma once

#include <cstdarg>

#include "zr/files.h"
#include "zr/strings.h"
#include "zr/types.h"

// Formats the format (formatLength bytes, not NUL-ended) with the
// arguments into out (at most size bytes, no terminator); with out NULL it
// only counts. Returns the bytes written or counted.
int32 SPrintfv(char *out, int32 size, const char *format, int32 formatLength, va_list args);

// Wrappers. SPrintf: a NUL after the text (buffer NULL: only counts).
// SNPrintf: at most size bytes and a NUL (on the last byte when the text
// fills the buffer). PPrintf: a Pascal string of at most 255 bytes. The
// ...p forms take the format as a Pascal string. Each returns the length.
ZR_EXPORT int32 SPrintf(char *buffer, const char *format, ...);
ZR_EXPORT int32 SPrintfp(char *buffer, ConstPStr format, ...);
ZR_EXPORT int32 SNPrintf(char *buffer, int32 size, const char *format, ...);
ZR_EXPORT int32 PPrintf(PStr buffer, const char *format, ...);
ZR_EXPORT int32 PPrintfp(PStr buffer, ConstPStr format, ...);
int32 PPrintfv(PStr buffer, const char *format, int32 formatLength, va_list args);
// Into an AZ handle (made when NULL; NULL when it cannot be), a DS long
// string, after the text of an AZ long string, or into an open file
// (FPrintf: the count or -1; FPrintfErr: 0 or the error).
ZR_EXPORT UHandle HPrintf(UHandle h, const char *format, ...);
ZR_EXPORT [[nodiscard]] MgErr LStrPrintf(LStrHandle h, const char *format, ...);
ZR_EXPORT [[nodiscard]] MgErr AZLStrCatPrintf(LStrHandle h, const char *format, ...);
ZR_EXPORT int32 FPrintf(File file, const char *format, ...);
ZR_EXPORT [[nodiscard]] MgErr FPrintfErr(File file, const char *format, ...);

// The text %z writes for a path of 253 bytes or more; the application sets
// it at start-up.
extern uInt8 gPathTooLongText[256];
