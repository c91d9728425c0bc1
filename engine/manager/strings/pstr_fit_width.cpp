// Shortening a Pascal string to a width, with an ellipsis.
#include <cstring>

#include "zr/strings.h"

namespace {
int32 Width(const uInt8 *bytes, int32 length, FontIndex font) {
  TextSize size;
  TTextSize(bytes, length, font, &size);
  return size.width;
}
}  // namespace

// Keeps one byte fewer of the start each round until the start and "..."
// fit. The first round keeps at most 252 bytes, so the result never grows
// past the 255 bytes a Pascal string can hold.
void PStrFitWidth(FontIndex font, int32 width, PStr s) {
  int32 length = s[0];
  if (length <= 4 || Width(s + 1, length, font) <= width) return;
  int32 kept = Min(length - 1, 252);
  for (;; --kept) {
    memcpy(s + 1 + kept, "...", 3);
    if (kept == 1 || Width(s + 1, kept + 3, font) <= width) break;
  }
  s[0] = uInt8(kept + 3);
}
