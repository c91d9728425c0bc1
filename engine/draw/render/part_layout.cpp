/*
 * Decides, one axis at a time, which pixels of a part are rendered and which image pixel each of
 * them shows, then fills the render buffer to match. RMLayoutAxis settles the mode, the area and
 * the image size. Once the image has been rendered at the area's start, RMStretchPart and
 * RMTilePart copy it over the area, asking Source about each column or row. The spreading relies
 * on the layout having made the area at least as large as the image.
 */
#include "draw/render/part_layout.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "draw/render/part_models.h"
#include "draw/render/part_renderer.h"
#include "zr/debug.h"

int32 RMAxisLayout::Source(int32 s) const {
  switch (mode) {
    case RMAxisMode::kPlain: return s;
    case RMAxisMode::kStretch: {
      if (boundsSize <= image) return s;
      // With image 5 and bounds 12, left and right are both 2: pixels 0 and 1 stay, 10 and 11 show
      // 3 and 4, and 2 to 9 repeat pixel 2.
      const int32 left = image / 2, right = image - left - 1;
      if (s < left) return s;
      if (s >= boundsSize - right) return s - (boundsSize - image);
      return left;
    }
    case RMAxisMode::kTile: {
      // Counted from the end with image 4, period 5 and bounds 12, pixel 11 has m = 0 and shows 3,
      // pixel 8 shows 0, and pixel 7 has m = 4, a gap.
      const int32 m = (fromEnd ? boundsSize - 1 - s : s) % period;
      if (m >= image) return -1;
      return fromEnd ? image - 1 - m : m;
    }
  }
  return s;
}

RMAxisLayout RMLayoutAxis(char axis, uInt32 flags, int32 size, int32 drawStart, int32 drawEnd, int16 tray, int16 tile,
                          int16 gap) {
  RMAxisLayout a;
  a.boundsSize = size;
  a.start = drawStart, a.end = drawEnd;
  a.image = size;
  const bool trayUsed = tray != kRMNotUsed;
  int32 traySize = trayUsed && tray > 0 ? tray : 0;
  // Tiling is tried before stretching. A tile size of zero or less leaves the mode plain, so
  // stretching can still apply.
  if ((flags & kRMTile) && tile != kRMNotUsed) {
    if (tile <= 0) {
      DInternalWarn("%cTileSize is zero", axis);
    } else {
      if (trayUsed && tile < tray) DInternalWarn("%cTileSize is less than %cTraySize", axis, axis);
      a.mode = RMAxisMode::kTile;
      a.period = int32(tile) + (gap == kRMNotUsed || gap < 0 ? 0 : gap);
      a.image = std::min<int32>(tile, size);
      a.fromEnd = axis == 'y';
    }
  }
  if (a.mode == RMAxisMode::kPlain && (flags & kRMStretch) && trayUsed) {
    if (traySize == 0) {
      DInternalWarn("%cTraySize is zero", axis);
      traySize = 1;
    }
    a.mode = RMAxisMode::kStretch;
    a.image = std::min(traySize, size);
  }
  if (a.mode == RMAxisMode::kPlain) return a;
  // Widen a small redraw so that it holds both ends of the tray and a
  // whole period; an edge that comes within half a tray of the bounds'
  // edge goes onto it.
  const auto widen = [&a, size](int32 by) {
    a.start = std::max<int32>(0, a.start - by);
    a.end = std::min<int32>(size, a.end + by);
  };
  // With tray 20 and bounds 100, a redraw of [40, 50) grows by 21 on both sides to [19, 71),
  // clamped to the bounds where needed.
  if (traySize > 0 && a.Rendered() <= traySize) widen(traySize + 1);
  if (a.mode == RMAxisMode::kTile && a.Rendered() < a.period) widen(a.period);
  if (traySize > 0) {
    if (a.start <= traySize / 2) a.start = 0;
    if (size - a.end <= traySize / 2) a.end = size;
  }
  // A part no larger than its image is rendered whole, unspread.
  if (a.image >= size) a.mode = RMAxisMode::kPlain, a.image = size;
  return a;
}

namespace {
// Rows are counted from the top but stored bottom-up, so in a buffer 10 high, row 0 is the tenth
// in memory. Margins count in both coordinates.
uInt8 *BufferPixel(const RMPartBuffer &b, int32 column, int32 rowFromTop) {
  return b.pixels + 4 * (size_t(b.height - 1 - rowFromTop) * size_t(b.width) + size_t(column));
}

// Spreads the image at the area's start over the area, across (columns)
// or down (rows).
bool SpreadAcross(const RMPartBuffer &b, const RMAxisLayout &x) {
  if (x.image > x.Rendered()) return false;  // the layout keeps the area at least the image
  // The image lies inside the area being written, so it is copied out before its pixels are
  // overwritten.
  std::vector<uInt8> image;
  try {
    image.resize(size_t(x.image) * 4);
  } catch (const std::bad_alloc &) {
    return false;
  }
  // Rows in the top and bottom margins are spread as well; the margin columns are left alone.
  for (int32 row = 0; row < b.height; ++row) {
    uInt8 *line = BufferPixel(b, b.margin, row);
    std::memcpy(image.data(), line, image.size());
    for (int32 c = 0; c < x.Rendered(); ++c) {
      const int32 k = x.Source(x.start + c);
      if (k < 0)
        std::memset(line + 4 * c, 0, 4);
      else
        std::memcpy(line + 4 * c, &image[4 * size_t(k)], 4);
    }
  }
  return true;
}

bool SpreadDown(const RMPartBuffer &b, const RMAxisLayout &y) {
  if (y.image > y.Rendered()) return false;
  const size_t rowBytes = size_t(b.width) * 4;
  std::vector<uInt8> image;
  try {
    image.resize(size_t(y.image) * rowBytes);
  } catch (const std::bad_alloc &) {
    return false;
  }
  for (int32 k = 0; k < y.image; ++k)
    std::memcpy(&image[size_t(k) * rowBytes], BufferPixel(b, 0, b.margin + k), rowBytes);
  for (int32 t = 0; t < y.Rendered(); ++t) {
    const int32 k = y.Source(y.start + t);
    uInt8 *line = BufferPixel(b, 0, b.margin + t);
    if (k < 0)
      std::memset(line, 0, rowBytes);
    else
      std::memcpy(line, &image[size_t(k) * rowBytes], rowBytes);
  }
  return true;
}

// Handles only the axes in the given mode, so a part stretched one way and tiled the other needs
// both RMStretchPart and RMTilePart.
bool SpreadAxes(const RMPartBuffer &b, const RMAxisLayout &x, const RMAxisLayout &y, RMAxisMode mode) {
  if (x.mode == mode && !SpreadAcross(b, x)) return false;
  if (y.mode == mode && !SpreadDown(b, y)) return false;
  return true;
}
}  // namespace

bool RMStretchPart(const RMPartBuffer &buffer, const RMAxisLayout &x, const RMAxisLayout &y) {
  return SpreadAxes(buffer, x, y, RMAxisMode::kStretch);
}

bool RMTilePart(const RMPartBuffer &buffer, const RMAxisLayout &x, const RMAxisLayout &y) {
  return SpreadAxes(buffer, x, y, RMAxisMode::kTile);
}
