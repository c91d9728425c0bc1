// Concatenated Pascal-string lists: {i32 count, Pascal strings}.
#include <cstring>

#include "zr/debug.h"
#include "zr/strings.h"

// Steps over each string before the wanted one by its length byte plus one. An index outside the
// list is clamped to the nearest end; an empty list gives nullptr.
ConstPStr CPStrIndex(ConstPStr list, int32 index) {
  if (!list) {
    DAbort("NULL list passed to CPStrIndex");
    return nullptr;
  }
  int32 count;
  memcpy(&count, list, sizeof count);
  if (count <= 0) return nullptr;
  if (index < 0) index = 0;
  if (index > count - 1) index = count - 1;
  ConstPStr s = list + sizeof count;
  for (int32 i = 0; i < index; ++i) s += 1 + s[0];
  return s;
}
