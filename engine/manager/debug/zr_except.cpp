// The engine's exception and the classification of exceptions caught at
// the engine's borders.
#include "zr/except.h"

#include <cstring>
#include <new>

#include "zr/printf.h"

namespace {
void CopyCut(char *to, size_t room, const char *from) {
  const size_t n = from ? strnlen(from, room - 1) : 0;
  if (n) memcpy(to, from, n);
  to[n] = '\0';
}
}  // namespace

ZRExcept::ZRExcept() = default;

__attribute__((noinline)) ZRExcept::ZRExcept(MgErr error, const char *message, const char *file, int32 line)
    : error_(error), line_(line) {
  CopyCut(message_, sizeof message_, message);
  CopyCut(file_, sizeof file_, file);
  SNPrintf(detail_, int32(sizeof detail_), "ZRExcept. Err=%d, File=%s, Line=%d, Detail='%s'", int(error_), file_,
           int(line_), message_);
  // Leaves out the capture and this constructor.
  stack_.Capture(2);
}

ZRExcept::ZRExcept(const ZRExcept &other) = default;
ZRExcept &ZRExcept::operator=(const ZRExcept &other) = default;
ZRExcept::~ZRExcept() = default;

ZRExcept *ZRExcept::FromCurrent(ZRExcept *out) {
  try {
    throw;
  } catch (const std::bad_alloc &) {
    *out = ZRExcept(kErrMemFull, "converted from std::bad_alloc", __FILE__, __LINE__);
  } catch (const ZRExcept &caught) {
    *out = caught;
  } catch (...) {
    DInternalWarn("Caught unknown exception");
    *out = ZRExcept(kErrGeneric, "caught unknown exception", __FILE__, __LINE__);
  }
  return out;
}

MgErr ZRCurrentExceptionError() {
  try {
    ZRExcept caught;
    return ZRExcept::FromCurrent(&caught)->Error();
  } catch (...) {
    // Classifying needs memory for nothing but the exception itself; if
    // even that fails, the failure is exhausted memory.
    return kErrMemFull;
  }
}
