#include "draw/render/render_tiles.h"

int32 RMTileCount(int32 size) {
  int32 k = 1;
  while (size / k > kRMMaxTileStep) ++k;
  return k;
}

void RMTileSpan(int32 origin, int32 size, int32 count, int32 i, int32 *start, int32 *end, bool shareEdges) {
  const int32 step = size / count;
  *start = origin + i * step;
  // The last tile reaches the end even when size / count left a remainder
  // of more than one pixel: no column of the rect is ever skipped.
  *end = i == count - 1 ? origin + size : *start + step + (shareEdges ? 1 : 0);
  if (*end > origin + size) *end = origin + size;
}

Rect RMTileOf(const Rect &rect, int32 columns, int32 rows, int32 column, int32 row, bool shareEdges) {
  int32 left, right, top, bottom;
  RMTileSpan(rect.left, RectWidth(&rect), columns, column, &left, &right, shareEdges);
  RMTileSpan(rect.top, RectHeight(&rect), rows, row, &top, &bottom, shareEdges);
  return Rect{int16(top), int16(left), int16(bottom), int16(right)};
}
