// The process-wide fence over the system's membarrier call, in its
// expedited private form: the kernel interrupts the processors that run a
// thread of this process, each running a full barrier, and returns once
// all have.
#include "platform/threads/process_fence.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {
long Membarrier(int command) { return syscall(SYS_membarrier, command, 0, 0); }

bool Register() {
  const long offered = Membarrier(MEMBARRIER_CMD_QUERY);
  if (offered < 0 || !(offered & MEMBARRIER_CMD_PRIVATE_EXPEDITED)) return false;
  return Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
}
}  // namespace

bool OsProcessFenceStart() {
  static const bool registered = Register();
  return registered;
}

bool OsProcessFence() { return Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0; }
}  // namespace platform
