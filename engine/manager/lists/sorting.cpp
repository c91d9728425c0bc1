// The engine's quicksort: non-recursive, with median-of-three pivots.
//
// Ranges waiting to be sorted sit on an explicit stack. After each
// partition the larger part is pushed and the smaller one is sorted next,
// so the stack never holds more than log2(count) ranges.
//
// Partitioning (Sedgewick's scheme): the median of the first, middle and
// last elements is moved next to the last one and becomes the pivot. A
// cursor walks up from the start and stops at the first element not below
// the pivot; a second walks down from the pivot and stops at the first
// element not above it; the two are exchanged until the cursors meet, and
// the pivot is then exchanged into the meeting place. Elements equal to
// the pivot stop both cursors, so input full of duplicates splits evenly.
// With a consistent comparator the median ordering guarantees that both
// walks stop inside the range; a comparator that contradicts itself gets
// no such guarantee, so both cursors are also bounded by the range.
#include <cstring>

#include "zr/sorting.h"

namespace {

// Exchanges elementSize bytes, in units chosen once per sort: bytes for an
// odd size, 16-bit units for an even size that is not a multiple of 4,
// else 32-bit units.
class Exchanger {
 public:
  explicit Exchanger(int32 elementSize) : size_(elementSize) {}

  void operator()(uInt8 *a, uInt8 *b) const {
    if (size_ & 1) {
      Swap<uInt8>(a, b);
    } else if (size_ & 2) {
      Swap<uInt16>(a, b);
    } else {
      Swap<uInt32>(a, b);
    }
  }

 private:
  template <typename Unit>
  void Swap(uInt8 *a, uInt8 *b) const {
    for (int32 i = 0; i < size_; i += int32(sizeof(Unit))) {
      Unit x, y;
      memcpy(&x, a + i, sizeof x);
      memcpy(&y, b + i, sizeof y);
      memcpy(a + i, &y, sizeof y);
      memcpy(b + i, &x, sizeof x);
    }
  }

  int32 size_;
};

constexpr int32 kRangeStackSize = 512;

template <typename Compare>
void QuickSort(uInt8 *base, int32 count, int32 elementSize, int32 stride, Compare compare) {
  if (count < 2 || elementSize <= 0 || stride <= 0) return;
  const Exchanger exchange(elementSize);
  const size_t step = size_t(stride);
  auto orderPair = [&](uInt8 *a, uInt8 *b) {
    if (compare(a, b) > 0) exchange(a, b);
  };

  struct Range {
    uInt8 *lo, *hi;
  } stack[kRangeStackSize];
  int32 depth = 0;
  uInt8 *lo = base;
  uInt8 *hi = base + step * size_t(count - 1);
  for (;;) {
    const size_t n = size_t(hi - lo) / step + 1;
    if (n <= 3) {
      if (n == 2) {
        orderPair(lo, hi);
      } else if (n == 3) {
        orderPair(lo, lo + step);
        orderPair(lo, hi);
        orderPair(lo + step, hi);
      }
      if (depth == 0) return;
      --depth;
      lo = stack[depth].lo;
      hi = stack[depth].hi;
      continue;
    }

    uInt8 *mid = lo + step * ((n - 1) / 2);
    orderPair(lo, mid);
    orderPair(lo, hi);
    orderPair(mid, hi);
    uInt8 *pivot = hi - step;
    exchange(mid, pivot);
    uInt8 *i = lo;
    uInt8 *j = pivot;
    for (;;) {
      do i += step;
      while (i < pivot && compare(i, pivot) < 0);
      do j -= step;
      while (j > lo && compare(j, pivot) > 0);
      if (i >= j) break;
      exchange(i, j);
    }
    if (i != pivot) exchange(i, pivot);

    // The larger part waits on the stack (when it has more than one
    // element); the smaller one, with the pivot's place, goes next.
    if (i - lo > hi - i) {
      if (i - lo > ptrdiff_t(step)) stack[depth++] = {lo, i - step};
      lo = i;
    } else {
      if (hi - i > ptrdiff_t(step)) stack[depth++] = {i + step, hi};
      hi = i;
    }
  }
}

}  // namespace

void QSort(void *base, int32 count, int32 elementSize, CompareProcPtr compare) {
  QSort2(base, count, elementSize, elementSize, compare);
}

void QSort2(void *base, int32 count, int32 elementSize, int32 stride, CompareProcPtr compare) {
  QuickSort(static_cast<uInt8 *>(base), count, elementSize, stride,
            [compare](const void *a, const void *b) { return compare(a, b); });
}

void QSortCtx(void *base, int32 count, int32 elementSize, CompareCtxProcPtr compare, void *context) {
  QuickSort(static_cast<uInt8 *>(base), count, elementSize, elementSize,
            [compare, context](const void *a, const void *b) { return compare(a, b, context); });
}
