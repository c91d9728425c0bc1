// Wide (UTF-16) text as the engine's code page, for the places where the
// engine takes text from a wide-character interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {
// The units converted to the active code page; a character the page cannot
// express becomes '?'. count is the number of 16-bit units.
std::string WideToCodePage(const char16_t *text, size_t count);
// The bytes of the active code page as UTF-16 units in machine order,
// each character precomposed. False, with errno's value in *error, for
// bytes that are no text of the page (an invalid or cut character).
bool CodePageToWide(const uint8_t *bytes, size_t length, std::u16string *wide, int *error);
// Units before the first NUL unit.
size_t WideLength(const char16_t *text);
// Units in machine order before the first NUL unit of `size` bytes that
// need not hold one (an odd last byte is no unit).
size_t WideUnitsBeforeNul(const uint8_t *bytes, size_t size);
}  // namespace platform
