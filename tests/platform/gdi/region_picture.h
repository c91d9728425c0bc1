// Sets of pixels as text pictures, for the rasterisers' tests: one
// character a pixel, '#' in the set and '.' out, rows ending in '\n'; the
// goldens are written with Rows, row by row, by hand. And the box that
// lets a rasteriser make every pixel (the drawing layer's own).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/gdi/gdi_internal.h"

namespace region_picture {
using platform::gdi_detail::kWholePlane;

// The pixels of the box.
inline std::string Picture(const platform::gdi_detail::Region &region, const platform::RECT &box) {
  std::string out;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) out += region.Contains(x, y) ? '#' : '.';
    out += '\n';
  }
  return out;
}

inline std::string Rows(std::initializer_list<const char *> rows) {
  std::string out;
  for (const char *row : rows) out += std::string(row) + '\n';
  return out;
}
}  // namespace region_picture
