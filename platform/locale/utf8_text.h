// Short texts that cross to and from UTF-8 at the system's edge (names of
// Bluetooth radios, devices and services, window text), where a text must
// never be refused: a malformed byte sequence, or a character the other
// side cannot express, becomes '?' in the code page and U+FFFD in UTF-8
// and UTF-16.
#pragma once

#include <cstddef>
#include <string>

namespace platform {
std::string Utf8ToCodePage(const std::string &utf8);
std::string CodePageToUtf8(const std::string &text);
std::u16string Utf8ToWide(const std::string &utf8);
std::string WideToUtf8(const char16_t *text, size_t count);
// The same conversions into memory of the caller's, for long texts that
// should be neither copied nor grown: each writes its result to `out`
// (nothing when out is null) and returns its length in units or bytes. A
// text of `size` bytes of UTF-8 is at most `size` units.
size_t Utf8ToWideUnits(const char *utf8, size_t size, char16_t *out);
size_t WideToUtf8Bytes(const char16_t *text, size_t count, char *out);
}  // namespace platform
