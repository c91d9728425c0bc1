// The operating system's name and release, as the kernel reports them
// ("Linux", "6.1.0-18-686"); empty texts when it does not.
#pragma once

#include <string>

namespace platform {
struct OsRelease {
  std::string name;
  std::string release;
};
OsRelease CurrentOsRelease();
}  // namespace platform
