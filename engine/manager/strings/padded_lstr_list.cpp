// Padded long-string lists: {i32 count, items {i32 length, bytes padded
// with zeros to a multiple of 4}}.
#include <cstring>

#include "zr/debug.h"
#include "zr/strings.h"

LStrPtr PaddedLStrListElt(const void *list, int32 index) {
  if (!list) {
    DAbort("invalid buf");
    return nullptr;
  }
  const uInt8 *p = static_cast<const uInt8 *>(list);
  int32 count;
  memcpy(&count, p, sizeof count);
  if (count <= 0) return nullptr;
  index = Pin(index, 0, count - 1);
  p += 4;
  for (int32 i = 0; i < index; ++i) {
    int32 length;
    memcpy(&length, p, sizeof length);
    p += 4 + ((length + 3) & ~3);
  }
  return reinterpret_cast<LStrPtr>(const_cast<uInt8 *>(p));
}
