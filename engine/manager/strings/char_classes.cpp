// Character classes and the case of single characters in the engine's code
// page.
#include "platform/locale/codepage.h"
#include "zr/strings.h"

Bool32 IsDigit(int32 c) {
  uInt8 b = uInt8(c);
  return b >= '0' && b <= '9';
}

Bool32 IsAlpha(int32 c) {
  uInt8 b = uInt8(c);
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

Bool32 IsPunct(int32 c) {
  uInt8 b = uInt8(c);
  return (b >= 0x21 && b <= 0x2F) || (b >= 0x3A && b <= 0x40) || (b >= 0x5B && b <= 0x60) ||
         (b >= 0x7B && b <= 0x7E);
}

// A value of 0..0xFFFF is one character (a single byte, or a lead byte and
// a trail byte); anything else, negative values included, is no character.
int32 ToUpper(int32 c) { return uInt32(c) > 0xFFFF ? c : int32(platform::CodePageUpper(uInt32(c))); }
int32 ToLower(int32 c) { return uInt32(c) > 0xFFFF ? c : int32(platform::CodePageLower(uInt32(c))); }

Bool32 IsLower(int32 c) {
  uInt8 b = uInt8(c);
  return ToUpper(b) != b;
}

Bool32 IsUpper(int32 c) {
  uInt8 b = uInt8(c);
  return ToLower(b) != b;
}

int32 HexChar(int32 n) { return "0123456789ABCDEF"[n & 15]; }
