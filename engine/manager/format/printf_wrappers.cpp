// Formatted output into C buffers, Pascal strings, handles, long strings
// and open files.
#include <cstring>

#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/printf.h"

namespace {
// Sends every wrapper's arguments through SPrintfv and differs only in where the text goes and how
// its length is recorded. Destinations sized to fit take two passes, a count with a null buffer
// and then the write, and the count runs on a copy of the va_list because a pass uses it up. C
// buffers and HPrintf handles end in a NUL, Pascal strings carry a length byte, and long strings a
// count. SPrintf and SPrintfp take no size, so their caller must provide room for the text and its
// NUL.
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

// The format is a Pascal string: its first byte is the length and the text starts one byte later.
int32 SPrintfp(char *buffer, ConstPStr format, ...) {
  va_list args;
  va_start(args, format);
  const int32 n = IntoCBuffer(buffer, reinterpret_cast<const char *>(format + 1), format ? format[0] : 0, args);
  va_end(args);
  return n;
}

// The result is the length stored, not the length the full text would need.
int32 SNPrintf(char *buffer, int32 size, const char *format, ...) {
  if (!buffer || size <= 0) return 0;
  va_list args;
  va_start(args, format);
  int32 n = SPrintfv(buffer, size, format, format ? int32(strlen(format)) : 0, args);
  va_end(args);
  // Leaves room for the NUL: with size 4, "hello" is stored as "hel" and 3 is returned.
  if (n >= size) n = size - 1;
  buffer[n] = '\0';
  return n;
}

// The limit of 255 is the most a length byte can express, so the buffer needs up to 256 bytes. No
// NUL is added.
int32 PPrintfv(PStr buffer, const char *format, int32 formatLength, va_list args) {
  if (!buffer) return 0;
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

namespace {
// The length of the formatted text.
int32 Count(const char *format, int32 length, va_list args) {
  // The caller still needs args for the write that follows, so only the copy is consumed.
  va_list counting;
  va_copy(counting, args);
  const int32 n = SPrintfv(nullptr, 0, format, length, counting);
  va_end(counting);
  return n;
}
}  // namespace

// A null h makes a new handle, which passes to the caller; otherwise h is resized and its old text
// replaced. Arguments must not point into h, since the resize comes before they are read for
// writing.
UHandle HPrintf(UHandle h, const char *format, ...) {
  const int32 length = format ? int32(strlen(format)) : 0;
  va_list args;
  va_start(args, format);
  const int32 count = Count(format, length, args);
  if (!h) {
    h = AZNewHandle(size_t(count) + 1);
    if (!h) {
      va_end(args);
      return nullptr;
    }
  } else if (AZSetHandleSize(h, count + 1) != kErrNone) {
    // The handle comes back without the new text being written.
    va_end(args);
    return h;
  }
  // The limit is count without the extra byte, which is kept for the NUL.
  const int32 written = SPrintfv(reinterpret_cast<char *>(*h), count, format, length, args);
  va_end(args);
  if (written != count) DAbort("sprintf preflight failed in HPrintf");
  (*h)[written] = 0;
  return h;
}

MgErr LStrPrintf(LStrHandle h, const char *format, ...) {
  if (!h) return kErrArg;
  const int32 length = format ? int32(strlen(format)) : 0;
  va_list args;
  va_start(args, format);
  const int32 count = Count(format, length, args);
  // The four extra bytes hold the int32 count in front of the characters; a long string has no
  // NUL.
  MgErr err = DSSetHandleSize(reinterpret_cast<UHandle>(h), count + 4);
  if (!err) {
    const int32 written = SPrintfv(reinterpret_cast<char *>(LStrBuf(*h)), count, format, length, args);
    if (written != count) DAbort("%s", "");
    (*h)->cnt = written;
  }
  va_end(args);
  return err;
}

// Appends behind the present text. If the resize fails, cnt is not touched.
MgErr AZLStrCatPrintf(LStrHandle h, const char *format, ...) {
  if (!h) return kErrArg;
  const int32 length = format ? int32(strlen(format)) : 0;
  va_list args;
  va_start(args, format);
  const int32 count = Count(format, length, args);
  const int32 old = (*h)->cnt;
  MgErr err = AZSetHandleSize(reinterpret_cast<UHandle>(h), old + count + 4);
  if (!err) {
    // The address is taken again after the resize, which may have moved the block.
    const int32 written = SPrintfv(reinterpret_cast<char *>(LStrBuf(*h)) + old, count, format, length, args);
    if (written != count) DAbort("%s", "");
    (*h)->cnt = old + written;
  }
  va_end(args);
  return err;
}

namespace {
// Formats into a temporary block and writes it: 0, 2 without memory, or
// the write's error; *count receives the length.
MgErr FormatToFile(File file, const char *format, va_list args, int32 *count) {
  const int32 length = format ? int32(strlen(format)) : 0;
  *count = Count(format, length, args);
  // The extra byte means that even an empty text asks for a block of nonzero size.
  UPtr block = DSNewPtr(size_t(*count) + 1);
  if (!block) return kErrMemFull;
  SPrintfv(reinterpret_cast<char *>(block), *count, format, length, args);
  int32 actual = 0;
  MgErr err = FMWrite(file, *count, &actual, block);
  // A short write that reports no error still counts as a failure.
  if (!err && actual != *count) err = kErrEOF;
  DSDisposePtr(block);
  return err;
}
}  // namespace

// Folds any error into -1; FPrintfErr keeps the error code but does not give the length.
int32 FPrintf(File file, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int32 count = 0;
  const MgErr err = FormatToFile(file, format, args, &count);
  va_end(args);
  return err ? -1 : count;
}

MgErr FPrintfErr(File file, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int32 count = 0;
  const MgErr err = FormatToFile(file, format, args, &count);
  va_end(args);
  return err;
}
