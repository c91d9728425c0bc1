// Backslash codes: the escapes that formatted output, the format parsers
// and the text display share. Hexadecimal digits are '0'-'9' and 'A'-'F'
// only, so a lower-case letter after a backslash is always a letter code.
#include "zr/strings.h"

namespace {
int32 HexValue(uInt8 c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The letter of the two-character code of a control byte, or 0.
uInt8 LetterCode(uInt32 c) {
  switch (c) {
    case 0x08: return 'b';
    case 0x09: return 't';
    case 0x0A: return 'n';
    case 0x0C: return 'f';
    case 0x0D: return 'r';
    case 0x20: return 's';
    case '\\': return '\\';
    default: return 0;
  }
}
}  // namespace

uInt8 ParseBackslashCode(const uInt8 **cursor, const uInt8 *end) {
  const uInt8 *p = *cursor;
  if (p >= end) return 0;
  if (*p != '\\' || p + 1 == end) {
    *cursor = p + 1;
    return *p;
  }
  uInt8 code = p[1];
  int32 high = HexValue(code);
  if (high >= 0) {
    int32 low = p + 2 < end ? HexValue(p[2]) : -1;
    if (low >= 0) {
      *cursor = p + 3;
      return uInt8(high * 16 + low);
    }
    *cursor = p + 2;
    return uInt8(high);
  }
  *cursor = p + 2;
  switch (code) {
    case 'b': return 0x08;
    case 'f': return 0x0C;
    case 'n': return 0x0A;
    case 'r': return 0x0D;
    case 's': return 0x20;
    case 't': return 0x09;
    default: return code;
  }
}

int32 EncodeBackslashCode(uInt8 **cursor, uInt8 byte) {
  uInt8 out[3];
  int32 count;
  if (uInt8 letter = LetterCode(byte)) {
    out[0] = '\\';
    out[1] = letter;
    count = 2;
  } else if ((byte >= 0x21 && byte <= 0x5B) || (byte >= 0x5D && byte <= 0x7E)) {
    out[0] = byte;
    count = 1;
  } else {
    out[0] = '\\';
    out[1] = uInt8(HexChar(byte >> 4));
    out[2] = uInt8(HexChar(byte));
    count = 3;
  }
  if (cursor) {
    for (int32 i = 0; i < count; ++i) (*cursor)[i] = out[i];
    *cursor += count;
  }
  return count;
}

int32 EncodeBackslashCode16(uInt16 **cursor, uInt16 unit) {
  uInt8 letter = LetterCode(unit);
  if (cursor) {
    if (letter) {
      (*cursor)[0] = '\\';
      (*cursor)[1] = letter;
      *cursor += 2;
    } else {
      (*cursor)[0] = unit;
      *cursor += 1;
    }
  }
  return letter ? 4 : 2;
}
