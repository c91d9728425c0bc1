// Integer division rounded down and up, for the rasterisers, whose
// numerators may be negative.
#pragma once

#include <cstdint>

namespace platform::gdi_detail {
// floor(a / b) and ceil(a / b) for b > 0.
inline int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return q * b > a ? q - 1 : q;
}
inline int64_t CeilDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return q * b < a ? q + 1 : q;
}
}  // namespace platform::gdi_detail
