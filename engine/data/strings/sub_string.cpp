// ZRSubString: resizing by storage kind, and the edits, searches, copies
// and formatted output built on it. Every edit goes through Replace, which
// grows the storage before it opens a gap and closes a gap before it
// shrinks the storage, so the text is whole whenever a resize fails.
#include "zr/sub_string.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/locale/wide_text.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/printf.h"

namespace {
constexpr int32 kInlineLimit = 256;  // kind 13 spills from this length on
// One less than a Pascal string can hold, because SetLength also writes a zero after the text:
// length byte, 254 bytes and the zero fill 256 bytes.
constexpr int32 kPascalBufferMax = 254;
constexpr int32 kPascalMax = 255;
}  // namespace

// owner_ holds the address of the length byte, through which SetLength updates the caller's
// buffer.
ZRSubString ZRSubString::OverPascal(PStr buffer) {
  return ZRSubString(buffer + 1, buffer[0], kPascalBuffer, reinterpret_cast<uintptr_t>(buffer));
}

// For this kind owner_ carries the capacity itself and not an address. The scan for the terminator
// stops at the capacity, so an unterminated buffer counts as full.
ZRSubString ZRSubString::OverC(char *buffer, int32 capacity) {
  uInt8 *bytes = reinterpret_cast<uInt8 *>(buffer);
  return ZRSubString(bytes, int32(strnlen(buffer, size_t(std::max(capacity, 0)))), kCBuffer, uintptr_t(capacity));
}

// Keeps the address of the handle variable, not the handle, because SetLength may create the
// handle or set the variable to null. The variable must therefore outlive this object.
ZRSubString ZRSubString::OverLStr(LStrHandle *handle) {
  LStrHandle h = *handle;
  return ZRSubString(h ? LStrBuf(*h) : nullptr, h ? LStrLen(*h) : 0, kLStrHandle,
                     reinterpret_cast<uintptr_t>(handle));
}

// The string sits at offset inside a larger block, and bytes that follow it belong to other data
// which ResizePStrInHandle shifts along. The handle must exist already.
ZRSubString ZRSubString::OverPStrInHandle(UHandle *handle, int32 offset) {
  uInt8 *lengthByte = **handle + offset;
  return ZRSubString(lengthByte + 1, *lengthByte, kPStrInHandle, reinterpret_cast<uintptr_t>(handle));
}

ZRStrSpan::ZRStrSpan(LStrHandle text)
    : ZRSubString(text && *text ? LStrBuf(*text) : nullptr, text && *text ? LStrLen(*text) : 0, kReadOnly, 0) {}

// The const_cast only fits the base class; the kReadOnly kind makes SetLength and Replace refuse
// the text. A null pointer gives an empty span whatever length says.
ZRStrSpan::ZRStrSpan(const void *bytes, int32 length)
    : ZRSubString(static_cast<uInt8 *>(const_cast<void *>(bytes)), bytes ? length : 0, kReadOnly, 0) {}

ZRStrSpan::ZRStrSpan(const char *text) : ZRStrSpan(text, text ? int32(strlen(text)) : 0) {}

// Only addresses within record_ are handed to the base here; its fields get their values in the
// body. The handle is non-null just while spilled is set, which the destructor relies on.
ZRInlineSubString::ZRInlineSubString() : ZRSubString(record_.buffer, 0, kInline, reinterpret_cast<uintptr_t>(&record_)) {
  record_.spilled = 0;
  record_.handle = nullptr;
  record_.buffer[0] = 0;
}

ZRInlineSubString::~ZRInlineSubString() {
  if (record_.handle) DSDisposeHandle(record_.handle);
}

