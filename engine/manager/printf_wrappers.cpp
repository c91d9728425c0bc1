// Formatted output into C buffers and Pascal strings.
#include <cstring>

#include "zr/printf.h"

namespace {
// Wraps SPrintfv for C buffers and for Pascal strings, whose first byte is their length. Without a
// size, the text is measured on a copy of args and then formatted, so the buffer must hold the
// count plus a NUL; a null buffer only yields the count.
int32 IntoCBuffer(char *buffer, const char *format, int32 length, va_list args) {
  if (!buffer) return SPrintfv(nullptr, 0, format, length, args);
  va_list counting;
  va_copy(counting, args);
  const int32 count = SPrintfv(nullptr, 0, format, length, counting);
  va_end(counting);
  const int32 n = SPrintfv(buffer, count, format, length, args);
  buffer[n] = '\0';
  return n;
}
}  // namespace

int32 SPrintf(char *buffer, const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int32 n = IntoCBuffer(buffer, format, format ? int32(strlen(format)) : 0, args);
  va_end(args);
  return n;
}

int32 SPrintfp(char *buffer, ConstPStr format, ...) {
  va_list args;
  va_start(args, format);
  // A Pascal format gives its length in byte 0 and its text from byte 1.
  const int32 n = IntoCBuffer(buffer, reinterpret_cast<const char *>(format + 1), format ? format[0] : 0, args);
  va_end(args);
  return n;
}

int32 SNPrintf(char *buffer, int32 size, const char *format, ...) {
  if (!buffer || size <= 0) return 0;
  va_list args;
  va_start(args, format);
  int32 n = SPrintfv(buffer, size, format, format ? int32(strlen(format)) : 0, args);
  va_end(args);
  // Keeps the NUL inside the buffer: with size 8 and a result of 8, n becomes 7 and the last byte
  // is overwritten.
  if (n >= size) n = size - 1;
  buffer[n] = '\0';
  return n;
}

int32 PPrintfv(PStr buffer, const char *format, int32 formatLength, va_list args) {
  if (!buffer) return 0;
  // The limit is 255 because the length must fit in buffer[0], so the caller provides up to 256
  // bytes. No NUL is added.
  const int32 n = SPrintfv(reinterpret_cast<char *>(buffer + 1), 255, format, formatLength, args);
  buffer[0] = uInt8(n);
  return n;
}

int32 PPrintf(PStr buffer, const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int32 n = PPrintfv(buffer, format, format ? int32(strlen(format)) : 0, args);
  va_end(args);
  return n;
}

int32 PPrintfp(PStr buffer, ConstPStr format, ...) {
  va_list args;
  va_start(args, format);
  const int32 n = PPrintfv(buffer, reinterpret_cast<const char *>(format + 1), format ? format[0] : 0, args);
  va_end(args);
  return n;
}
