// File identities (see file_identity.h).
#include "platform/files/file_identity.h"

#include <sys/stat.h>

#include <cerrno>

namespace platform {

// stat follows symbolic links, so a link and its target share one identity. On failure *identity
// is left untouched.
int FileIdentityOf(const char *name, FileIdentity *identity) {
  struct stat st;
  if (stat(name, &st) != 0) return errno;
  identity->device = uint64_t(st.st_dev);
  identity->inode = uint64_t(st.st_ino);
  return 0;
}

}  // namespace platform