// Resizes the storage according to its kind and points data_ at the text again, since a handle's
// block may move. Bytes gained by growing are not filled in; the caller writes them. length_
// changes only after the storage step succeeded, so after an error it still states the old length.
MgErr ZRSubString::SetLength(int32 length) {
  if (length < 0) return kErrArg;
  switch (kind_) {
    case kPascalBuffer: {
      if (length > kPascalBufferMax) return kErrArg;
      uInt8 *lengthByte = reinterpret_cast<uInt8 *>(owner_);
      *lengthByte = uInt8(length);
      data_ = lengthByte + 1;
      data_[length] = 0;
      break;
    }
    case kCBuffer:
      // One byte of the capacity is kept for the terminator: a buffer of 16 takes at most 15
      // characters.
      if (length > int32(owner_) - 1) return kErrArg;
      data_[length] = 0;
      break;
    case kLStrHandle: {
      LStrHandle *variable = reinterpret_cast<LStrHandle *>(owner_);
      // An empty string is a null handle, so data_ becomes null too, and code that writes after a
      // resize has to allow for that.
      if (length == 0) {
        if (*variable) DSDisposeHandle(reinterpret_cast<UHandle>(*variable));
        *variable = nullptr;
        data_ = nullptr;
        break;
      }
      // The block holds a 4-byte count before the text, and length + 4 must still fit an int32.
      if (length > 0x7FFFFFFF - 4) return kErrMemFull;
      UHandle h = reinterpret_cast<UHandle>(*variable);
      // Works on a local copy of the handle, so the caller's variable is assigned only when the
      // resize succeeded.
      if (const MgErr err = DSSetHandleSizeOrNew(&h, length + 4)) return err;
      *variable = reinterpret_cast<LStrHandle>(h);
      (**variable)->cnt = length;
      data_ = LStrBuf(**variable);
      break;
    }
    case kPStrInHandle:
      if (const MgErr err = ResizePStrInHandle(length)) return err;
      break;
    case kInline:
      if (const MgErr err = ResizeInline(length)) return err;
      break;
    default:
      DWarn("Cant resize fixed strings");
      return kErrArg;
  }
  length_ = length;
  return kErrNone;
}

// Moves whatever follows the string by the change in length. With the text at offset 5, length 3
// and a block of 20 bytes, the tail is 12 bytes at 8; growing to length 5 makes the block 22 bytes
// and moves the tail to 10.
MgErr ZRSubString::ResizePStrInHandle(int32 length) {
  if (length > kPascalMax) return kErrArg;
  UHandle h = *reinterpret_cast<UHandle *>(owner_);
  // The offset is derived from data_, so the block must not have moved since data_ was last set.
  const int32 offset = int32(data_ - *h);
  const int32 size = AZGetHandleSize(h);
  const int32 tailStart = offset + length_;
  const int32 tail = size - tailStart;
  const int32 delta = length - length_;
  if (delta > 0) {
    // Growing comes first, because the moved tail needs the new room at the end of the block.
    if (const MgErr err = AZSetHandleSize(h, size + delta)) return err;
    std::memmove(*h + tailStart + delta, *h + tailStart, size_t(tail));
  } else if (delta < 0) {
    // Shrinking cuts bytes off the end of the block, so the tail has to move down before it. If
    // the resize fails, the tail goes back to where the unchanged length byte places it.
    std::memmove(*h + tailStart + delta, *h + tailStart, size_t(tail));
    if (const MgErr err = AZSetHandleSize(h, size + delta)) {
      std::memmove(*h + tailStart, *h + tailStart + delta, size_t(tail));
      return err;
    }
  }
  (*h)[offset - 1] = uInt8(length);
  data_ = *h + offset;
  return kErrNone;
}

// Switches between two states: up to 255 bytes live in the record's buffer with a zero after them,
// and from 256 on they live in a handle of exactly length bytes with no terminator. Code that
// needs a C string must not count on a zero after a long text.
MgErr ZRSubString::ResizeInline(int32 length) {
  ZRSubStringInline *record = reinterpret_cast<ZRSubStringInline *>(owner_);
  if (length < kInlineLimit) {
    if (record->spilled) {
      // The kept bytes return to the buffer before the handle that holds them is disposed.
      std::memcpy(record->buffer, *record->handle, size_t(std::min(length, length_)));
      DSDisposeHandle(record->handle);
      record->handle = nullptr;
      record->spilled = 0;
    }
    data_ = record->buffer;
    data_[length] = 0;
    return kErrNone;
  }
  if (record->spilled) {
    if (const MgErr err = DSSetHandleSize(record->handle, length)) return err;
  } else {
    UHandle h = DSNewHandle(size_t(length));
    if (!h) return kErrMemFull;
    // Only the old text is copied; the bytes up to the new length are left for the caller. The
    // record is switched to the handle only once the allocation succeeded.
    std::memcpy(*h, record->buffer, size_t(length_));
    record->handle = h;
    record->spilled = 1;
  }
  data_ = *record->handle;
  return kErrNone;
}

