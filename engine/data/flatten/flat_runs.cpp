// Runs of numbers converted through a byte-order table item by item, the
// runs of one value that are not reversed in place, and values of a plan
// of runs converted a block at a time.
#include <algorithm>
#include <chrono>

#include "data/flatten/flatten_internal.h"

namespace {
// The shortest of three timings of a reversal of the 8-byte items of a
// 16 KiB run, by the SSSE3 loop or item by item.
std::chrono::steady_clock::duration TimeSwapRun(bool ssse3) {
  constexpr int32 kBytes = 16 << 10;
  static uInt8 from[kBytes], to[kBytes];
  auto best = std::chrono::steady_clock::duration::max();
  for (int trial = 0; trial < 3; ++trial) {
    const auto start = std::chrono::steady_clock::now();
    if (ssse3)
      SwapRunSSSE3(from, to, kBytes / 16, 8);
    else
      SwapItems(from, to, kBytes / 8, 8);
    best = std::min(best, std::chrono::steady_clock::now() - start);
  }
  return best;
}
// Converts values of size bytes by the byte shuffle order, one 16-byte
// load, shuffle and store each, as long as a value's 16 bytes lie within
// the count values: the number of values converted. Each store reaches
// into the values after it with their bytes as they were, which their
// own conversion then overwrites.
__attribute__((target("ssse3"))) int32 ShuffleValuesSSSE3(const uInt8 *from, uInt8 *to, int32 count, int32 size,
                                                          const uInt8 *order) {
  const __m128i shuffle = _mm_loadu_si128(reinterpret_cast<const __m128i *>(order));
  const int64 bytes = int64(count) * size;
  if (bytes < 16) return 0;
  const int32 n = int32((bytes - 16) / size) + 1;
  for (int32 i = 0; i < n; ++i, from += size, to += size)
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to),
                     _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(from)), shuffle));
  return n;
}

}  // namespace

bool SwapRunUsesSSSE3() {
  static const bool faster = __builtin_cpu_supports("ssse3") && TimeSwapRun(true) < TimeSwapRun(false);
  return faster;
}

void ConvertRunThroughTable(FlatOp op, const uInt8 *from, int32 fromStride, uInt8 *to, int32 toStride, int32 n,
                            int32 items, bool toFlat, const Endianizer *table) {
  void (*convert)(const void *, void *) = nullptr;
  switch (op) {
    case FlatOp::Swap2: convert = toFlat ? table->Out16 : table->In16; break;
    case FlatOp::Swap4: convert = toFlat ? table->Out32 : table->In32; break;
    case FlatOp::Swap8: convert = toFlat ? table->Out64 : table->In64; break;
    case FlatOp::Extended: convert = toFlat ? table->OutExt : table->InExt; break;
    case FlatOp::Stamp: convert = toFlat ? table->Out128 : table->In128; break;
    default: return;
  }
  const int32 fromItem = toFlat ? MemoryItemSize(op) : FlatItemSize(op);
  const int32 toItem = toFlat ? FlatItemSize(op) : MemoryItemSize(op);
  for (int32 i = 0; i < n; ++i, from += fromStride, to += toStride)
    for (int32 k = 0; k < items; ++k) convert(from + k * fromItem, to + k * toItem);
}

void ConvertStepByRun(const FlatStep &step, const uInt8 *from, uInt8 *to, bool toFlat, const Endianizer *table) {
  const int32 bytes = step.items * FlatItemSize(step.op);
  ConvertRun(step.op, from, bytes, to, bytes, 1, step.items, toFlat, table);
}

void ConvertPlanRuns(const FlatPlan &plan, const uInt8 *from, uInt8 *to, int32 count, bool toFlat,
                     const Endianizer *table) {
  // 256 values of a few dozen bytes stay in the first-level cache while
  // every run of the plan passes over them.
  constexpr int32 kBlock = 256;
  const int32 fromSize = toFlat ? plan.size : plan.fixedFlat;
  const int32 toSize = toFlat ? plan.fixedFlat : plan.size;
  // Values that convert by one shuffle go a value at a time, which beats a
  // pass per run over strided fields; the last few, whose 16 bytes would
  // reach past the values, go by the runs below.
  if (plan.byValueOrder && table == &kBigEndianizer && SwapRunUsesSSSE3()) {
    const int32 done = ShuffleValuesSSSE3(from, to, count, plan.size, plan.valueOrder);
    from += int64(done) * plan.size, to += int64(done) * plan.size, count -= done;
  }
  for (int32 start = 0; start < count; start += kBlock) {
    const int32 n = std::min(kBlock, count - start);
    const uInt8 *values = from + int64(start) * fromSize;
    uInt8 *out = to + int64(start) * toSize;
    for (const FlatStep &step : plan.steps) {
      if (step.op == FlatOp::Clamp) {
        for (int32 i = 0; !toFlat && i < n; ++i)
          ClampEnum(out + i * toSize + step.offset, step.width, uInt32(step.items));
        continue;
      }
      const int32 fromAt = toFlat ? step.offset : step.flatOffset;
      const int32 toAt = toFlat ? step.flatOffset : step.offset;
      ConvertRun(step.op, values + fromAt, fromSize, out + toAt, toSize, n, step.items, toFlat, table);
    }
  }
}
