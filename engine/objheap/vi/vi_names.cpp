// Names made from a VI's name: the name of a saved copy, and instance
// names, which identify one instance of a VI (a reentrant clone, say) by
// number:
//
//   "Instance " | number, right-aligned in 11 | name length, in 3 | name | " .vi"
//
// The fixed prefix and the two fields let a reader find the name again
// whatever it contains, so the stored length is trusted only as far as the
// title holds it.
#include <cstring>

#include "zr/files.h"
#include "zr/printf.h"
#include "zr/resources.h"
#include "zr/strings.h"
#include "zr/vi.h"

namespace {
constexpr char kSavedPrefix[] = "Saved   ";
constexpr int32 kSavedCopyMax = 245;

constexpr char kInstancePrefix[] = "Instance ";
constexpr int32 kPrefixLength = sizeof kInstancePrefix - 1;
constexpr int32 kNumberWidth = 11;
constexpr int32 kLengthWidth = 3;
constexpr int32 kSuffixLength = 4;  // " .vi"
constexpr int32 kInstanceFixed = kPrefixLength + kNumberWidth + kLengthWidth + kSuffixLength;

// The decimal number in a right-aligned field: leading spaces, then
// digits to the field's end. -1 for anything else.
int32 ReadField(const uInt8 *field, int32 width) {
  int32 at = 0;
  while (at < width && field[at] == ' ') ++at;
  if (at == width) return -1;
  int64_t value = 0;
  for (; at < width; ++at) {
    if (field[at] < '0' || field[at] > '9') return -1;
    value = value * 10 + (field[at] - '0');
    if (value > INT32_MAX) return -1;
  }
  return int32(value);
}
}  // namespace

void MakeSavedCopyName(const VI *vi, PStr out, Bool32 withPrefix) {
  uInt8 name[256];
  PStrCpy(name, VIName(vi));
  (void)PStrStripRezExt(name, kResTypeVI);
  out[0] = 0;
  if (withPrefix) CToPStr(kSavedPrefix, out);
  (void)PStrCat(out, name);
  if (out[0] > kSavedCopyMax) out[0] = kSavedCopyMax;
}

MgErr EncodeInstanceName(ConstPStr name, int32 number, PStr out) {
  out[0] = 0;
  if (!name || number < 1 || name[0] == 0 || name[0] + kInstanceFixed > 255) return kErrArg;
  PPrintf(out, "Instance %11d%3d%p .vi", int(number), int(name[0]), name);
  return kErrNone;
}

Bool32 DecodeInstanceName(ConstPStr title, PStr name, int32 *number) {
  if (!title || title[0] < kPrefixLength + kNumberWidth + kLengthWidth) return 0;
  if (StrNCaseCmp(reinterpret_cast<const char *>(title + 1), kInstancePrefix, kPrefixLength) != 0) return 0;
  const uInt8 *fields = title + 1 + kPrefixLength;
  const int32 value = ReadField(fields, kNumberWidth);
  const int32 length = ReadField(fields + kNumberWidth, kLengthWidth);
  if (value < 1 || length < 1) return 0;
  const int32 start = kPrefixLength + kNumberWidth + kLengthWidth;
  if (start + length > title[0]) return 0;
  name[0] = uInt8(length);
  std::memcpy(name + 1, title + 1 + start, size_t(length));
  *number = value;
  return 1;
}
