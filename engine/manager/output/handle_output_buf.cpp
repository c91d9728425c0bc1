// The output buffer over a growing AZ handle.
#include <algorithm>

#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/output_buf.h"

// Collects bytes in a handle that grows as room is reserved: Reserve returns the place to fill,
// and GetHandle trims the handle to the bytes reserved. The first error stays in error_ and makes
// later calls return null.
HandleOutputBuf::HandleOutputBuf(int32 initialSize) : handle_(AZNewHandle(size_t(std::max(initialSize, int32(0))))) {
  if (handle_)
    capacity_ = std::max(initialSize, int32(0));
  else
    error_ = kErrMemFull;
}

HandleOutputBuf::~HandleOutputBuf() {
  if (handle_) AZDisposeHandle(handle_);
  if (error_) DPrintf("HandleOutputBuf finished with %d error", int(error_));
}

UPtr HandleOutputBuf::Reserve(uInt32 n, MgErr *error) {
  if (!error_ && n > 0) {
    if (!handle_) {
      error_ = kErrArg;
    } else if (uInt64(uInt32(position_)) + n > uInt64(uInt32(capacity_))) {
      const uInt64 needed = uInt64(uInt32(position_)) + n;
      // Spare room saves resizing on each call. With position 90, capacity 100 and n 20, needed is
      // 110, a quarter is 27, extra becomes 256 and the new size 366.
      const uInt64 extra = std::clamp<uInt64>(needed / 4, 256, 4096);
      if (needed + extra > 0x7FFFFFFF) {
        error_ = kErrMemFull;
      } else if (MgErr err = AZSetHandleSize(handle_, int32(needed + extra))) {
        error_ = err;
      } else {
        capacity_ = int32(needed + extra);
      }
    }
  }
  *error = error_;
  if (error_ || n == 0) return nullptr;
  const UPtr at = *handle_ + position_;
  position_ += int32(n);
  return at;
}

UHandle HandleOutputBuf::GetHandle(bool take) {
  if (error_) return nullptr;
  if (!handle_) {
    error_ = kErrArg;
    return nullptr;
  }
  error_ = AZSetHandleSize(handle_, position_);
  if (error_) return nullptr;
  capacity_ = position_;
  UHandle h = handle_;
  // Taking passes ownership to the caller, and the destructor then has nothing to dispose.
  if (take) handle_ = nullptr;
  return h;
}
