// Short texts that cross to and from UTF-8 at the system's edge (names of
// Bluetooth radios, devices and services), where a name must never be
// refused: a malformed byte sequence, or a character the other side
// cannot express, becomes '?'.
#pragma once

#include <string>

namespace platform {
std::string Utf8ToCodePage(const std::string &utf8);
std::string CodePageToUtf8(const std::string &text);
}  // namespace platform
