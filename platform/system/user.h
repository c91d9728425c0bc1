// The user the process runs for, as the password database describes them.
// Texts are the system's (UTF-8); empty when the database does not know.
#pragma once

#include <string>

namespace platform {
// The login name of the process's effective user.
std::string UserLoginName();
// The home folder of the process's real user; empty unless absolute.
std::string UserDatabaseHome();
}  // namespace platform