// Bytes that lie inside the text itself are copied aside first: resizing
// may move or free the storage they point into.
bool ZRSubString::Inside(const void *bytes) const {
  const uInt8 *p = static_cast<const uInt8 *>(bytes);
  // Tests the start address alone, against a half-open range: a pointer just past the last byte
  // counts as outside, and so does any pointer while data_ is null.
  return data_ && p >= data_ && p < data_ + length_;
}

MgErr ZRSubString::Set(const void *bytes, int32 length) {
  if (length < 0) length = 0;
  // A part of the text itself is moved to the front while its storage is still valid, and the
  // length is cut afterwards. The part must end within the current text.
  if (length && Inside(bytes)) {
    std::memmove(data_, bytes, size_t(length));
    return SetLength(length);
  }
  if (const MgErr err = SetLength(length)) return err;
  // Null bytes with a positive length only set the length and leave the content for the caller to
  // write.
  if (length && bytes) std::memmove(data_, bytes, size_t(length));
  return kErrNone;
}

MgErr ZRSubString::Set(LStrHandle text) { return Set(ZRStrSpan(text)); }
MgErr ZRSubString::Set(const ZRStrSpan &text) { return Set(text.Data(), text.Length()); }
MgErr ZRSubString::SetC(const char *text) { return Set(ZRStrSpan(text)); }
MgErr ZRSubString::SetP(ConstPStr text) { return text ? Set(text + 1, text[0]) : SetLength(0); }

namespace {
std::string WideText(const char16_t *text, int32 count) {
  if (!text) return std::string();
  // A count below 1 means the text runs up to its terminator.
  return platform::WideToCodePage(text, count < 1 ? platform::WideLength(text) : size_t(count));
}
}  // namespace

MgErr ZRSubString::SetWide(const char16_t *text, int32 count) {
  const std::string converted = WideText(text, count);
  // The length passed on is that of the converted bytes, which can differ from the number of wide
  // characters.
  return Set(converted.data(), int32(converted.size()));
}

// Covers insertion (replaceLength 0), deletion (length 0) and overwriting. A position outside the
// text means its end, which is how the append functions use -1. Replacing 2 bytes at 1 of "abcdef"
// by 4 gives newLength 8 and a tail of 3 bytes that moves from 3 to 5.
MgErr ZRSubString::Replace(const void *bytes, int32 length, int32 position, int32 replaceLength) {
  const int32 size = length_;
  if (position < 0 || position > size) position = size;
  if (length < 0 || replaceLength < 0 || replaceLength > size - position) {
    DWarn("BadParams");
    DPrintf("Bad Params:at:%d\tdstLen:%d\tSize:%d \n", position, replaceLength, size);
    return kErrArg;
  }
  // Checked here and not left to SetLength, because a replacement of equal length does not call it
  // and a shorter one moves the tail before calling it.
  if (kind_ == kReadOnly) {
    DWarn("Can't Change Fixed Strings!");
    return kErrArg;
  }
  // Computed in 64 bits, so the int32 arithmetic for newLength below cannot overflow.
  if (int64(size) - replaceLength + length > 0x7FFFFFFF) return kErrMemFull;
  std::string own;
  if (length && Inside(bytes)) {
    try {
      own.assign(static_cast<const char *>(bytes), size_t(length));
    } catch (const std::bad_alloc &) {
      return kErrMemFull;
    }
    bytes = own.data();
  }
  const int32 newLength = size - replaceLength + length;
  const int32 tail = size - position - replaceLength;
  if (length > replaceLength) {
    if (const MgErr err = SetLength(newLength)) return err;
    if (!data_) {
      DWarn("This shouldn't happen");
      return kErrArg;
    }
    std::memmove(data_ + position + length, data_ + position + replaceLength, size_t(tail));
  } else if (length < replaceLength) {
    // The tail closes the gap while the old storage is still there. When SetLength fails, it is
    // moved back to match the unchanged length_.
    std::memmove(data_ + position + length, data_ + position + replaceLength, size_t(tail));
    if (const MgErr err = SetLength(newLength)) {
      std::memmove(data_ + position + replaceLength, data_ + position + length, size_t(tail));
      return err;
    }
  }
  // data_ is null here when a long string became empty. Null bytes with a positive length leave
  // the opened gap unfilled.
  if (bytes && data_ && length) std::memmove(data_ + position, bytes, size_t(length));
  return kErrNone;
}

MgErr ZRSubString::AppendC(const char *text) { return InsertC(-1, text); }

