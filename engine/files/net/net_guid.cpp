// GUIDs as text: the 36-character form of five lower-case hexadecimal
// groups 8-4-4-4-12; the first three groups are the numbers of the first
// three fields, the last two the eight bytes in order. The same order,
// byte by byte, is the 16-byte big-endian form in which service discovery
// carries UUIDs.
#include <cstring>

#include "files/net/net_internal.h"
#include "platform/big_endian.h"

namespace {
constexpr int kGroupStarts[] = {0, 9, 14, 19, 24};
constexpr int kDashes[] = {8, 13, 18, 23};
constexpr char kHex[] = "0123456789abcdef";

// The value of n hexadecimal digits at text, or -1.
int64 Hex(const char *text, int n) {
  int64 v = 0;
  for (int i = 0; i < n; ++i) {
    const int d = HexDigit(text[i]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

void PutHex(char *text, uInt64 value, int n) {
  for (int i = n - 1; i >= 0; --i, value >>= 4) text[i] = kHex[value & 0xF];
}
}  // namespace

MgErr GuidFromText(const char *text, ZrGuid *guid) {
  if (!text) return kErrArg;
  if (!guid) return kErrNone;
  if (strlen(text) != 36) return kNCErrGuidText;
  for (int i : kDashes)
    if (text[i] != '-') return kNCErrGuidText;
  const int64 d1 = Hex(text, 8), d2 = Hex(text + 9, 4), d3 = Hex(text + 14, 4);
  if (d1 < 0 || d2 < 0 || d3 < 0) return kNCErrGuidText;
  uInt8 bytes[8];
  for (int i = 0; i < 8; ++i) {
    const int64 b = Hex(text + (i < 2 ? 19 + 2 * i : 24 + 2 * (i - 2)), 2);
    if (b < 0) return kNCErrGuidText;
    bytes[i] = uInt8(b);
  }
  guid->data1 = uInt32(d1);
  guid->data2 = uInt16(d2);
  guid->data3 = uInt16(d3);
  memcpy(guid->data4, bytes, 8);
  return kErrNone;
}

MgErr GuidToText(ZrGuid guid, char *text) {
  if (!text) return kErrNone;
  PutHex(text + kGroupStarts[0], guid.data1, 8);
  PutHex(text + kGroupStarts[1], guid.data2, 4);
  PutHex(text + kGroupStarts[2], guid.data3, 4);
  for (int i = 0; i < 2; ++i) PutHex(text + kGroupStarts[3] + 2 * i, guid.data4[i], 2);
  for (int i = 0; i < 6; ++i) PutHex(text + kGroupStarts[4] + 2 * i, guid.data4[2 + i], 2);
  for (int i : kDashes) text[i] = '-';
  text[36] = 0;
  return kErrNone;
}

Bool32 GuidIsNil(ZrGuid guid) {
  static const ZrGuid nil{};
  return memcmp(&guid, &nil, sizeof guid) == 0;
}

ZrGuid NCGuidFromUuidBytes(const uInt8 bytes[16]) {
  ZrGuid guid;
  guid.data1 = platform::LoadBig32(bytes);
  guid.data2 = platform::LoadBig16(bytes + 4);
  guid.data3 = platform::LoadBig16(bytes + 6);
  memcpy(guid.data4, bytes + 8, 8);
  return guid;
}

void NCGuidToUuidBytes(const ZrGuid &guid, uInt8 bytes[16]) {
  platform::StoreBig32(bytes, guid.data1);
  platform::StoreBig16(bytes + 4, guid.data2);
  platform::StoreBig16(bytes + 6, guid.data3);
  memcpy(bytes + 8, guid.data4, 8);
}
