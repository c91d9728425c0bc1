/*
 * Keeps the lock as an open descriptor in fd_: Lock drops any earlier one, opens the name and
 * flocks it, and only success stores the descriptor, which Release closes to let the lock go.
 */
#include "platform/files/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
FileLock::Result FileLock::Lock(const char *name, Wait wait, Create create) {
  Release();
  if (!name) return Result::kFailed;
  const int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (create == Create::kYes ? O_CREAT : 0);
  const int fd = open(name, flags, 0600);
  if (fd < 0) return errno == ENOENT ? Result::kMissing : Result::kFailed;
  int locked;
  do {
    locked = flock(fd, LOCK_EX | (wait == Wait::kNo ? LOCK_NB : 0));
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    // errno is read before close can change it.
    const bool busy = errno == EWOULDBLOCK;
    close(fd);
    return busy ? Result::kBusy : Result::kFailed;
  }
  fd_ = fd;
  return Result::kLocked;
}

void FileLock::Release() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
}
}  // namespace platform
