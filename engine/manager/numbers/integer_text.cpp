// Integer texts in decimal, hexadecimal, octal and base 2, without leading
// zeros.
#include "zr/number_text.h"

int32 UInt64ToRadixStr(uInt64 value, int32 radix, char *buffer) {
  char digits[64];
  int32 count = 0;
  const auto base = uInt32(radix);
  // 64-bit division is a library call on a 32-bit machine: it is used only
  // while the value is wider than 32 bits.
  while (value > 0xFFFFFFFFu) {
    digits[count++] = "0123456789ABCDEF"[value % base];
    value /= base;
  }
  auto narrow = uInt32(value);
  do {
    digits[count++] = "0123456789ABCDEF"[narrow % base];
    narrow /= base;
  } while (narrow != 0);
  for (int32 i = 0; i < count; ++i) buffer[i] = digits[count - 1 - i];
  buffer[count] = '\0';
  return count;
}

int32 Int64ToDecStr(int64 value, char *buffer) {
  if (value >= 0) return UInt64ToRadixStr(uInt64(value), 10, buffer);
  buffer[0] = '-';
  return 1 + UInt64ToRadixStr(0 - uInt64(value), 10, buffer + 1);
}

int32 IntToDecStr(int32 value, char *buffer) { return Int64ToDecStr(value, buffer); }
int32 UIntToDecStr(uInt32 value, char *buffer) { return UInt64ToRadixStr(value, 10, buffer); }
int32 UIntToHexStr(uInt32 value, char *buffer) { return UInt64ToRadixStr(value, 16, buffer); }
int32 UIntToOctStr(uInt32 value, char *buffer) { return UInt64ToRadixStr(value, 8, buffer); }
int32 UIntToBinStr(uInt32 value, char *buffer) { return UInt64ToRadixStr(value, 2, buffer); }