MgErr ZRSubString::InsertC(int32 position, const char *text) {
  const ZRStrSpan span(text);
  return Replace(span.Data(), span.Length(), position, 0);
}

MgErr ZRSubString::AppendWide(const char16_t *text, int32 count) { return InsertWide(-1, text, count); }

MgErr ZRSubString::InsertWide(int32 position, const char16_t *text, int32 count) {
  const std::string converted = WideText(text, count);
  return Replace(converted.data(), int32(converted.size()), position, 0);
}

int32 ZRSubString::Compare(const ZRStrSpan &other) const {
  return LStrBufCmp(data_, length_, other.Data(), other.Length());
}

int32 ZRSubString::CaseCompare(const ZRStrSpan &other) const {
  return LStrBufCaseCmp(data_, length_, other.Data(), other.Length());
}

// Tries each start position in turn and returns the first match, or -1. A negative start means 0,
// and an empty pattern matches at start as long as start is not past the end.
int32 ZRSubString::Find(const void *bytes, int32 length, int32 start, bool caseSensitive) const {
  const uInt8 *pattern = static_cast<const uInt8 *>(bytes);
  if (start < 0) start = 0;
  if (length < 0 || (length > 0 && !pattern)) return -1;
  // The last position tried is length_ - length: for 5 bytes and a pattern of 2 that is 3. A
  // pattern longer than the text makes the bound negative and the loop does not run.
  for (int32 at = start; at <= length_ - length; ++at) {
    int32 i = 0;
    if (caseSensitive)
      while (i < length && data_[at + i] == pattern[i]) ++i;
    else
      while (i < length && ToLower(data_[at + i]) == ToLower(pattern[i])) ++i;
    if (i == length) return at;
  }
  return -1;
}

void ZRSubString::CopyToC(char *buffer, int32 size) const {
  if (size <= 0) {
    DWarn("Bad Arg");
    return;
  }
  // Truncates to leave room for the terminator: "abcdef" into a buffer of size 4 gives "abc" and a
  // zero.
  const int32 n = std::min(length_, size - 1);
  if (n) std::memmove(buffer, data_, size_t(n));
  buffer[n] = 0;
}

void ZRSubString::CopyToP(PStr buffer) const {
  BytesToPStr(data_, size_t(std::max(length_, 0)), buffer);
}

// Formats twice: one pass without a buffer measures the output, then SetLength makes room and the
// second pass writes it. Arguments must not point into the string's own text, because the resize
// may move or free it before they are read again.
MgErr ZRSubStringVPrintf(ZRSubString *s, bool append, const char *format, va_list args) {
  if (!s) {
    DWarn("Bad string ptr");
    return kErrArg;
  }
  const int32 formatLength = format ? int32(strlen(format)) : 0;
  va_list measure;
  // A va_list cannot be reused after a pass has consumed it, so measuring works on a copy.
  va_copy(measure, args);
  const int32 count = SPrintfv(nullptr, 0, format, formatLength, measure);
  va_end(measure);
  const int32 start = append ? s->length_ : 0;
  if (const MgErr err = s->SetLength(start + count)) return err;
  if (append && s->length_ != start + count) {
    DWarn("ZRSubStringPrintf error");
    return kErrArg;
  }
  // Skipped for empty output, where data_ may be null. The address is taken after SetLength
  // because the storage may have moved.
  if (count) SPrintfv(reinterpret_cast<char *>(s->data_ + start), count, format, formatLength, args);
  return kErrNone;
}

MgErr ZRSubStringPrintf(ZRSubString *s, const char *format, ...) {
  va_list args;
  va_start(args, format);
  const MgErr err = ZRSubStringVPrintf(s, false, format, args);
  va_end(args);
  return err;
}

// The caller's handle variable is updated through OverLStr: a null handle gets a new string, and
// empty output disposes the handle and leaves null.
MgErr ZRSubStringPrintfLStr(LStrHandle *handle, const char *format, ...) {
  if (!handle) return kErrArg;
  ZRSubString s = ZRSubString::OverLStr(handle);
  va_list args;
  va_start(args, format);
  const MgErr err = ZRSubStringVPrintf(&s, false, format, args);
  va_end(args);
  return err;
}

MgErr ZRSubStringCatPrintf(ZRSubString *s, const char *format, ...) {
  va_list args;
  va_start(args, format);
  const MgErr err = ZRSubStringVPrintf(s, true, format, args);
  va_end(args);
  return err;
}
