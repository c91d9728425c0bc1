// The mark drawn where a colour is transparent (a colour box showing the
// transparent colour): a "T" in the rect.
#include "zr/control_looks.h"
#include "zr/draw.h"

void TransparentColorMark(const Rect *rect, int32 flag) {
  const int32 w = rect->right - rect->left, h = rect->bottom - rect->top;
  if (w < 3 || h < 3) return;
  DSelectNormPen(flag ? 0x000000 : 0xFFFFFF, 0);
  const int32 barRow = rect->top + 1 + (h - 2) / 3;
  const Rect bar{int16(barRow), int16(rect->left + 1), int16(barRow + 1), int16(rect->right - 1)};
  DPaintRect(&bar);
  const int32 stemColumn = rect->left + w / 2;
  const Rect stem{int16(barRow), int16(stemColumn), int16(rect->bottom - 1), int16(stemColumn + 1)};
  DPaintRect(&stem);
}
