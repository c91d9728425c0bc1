// Character types: what the engine's word scanning needs to know of a
// character, in three sets. Set 1 holds the classic C classes, set 2 the
// number-related bidirectional categories, set 3 the East Asian and
// word-forming properties. Letters, digits, blanks, punctuation and
// controls come from the C library's wide-character classes under a UTF-8
// locale object (never the process's global locale); the rest from small
// tables of Unicode blocks. Safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Set 1: flags.
enum : uint16_t {
  kCharTypeUpper = 0x0001,
  kCharTypeLower = 0x0002,
  kCharTypeDigit = 0x0004,
  kCharTypeSpace = 0x0008,
  kCharTypePunct = 0x0010,
  kCharTypeControl = 0x0020,
  kCharTypeBlank = 0x0040,
  kCharTypeHexDigit = 0x0080,
  kCharTypeAlpha = 0x0100,
};

// Set 2: one category; only the ones that join numbers are told apart.
enum : uint16_t {
  kCharBidiOther = 0,
  kCharBidiEuropeanSeparator = 1,   // + - and their relatives
  kCharBidiEuropeanTerminator = 2,  // # $ % degree and currency signs
  kCharBidiCommonSeparator = 3,     // , . / : and the no-break space
};

// Set 3: flags.
enum : uint16_t {
  kCharExtNonSpacing = 0x0001,  // combining marks
  kCharExtSymbol = 0x0002,
  kCharExtKatakana = 0x0004,
  kCharExtHiragana = 0x0008,
  kCharExtHalfWidth = 0x0010,
  kCharExtFullWidth = 0x0020,
  kCharExtIdeograph = 0x0040,
  kCharExtKashida = 0x0080,
  kCharExtLexical = 0x0100,  // punctuation that belongs inside words (_ and apostrophes)
  kCharExtAlpha = 0x0200,    // letters of any script, kana included
};

struct CharTypes {
  uint16_t type1;
  uint16_t type2;
  uint16_t type3;
};

// The types of each of count UTF-16 units (machine order). Both units of a
// surrogate pair get the types of the character they make; a lone
// surrogate has none.
void CharTypesOfWide(const char16_t *units, size_t count, CharTypes *types);

// The types of the characters of length bytes of the active code page
// (platform/locale/codepage.h), one entry per character, at most room
// entries; the number of entries written. A character the page cannot
// decode has no types. With bytewise every byte is read alone, as a
// single-byte font reads text (a lead byte alone has no types).
size_t CharTypesOfCodePage(const uint8_t *bytes, size_t length, CharTypes *types, size_t room, bool bytewise);

}  // namespace platform
