// Default values of keys in the key store, as the file-type registration
// reads and writes them.
#pragma once

#include <string>

#include "platform/registry/registry.h"

// The default value of a key below the parent, or "" when the key or its
// value is missing or the value is longer than 255 bytes.
std::string KeyDefaultValue(platform::RegKey parent, const char *subKey);
// Sets the default value (text) of a key below the parent, made when
// missing; failures are ignored.
void SetKeyDefaultValue(platform::RegKey parent, const char *subKey, const std::string &value);
