// The counting and fixed-block output buffers.
#include "zr/output_buf.h"

#include "zr/debug.h"

// Offers two buffers behind one Reserve call. The counting one only adds up sizes and returns null
// without an error; the fixed one hands out consecutive pieces of a caller's block, and its first
// error sticks.
OutputBuf::~OutputBuf() = default;

UPtr OutputBuf::Room(uInt32 *available) {
  *available = 0;
  return nullptr;
}

UPtr CountingOutputBuf::Reserve(uInt32 n, MgErr *error) {
  position_ += int32(n);
  *error = kErrNone;
  return nullptr;
}

StaticOutputBuf::StaticOutputBuf(void *block, int32 capacity)
    : block_(static_cast<UPtr>(block)), capacity_(uInt32(capacity)) {}

StaticOutputBuf::~StaticOutputBuf() {
  if (error_) DPrintf("StaticOutputBuf finished with %d error", int(error_));
}

UPtr StaticOutputBuf::Reserve(uInt32 n, MgErr *error) {
  if (!error_ && n > 0) {
    // With capacity 10 and 8 bytes used, a request for 3 is refused, and so are smaller ones after
    // it.
    if (!block_)
      error_ = kErrArg;
    else if (uInt64(uInt32(position_)) + n > capacity_)
      error_ = kErrBadData;
  }
  *error = error_;
  if (error_ || n == 0) return nullptr;
  const UPtr at = block_ + position_;
  position_ += int32(n);
  return at;
}

UPtr StaticOutputBuf::Room(uInt32 *available) {
  *available = 0;
  if (error_ || !block_) return nullptr;
  *available = capacity_ - uInt32(position_);
  return block_ + position_;
}
