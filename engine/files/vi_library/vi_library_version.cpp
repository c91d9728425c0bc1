// Version words of library entries. Entries written by engines of either
// byte order exist, so a stored word that is not a valid version when read
// big-endian is tried in machine order too.
#include <cstring>

#include "platform/big_endian.h"
#include "zr/vi_library.h"

bool LibVersionValid(uInt32 version) {
  if (version <= 0xFFFFFF || version >= 0x11000000) return false;
  const uInt32 stage = (version >> 8) & 0xFF;
  return stage == 0x20 || stage == 0x40 || stage == 0x60 || stage == 0x80;
}

uInt32 LibReportedVersion(const uInt8 stored[4]) {
  const uInt32 big = platform::LoadBig32(stored);
  if (LibVersionValid(big)) return big;
  uInt32 asRead;
  std::memcpy(&asRead, stored, 4);
  return asRead;
}
