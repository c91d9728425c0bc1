// Reading INI files in place of the platform's private-profile functions.
// A section starts with a line "[name]"; keys are "key=value" lines; names
// compare without regard to ASCII case; blanks around keys and values are
// trimmed; lines starting with ';' are comments.
#pragma once

#include <optional>
#include <string>

namespace platform {
// The value of key in section of the file, or nothing when the file, the
// section or the key is missing.
std::optional<std::string> ProfileGetString(const std::string &file, const std::string &section,
                                            const std::string &key);
}  // namespace platform
