// The identity of a file or folder: the device and inode it lives on, so
// that two names of the same folder (through a symbolic link, say) can be
// told to be one.
#pragma once

#include <cstdint>

namespace platform {

struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity &) const = default;
};

// The identity of what the name leads to, following symbolic links: 0, or
// the system's error number.
[[nodiscard]] int FileIdentityOf(const char *name, FileIdentity *identity);

}  // namespace platform
