// Opening the engine's own log files safely: the file is never reached
// through a symbolic link planted at its name, is not a second name of
// another file, and lies in a folder owned by this user that no one else
// may write to.
#pragma once

#include <cstdio>

namespace platform {
enum class PrivateFileMode { kTruncate, kAppend };
// A C stream on the named file (created with mode 0600 when missing), or
// NULL with errno set.
[[nodiscard]] FILE *OpenPrivateFile(const char *name, PrivateFileMode mode);
// The same checks for a folder: owned by this user and writable by no
// other user.
bool IsPrivateFolder(const char *folder);
// Makes the absolute folder, and the folders above it that are missing,
// with mode 0700 (folders that exist are left as they are); true when the
// folder is then private as IsPrivateFolder says.
bool MakePrivateFolder(const char *folder);
}  // namespace platform
