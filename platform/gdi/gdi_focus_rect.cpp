// The key-focus rectangle: every other pixel of the rect's outline
// inverted, starting at its top-left corner, so that drawing it twice
// leaves the pixels as they were.
#include "platform/gdi/gdi.h"

namespace platform {

bool DrawFocusRect(HDC dc, const RECT *rect) {
  if (!rect || rect->right <= rect->left || rect->bottom <= rect->top) return false;
  const int32_t left = rect->left, top = rect->top, right = rect->right - 1, bottom = rect->bottom - 1;
  bool drawn = true;
  auto dot = [&](int32_t x, int32_t y) {
    if ((x - left + y - top) % 2 == 0) drawn = PatBlt(dc, x, y, 1, 1, DSTINVERT) && drawn;
  };
  // Each outline pixel once, even where the rect is one pixel high or wide.
  for (int32_t y = top; y <= bottom; ++y) {
    if (y == top || y == bottom) {
      for (int32_t x = left; x <= right; ++x) dot(x, y);
    } else {
      dot(left, y);
      if (right != left) dot(right, y);
    }
  }
  return drawn;
}

}  // namespace platform
