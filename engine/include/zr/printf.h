// The engine's formatted output: one formatting engine, SPrintfv, and the
// wrappers that send its output to buffers, handles and files.
#pragma once

#include <cstdarg>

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
