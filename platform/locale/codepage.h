// The engine's text is bytes in one active code page: Windows-1252 unless a
// single- or double-byte page is selected. This layer answers what the
// engine's character functions need of that page: the case partner of a
// character and the byte length of a character. Selection happens at
// start-up, before other threads use text; lookups take no lock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {
// Makes the page of that iconv name ("CP1252", "CP932", ...) the active
// one, building its tables the first time. False when the page is unknown
// or has characters longer than two bytes; the active page then stays.
bool CodePageSelect(const char *name);

// Case of one character: a value up to 0xFF is a single byte, a value up
// to 0xFFFF is a double-byte character {lead byte << 8 | trail byte}. A
// value that is no character of the page, or whose partner is not a
// character of the same length in the page, comes back unchanged.
uint32_t CodePageUpper(uint32_t character);
uint32_t CodePageLower(uint32_t character);

// Converts length bytes in place, one character at a time.
void CodePageUpperBuf(uint8_t *bytes, size_t length);
void CodePageLowerBuf(uint8_t *bytes, size_t length);

// The iconv name of the active page ("CP1252", ...), for converting text
// at the system's edges.
const char *CodePageName();

// Byte length of the character that starts text, with remaining bytes
// readable (at least 1): 2 for a lead byte followed by a trail byte that is
// not NUL, else 1.
size_t CodePageCharLength(const uint8_t *text, size_t remaining);
}  // namespace platform
