// The text sink whose lines become trace lines of the debug log.
#include <cstring>

#include "manager/output/string_output.h"
#include "zr/debug.h"
#include "zr/printf.h"

void DbgOutput::Write(const char *format, va_list args) {
  if (!format) return;
  int32 n = SPrintfv(line_, int32(sizeof line_) - 1, format, int32(strlen(format)), args);
  while (n > 0 && (line_[n - 1] == '\r' || line_[n - 1] == '\n')) --n;
  line_[n] = '\0';
  DPrintf("%s", line_);
}
