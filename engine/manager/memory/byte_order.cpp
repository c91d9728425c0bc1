// In-place byte-order swaps.
#include "zr/byte_order.h"

#include <utility>

namespace {

void Reverse(void *p, int32 n) {
  uInt8 *b = static_cast<uInt8 *>(p);
  for (int32 i = 0, j = n - 1; i < j; ++i, --j) std::swap(b[i], b[j]);
}

}  // namespace

void SwapBW(void *word16) { Reverse(word16, 2); }

// Exchanges the two 16-bit halves and keeps the byte order inside each: bytes 0 1 2 3 become 2 3 0
// 1, where RevBL gives 3 2 1 0.
void SwapWL(void *word32) {
  uInt8 *b = static_cast<uInt8 *>(word32);
  std::swap(b[0], b[2]);
  std::swap(b[1], b[3]);
}

void RevBL(void *word32) { Reverse(word32, 4); }
void RevBQ(void *word64) { Reverse(word64, 8); }
