// Short texts that cross to and from UTF-8 at the system's edge (names of
// Bluetooth radios, devices and services, window text), where a text must
// never be refused: a malformed byte sequence, or a character the other
// side cannot express, becomes '?' in the code page and U+FFFD in UTF-8
// and UTF-16.
#pragma once

#include <string>

namespace platform {
std::string Utf8ToCodePage(const std::string &utf8);
std::string CodePageToUtf8(const std::string &text);
std::u16string Utf8ToWide(const std::string &utf8);
std::string WideToUtf8(const char16_t *text, size_t count);
}  // namespace platform
