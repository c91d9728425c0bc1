// The logged-on user's name.
#include <pwd.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/file_names.h"
#include "zr/strings.h"
#include "zr/support.h"

void GetUserNamePStr(PStr name) {
  name[0] = 0;
  const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size_t(size > 0 ? size : 16384));
  passwd entry;
  passwd *found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name) return;
  // The name crosses from the system's UTF-8 like a file name does.
  std::string engineText;
  if (!platform::FileNameFromSystem(found->pw_name, &engineText)) return;
  BytesToPStr(engineText.data(), engineText.size(), name);
}
