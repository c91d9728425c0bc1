// The engine's formatted output: one formatting engine, SPrintfv, and the
// wrappers that send its output to buffers, handles and files.
#pragma once

#include <cstdarg>

#include "zr/types.h"

// Formats the format (formatLength bytes, not NUL-ended) with the
// arguments into out (at most size bytes, no terminator); with out NULL it
// only counts. Returns the bytes written or counted.
int32 SPrintfv(char *out, int32 size, const char *format, int32 formatLength, va_list args);

