// The text of a packed version word: major (two BCD digits), point, minor,
// the fix level after a second point when not 0, then for development,
// alpha and beta stages the letter d, a or b and the build number.
#include "zr/support.h"

void VersionToText(uInt32 version, PStr text) {
  uInt8 *out = text + 1;
  auto digit = [&](uInt32 nibble) { *out++ = uInt8('0' + (nibble & 0xF)); };
  if (version >> 28) digit(version >> 28);
  digit(version >> 24);
  *out++ = '.';
  digit(version >> 20);
  if ((version >> 16) & 0xF) {
    *out++ = '.';
    digit(version >> 16);
  }
  const uInt32 stage = (version >> 8) & 0xFF;
  const char letter = stage == 0x20 ? 'd' : stage == 0x40 ? 'a' : stage == 0x60 ? 'b' : 0;
  if (letter) {
    *out++ = uInt8(letter);
    const uInt32 build = version & 0xFF;
    if (build >> 4) digit(build >> 4);
    if (build) digit(build);
  }
  text[0] = uInt8(out - text - 1);
}
