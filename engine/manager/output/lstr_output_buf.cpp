// The output buffer over the room of a DS long string.
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/output_buf.h"

// Hands out the text room of a long string sized beforehand, which Reserve never enlarges. The
// first 4 bytes are kept for cnt, so a 20-byte handle offers 16.
LStrOutputBuf::LStrOutputBuf(UHandle h) : handle_(h), capacity_(h ? DSGetHandleSize(h) - 4 : 0) {
  if (capacity_ < 0) capacity_ = 0;
}

UPtr LStrOutputBuf::Reserve(uInt32 n, MgErr *error) {
  if (!full_ && uInt64(uInt32(position_)) + n > uInt64(uInt32(capacity_))) full_ = true;
  *error = full_ ? kErrMemFull : kErrNone;
  if (full_ || n == 0) return nullptr;
  const UPtr at = *handle_ + 4 + position_;
  position_ += int32(n);
  return at;
}

// Shows the free room without claiming it; a following Reserve returns the same address and
// advances position_.
UPtr LStrOutputBuf::Room(uInt32 *available) {
  *available = 0;
  if (full_ || !handle_) return nullptr;
  *available = uInt32(capacity_ - position_);
  return *handle_ + 4 + position_;
}

MgErr LStrOutputBuf::Finish() {
  if (full_) return kErrMemFull;
  if (MgErr err = DSSetHandleSize(handle_, position_ + 4)) return err;
  // No spare room remains after the trim, so a further non-empty Reserve fails.
  capacity_ = position_;
  (*reinterpret_cast<LStrHandle>(handle_))->cnt = position_;
  return kErrNone;
}
