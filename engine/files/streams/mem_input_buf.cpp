// The input buffer over a memory block.
#include "files/streams/memory_input_run.h"
#include "zr/debug.h"
#include "zr/streams.h"

InputBuf::~InputBuf() = default;

const uInt8 *InputBuf::Window(int32 *available) {
  *available = 0;
  return nullptr;
}

namespace zr_streams {
const uInt8 *TakeMemoryRun(const uInt8 *data, int32 size, int32 *position, uInt32 n, MgErr *state, MgErr *error,
                           int32 *actual) {
  *error = *state;
  if (actual) *actual = 0;
  if (*state || n == 0) return nullptr;
  // Comparing before subtracting keeps the unsigned result from wrapping when the position is at
  // or past size. With size 10 and position 8, left is 2.
  const uInt32 left = size > *position ? uInt32(size - *position) : 0;
  if (n > left) {
    // Exact mode is all or nothing: asking for 4 with 2 left moves nothing, and the error stays in
    // *state, so later calls fail too.
    if (!actual) {
      *state = *error = kErrBadData;
      return nullptr;
    }
    // In partial mode the end of the data is no error; the caller sees it as NULL with *actual 0.
    if (left == 0) return nullptr;
    n = left;
  }
  const uInt8 *at = data + *position;
  *position += int32(n);
  if (actual) *actual = int32(n);
  return at;
}
}  // namespace zr_streams

MemInputBuf::MemInputBuf(const void *data, int32 size) : data_(static_cast<const uInt8 *>(data)), size_(size) {
  if (!data || size <= 0) error_ = kErrArg;
}

MemInputBuf::~MemInputBuf() {
  if (error_) DPrintf("MemInputBuf finished with %d error", int(error_));
}

const uInt8 *MemInputBuf::GetBytes(uInt32 n, MgErr *error, int32 *actual) {
  return zr_streams::TakeMemoryRun(data_, size_, &position_, n, &error_, error, actual);
}

// Looks without consuming: the position stays put until GetBytes moves it.
const uInt8 *MemInputBuf::Window(int32 *available) {
  *available = error_ ? 0 : size_ - position_;
  return error_ ? nullptr : data_ + position_;
}
