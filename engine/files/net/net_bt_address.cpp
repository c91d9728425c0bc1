// Bluetooth device addresses as text: six two-digit lower-case hexadecimal
// bytes separated by colons, most significant first.

#include "files/net/net_internal.h"

namespace {
}  // namespace

// Shifts the fields into one 48-bit value: 00:11:22:33:44:55 gives out[0] = 0x22334455 and out[1]
// = 0x0011. NULL or empty text succeeds with both words 0, and a refused text leaves them 0 too.
MgErr NCBtAddrFromText(const char *text, uInt32 *out) {
  if (!out) return kErrArg;
  out[0] = out[1] = 0;
  if (!text || !*text) return kErrNone;
  uInt64 value = 0;
  const char *p = text;
  for (int field = 0; field < 6; ++field) {
    if (field && *p++ != ':') return kNCErrHostNotFound;
    int digits = 0, byte = 0;
    while (digits < 2 && HexDigit(*p) >= 0) byte = byte * 16 + HexDigit(*p++), ++digits;
    // One digit is enough for a field, none is refused.
    if (!digits) return kNCErrHostNotFound;
    value = value << 8 | uInt64(byte);
  }
  out[0] = uInt32(value);
  out[1] = uInt32(value >> 32);
  return kErrNone;
}

// The caller's buffer needs 18 bytes: 12 digits, 5 colons and the terminator. Bits of high above
// the lower 16 are ignored.
MgErr NCBtAddrToText(uInt32 low, uInt32 high, char *text) {
  if (!text) return kErrArg;
  static const char kHex[] = "0123456789abcdef";
  const uInt64 value = uInt64(high & 0xFFFF) << 32 | low;
  char *p = text;
  for (int shift = 40; shift >= 0; shift -= 8) {
    const unsigned byte = unsigned(value >> shift) & 0xFF;
    *p++ = kHex[byte >> 4];
    *p++ = kHex[byte & 0xF];
    if (shift) *p++ = ':';
  }
  *p = 0;
  return kErrNone;
}
