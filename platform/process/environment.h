// Environment variables of the process.
#pragma once

#include <string>

namespace platform {

// The variable's value into *value: false (value unchanged) when it is not
// set.
[[nodiscard]] bool EnvironmentValue(const char *name, std::string *value);

}  // namespace platform
