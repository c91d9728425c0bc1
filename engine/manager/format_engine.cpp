// The formatting engine behind every formatted text of the engine.
// Conversions follow the C library's until the engine's own directives are
// built; callers already see the engine's interface: a format given by its
// length, a bounded output that is never overrun, and a count without one.
#include <cstdio>
#include <cstring>
#include <vector>

#include "zr/printf.h"

int32 SPrintfv(char *out, int32 size, const char *format, int32 formatLength, va_list args) {
  if (!format || formatLength <= 0) return 0;
  std::vector<char> terminated(format, format + formatLength);
  terminated.push_back('\0');
  va_list counting;
  va_copy(counting, args);
  const int total = vsnprintf(nullptr, 0, terminated.data(), counting);
  va_end(counting);
  if (total <= 0) return 0;
  if (!out) return int32(total);
  if (size <= 0) return 0;
  std::vector<char> text(size_t(total) + 1);
  vsnprintf(text.data(), text.size(), terminated.data(), args);
  const int32 n = total < size ? int32(total) : size;
  memcpy(out, text.data(), size_t(n));
  return n;
}
