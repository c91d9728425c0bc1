// Folder names kept as text values of the key store.
//
// A folder value is read into a buffer of the system's path limit (260
// bytes). Only a text value whose terminating NUL lies within those bytes
// is a folder name: a value of another type, a longer one or one without
// its NUL is refused, so no reader ever runs past what the store gave.
#pragma once

#include <string>

#include "platform/registry/registry.h"

namespace platform {

constexpr uint32_t kRegFolderTextBytes = 260;

// The text of the value under the key of the root into *text (without its
// NUL): false when the key cannot be opened or the value is missing, not
// text, or not ended within kRegFolderTextBytes bytes.
[[nodiscard]] bool RegReadFolderText(RegKey root, const char *subKey, const char *name, std::string *text);

}  // namespace platform
