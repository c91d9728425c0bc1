#include "platform/threads/futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {
// The time-out of FUTEX_WAIT as the futex system call takes it: two longs,
// whatever size the C library's time_t has. The time-out is relative, so
// 32-bit seconds never run out.
struct FutexTimeout {
  long seconds;
  long nanoseconds;
};
}  // namespace

void FutexWait(int32_t *word, int32_t expected, int timeoutMs) {
  FutexTimeout timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
  syscall(SYS_futex, word, FUTEX_WAIT_PRIVATE, expected, timeoutMs < 0 ? nullptr : &timeout, nullptr, 0);
}

void FutexWakeOne(int32_t *word) { syscall(SYS_futex, word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0); }
}  // namespace platform
