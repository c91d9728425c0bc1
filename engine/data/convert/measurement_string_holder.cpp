// The string object handed to outside interfaces: it owns one DS handle of
// a long string. Reference counting does nothing; the owner deletes it.
#include <algorithm>
#include <cstring>

#include "data/convert/convert_internal.h"
#include "zr/data_copy.h"
#include "zr/memory.h"

namespace {
// The value has its top bit set, so it is negative as an int32.
constexpr int32 kQueryInterfaceFails = int32(0x80004005);
}

LStrHolder::LStrHolder() = default;
// Without memory the holder starts empty.
LStrHolder::LStrHolder(LStrHandle text) { (void)Set(text); }
LStrHolder::LStrHolder(const char *text) { (void)Set(text); }
// The text is given back here, since AddRef and Release do not count and never delete.
LStrHolder::~LStrHolder() { DSDisposeHandle(reinterpret_cast<UHandle>(text_)); }

// The out pointer is cleared before failing, so a caller that ignores the result does not use a
// stale pointer.
int32 LStrHolder::QueryInterface(const void *, void **out) {
  if (out) *out = nullptr;
  return kQueryInterfaceFails;
}
uInt32 LStrHolder::AddRef() { return 0; }
uInt32 LStrHolder::Release() { return 0; }
const uInt8 *LStrHolder::Chars() const { return text_ ? LStrBuf(*text_) : nullptr; }
int32 LStrHolder::Length() const { return text_ ? (*text_)->cnt : 0; }
const uInt8 *LStrHolder::Data() const { return Chars(); }

MgErr LStrHolder::SetLength(int32 length) {
  // The bound keeps length + 4 inside int32: the largest accepted length, 0x7FFFFFFA, gives
  // 0x7FFFFFFE.
  if (length < 0 || length >= 0x7FFFFFFB) return kErrArg;
  UHandle h = reinterpret_cast<UHandle>(text_);
  // Length 0 shrinks an existing handle to its count word. The other calls may create the handle,
  // so h is stored back before the error is looked at.
  const MgErr err = length == 0 && h ? DSSetHandleSize(h, 4) : DSSetHandleSizeOrNew(&h, length + 4);
  text_ = reinterpret_cast<LStrHandle>(h);
  if (err) return err;
  if (text_) (*text_)->cnt = length;
  return kErrNone;
}

MgErr LStrHolder::Set(LStrHandle text) { return CopyLStrHandle(text, &text_); }

MgErr LStrHolder::Set(const char *text) {
  const int32 n = text ? int32(std::strlen(text)) : 0;
  if (const MgErr err = SetLength(n)) return err;
  // The buffer address is taken after SetLength, because resizing can move the block.
  if (n) std::memcpy(LStrBuf(*text_), text, size_t(n));
  return kErrNone;
}

// Text that does not fit is cut to leave room for the final zero: "hello" into size 4 gives "hel".
void LStrHolder::CopyOut(char *buffer, int32 size) const {
  if (!buffer || size <= 0) return;
  const int32 n = std::min(Length(), size - 1);
  if (n > 0) std::memcpy(buffer, Chars(), size_t(n));
  buffer[n] = 0;
}
