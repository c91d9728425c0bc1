// The text sink that appends to a DS long-string handle.
#include <cstring>

#include "manager/output/string_output.h"
#include "zr/debug.h"
#include "zr/except.h"
#include "zr/memory.h"
#include "zr/printf.h"

namespace {
// Appends formatted text to a long string it owns, growing the handle by the exact length of each
// piece. Printf goes through Printfv, which reaches Append only while the sink is enabled; a
// direct Append ignores that flag. After TakeHandle the caller owns the string, and printing and
// Reset do nothing.
constexpr int32 kInitialSize = 68;

LStrHandle NewEmptyText() {
  LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHandle(kInitialSize));
  if (!h) ZR_THROW(kErrMemFull, "LStrOutput could not allocate LStr Handle");
  (*h)->cnt = 0;
  return h;
}
}  // namespace

LStrOutput::LStrOutput() : handle_(NewEmptyText()) {}

LStrOutput::LStrOutput(const LStrOutput &other) : handle_(other.handle_), enabled_(other.enabled_) {
  if (!handle_) return;
  UHandle copy = reinterpret_cast<UHandle>(handle_);
  // A throw here does not run the destructor, so the handle still borrowed from other is not
  // disposed twice.
  if (DSHandToHand(&copy) != kErrNone) ZR_THROW(kErrMemFull, "LStrOutput could not allocate LStr Handle");
  handle_ = reinterpret_cast<LStrHandle>(copy);
}

LStrOutput::~LStrOutput() {
  if (handle_) DSDisposeHandle(reinterpret_cast<UHandle>(handle_));
}

LStrHandle LStrOutput::TakeHandle() {
  LStrHandle h = handle_;
  handle_ = nullptr;
  return h;
}

void LStrOutput::Reset() {
  if (!handle_) return;
  // If the resize fails, the old text stays.
  if (DSSetHandleSize(reinterpret_cast<UHandle>(handle_), kInitialSize) == kErrNone) (*handle_)->cnt = 0;
}

int32 LStrOutput::Printf(const char *format, ...) {
  va_list args;
  va_start(args, format);
  Printfv(format, args);
  va_end(args);
  return 0;
}

int32 LStrOutput::Printfv(const char *format, va_list args) {
  if (handle_ && enabled_) Append(format, args);
  return 0;
}

void LStrOutput::Append(const char *format, va_list args) {
  if (!handle_ || !format) return;
  const int32 length = int32(strlen(format));
  va_list counting;
  va_copy(counting, args);
  const int32 count = SPrintfv(nullptr, 0, format, length, counting);
  va_end(counting);
  // With 10 bytes of text and 5 to add, the handle becomes 19 bytes, 4 of them for cnt, and the
  // new text starts at offset 10.
  const int32 old = (*handle_)->cnt;
  // A text that cannot be given room is dropped.
  if (DSSetHandleSize(reinterpret_cast<UHandle>(handle_), old + count + 4) != kErrNone) return;
  // The handle is dereferenced again because the resize may have moved its block.
  const int32 written = SPrintfv(reinterpret_cast<char *>(LStrBuf(*handle_)) + old, count, format, length, args);
  if (written != count) DAbort("LStrOutput::Append: the two formatting passes differ");
  (*handle_)->cnt = old + count;
}
