// Wide (UTF-16) text as the engine's code page, for the places where the
// engine takes text from a wide-character interface.
#pragma once

#include <cstddef>
#include <string>

namespace platform {
// The units converted to the active code page; a character the page cannot
// express becomes '?'. count is the number of 16-bit units.
std::string WideToCodePage(const char16_t *text, size_t count);
// Units before the first NUL unit.
size_t WideLength(const char16_t *text);
}  // namespace platform
