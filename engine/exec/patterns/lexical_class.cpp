// Lexical classes of bytes, and the C locale's white space.
#include "exec/patterns/patterns_internal.h"

int32 LexicalClass(uInt8 c) {
  if (c >= 0x80) return kLexNonAscii;
  if (c == ' ' || (c >= 9 && c <= 13)) return kLexWhiteSpace;
  if (c < ' ' || c == 0x7F) return kLexControl;
  if (c >= '0' && c <= '9') return kLexDigit;
  if (c >= 'A' && c <= 'Z') return kLexUpper;
  if (c >= 'a' && c <= 'z') return kLexLower;
  return kLexOther;
}

bool IsCWhiteSpace(uInt8 c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
