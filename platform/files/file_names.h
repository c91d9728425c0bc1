// File names cross to the system as UTF-8; the engine's text is in its code
// page. These convert one whole name or path text.
#pragma once

#include <string>

namespace platform {
// False when the text holds a character the other side cannot express.
[[nodiscard]] bool FileNameToSystem(const std::string &engineText, std::string *systemText);
[[nodiscard]] bool FileNameFromSystem(const std::string &systemText, std::string *engineText);
}  // namespace platform
