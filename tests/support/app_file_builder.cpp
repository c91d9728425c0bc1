/*
 * Appends the library and then the trailer to a copy of the launcher, so the library's offset is
 * simply the launcher's size.
 */
#include "tests/support/app_file_builder.h"

#include <cstring>

Bytes BuildAppFile(const Bytes &launcher, const Bytes &library, uint32_t flags, uint32_t version) {
  Bytes out = launcher;
  const uint32_t offset = uint32_t(out.size());
  out.insert(out.end(), library.begin(), library.end());
  const size_t at = out.size();
  out.resize(at + 16, 0);
  std::memcpy(out.data() + at, "APPB", 4);
  PutBig32(out, at + 4, version);
  PutBig32(out, at + 8, flags);
  PutBig32(out, at + 12, offset);
  return out;
}
