/*
 * Retries a contended take, sleeping between tries.
 */
#include "platform/threads/futex_lock.h"

namespace platform {
// Early wake-ups are harmless: only swapping out 0 takes it.
void FutexLock::LockContended() {
  while (__atomic_exchange_n(&word_, 2, __ATOMIC_ACQUIRE) != 0) FutexWait(&word_, 2, -1);
}
}  // namespace platform
