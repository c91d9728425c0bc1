// The check of one file name: reserved characters, reserved device names
// and a trailing dot. Names that fail it are refused by every call that
// turns a path into a system file name, which also keeps a component from
// reaching outside its folder ("." and ".." end in a dot, '/' is
// reserved). A NUL byte would cut the system's name short and is reserved
// as well.
#include <cstring>

#include "platform/locale/codepage.h"
#include "zr/files.h"
#include "zr/strings.h"

namespace {
constexpr int32 kEndsWithDot = 0x20;
constexpr int32 kReservedCharacter = 0x04;
constexpr int32 kReservedName = 0x08;

bool IsReservedCharacter(uInt8 c) { return c == 0 || (c < 0x80 && std::strchr(":\"<>|*?/\\", c) != nullptr); }

bool IsReservedName(ConstPStr name) {
  static const char *const kNames[] = {"AUX", "CLOCK$", "CON", "NUL", "PRN"};
  char text[256];
  PToCStr(name, text);
  for (const char *reserved : kNames)
    if (StrCaseCmp(text, reserved) == 0) return true;
  return name[0] == 4 && (StrNCaseCmp(text, "COM", 3) == 0 || StrNCaseCmp(text, "LPT", 3) == 0) && IsDigit(name[4]);
}
}  // namespace

int32 FileNameChk(ConstPStr name, Path, int32 skip, PStr offending) {
  if (offending) offending[0] = 0;
  if (!name || name[0] == 0) return 2;
  if (skip) return 0;
  int32 bits = 0;
  const uInt8 *text = name + 1;
  const int32 length = name[0];
  if (text[length - 1] == '.') bits |= kEndsWithDot;
  for (int32 i = 0; i < length;) {
    const int32 step = int32(platform::CodePageCharLength(text + i, size_t(length - i)));
    if (step == 1 && IsReservedCharacter(text[i])) {
      bits |= kReservedCharacter;
      if (offending && offending[0] < 255) offending[++offending[0]] = text[i];
    }
    i += step;
  }
  if (IsReservedName(name)) bits |= kReservedName;
  return bits;
}
