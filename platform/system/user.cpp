/*
 * Both lookups use getpwuid_r, whose entry points into a buffer the caller owns, so each copies
 * its text out before that buffer is freed.
 */
#include "platform/system/user.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace platform {
namespace {
// The password entry of the user id, read into buffer; NULL when unknown.
passwd *EntryOf(uid_t user, passwd *entry, std::vector<char> *buffer) {
  const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it has no figure, and 16384 bytes then serve; an entry too large for the
  // buffer counts as unknown.
  buffer->resize(size_t(size > 0 ? size : 16384));
  passwd *found = nullptr;
  return getpwuid_r(user, entry, buffer->data(), buffer->size(), &found) == 0 ? found : nullptr;
}
}  // namespace

std::string UserLoginName() {
  passwd entry;
  std::vector<char> buffer;
  const passwd *found = EntryOf(geteuid(), &entry, &buffer);
  return found && found->pw_name ? std::string(found->pw_name) : std::string();
}

std::string UserDatabaseHome() {
  passwd entry;
  std::vector<char> buffer;
  const passwd *found = EntryOf(getuid(), &entry, &buffer);
  return found && found->pw_dir && found->pw_dir[0] == '/' ? std::string(found->pw_dir) : std::string();
}
}  // namespace platform
