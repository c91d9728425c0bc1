// Tests of one character, as 16-bit units in a Unicode font's run and as
// bytes in any other.
#include "ui/text/chars/text_char_kind.h"
#include "ui/text/text_record_fields.h"
#include "zr/text_chars.h"

namespace {
constexpr uInt16 kPredicateIdeographicSpace = 0x3000;

// The character at bytes: its unit in a Unicode run, else its first byte.
uInt16 CharPredicateCode(const uInt8 *bytes, FontIndex font, bool *unicode) {
  *unicode = TextCharKindOf(font) == TextCharKind::kUnicode;
  return *unicode ? TextUnitAt(bytes) : bytes[0];
}
}  // namespace

bool TXIsBlank(const uInt8 *bytes, FontIndex font) {
  bool unicode;
  const uInt16 c = CharPredicateCode(bytes, font, &unicode);
  return c == ' ' || c == '\t' || (unicode && c == kPredicateIdeographicSpace);
}

bool TXIsBreakAfter(const uInt8 *bytes, FontIndex font) {
  bool unicode;
  switch (CharPredicateCode(bytes, font, &unicode)) {
    case '+':
    case ',':
    case '-':
    case '/':
    case ':':
    case '\\': return true;
    default: return false;
  }
}

bool TXIsCR(const uInt8 *bytes, FontIndex font) {
  bool unicode;
  return CharPredicateCode(bytes, font, &unicode) == '\r';
}

bool TXIsLF(const uInt8 *bytes, FontIndex font) {
  bool unicode;
  return CharPredicateCode(bytes, font, &unicode) == '\n';
}

bool TXIsLineEnd(const uInt8 *bytes, FontIndex font) { return TXIsCR(bytes, font) || TXIsLF(bytes, font); }

bool TXLineEndAt(TextRecHandle record, const uInt8 *bytes) {
  const int32 offset = int32(bytes - textrec::TextBytes(record));
  return TXIsLineEnd(bytes, TRunAt(record, offset)->font);
}
