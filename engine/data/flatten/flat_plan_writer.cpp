// Writing values by their plan. Values of runs only are written into one
// reservation. Values with strings go a block at a time, into one
// reservation each: one pass over the places of the block's strings sizes
// it, and the block is written while its values are still in the cache,
// without checking its room again. Plans that leave datums to the walk
// reserve run by run and hand those datums over.
#include <algorithm>
#include <cstring>

#include "data/flatten/flatten_internal.h"
#include "data/layout/layout.h"
#include "zr/flatten.h"

namespace {

// Values of a plan with strings written per reservation.
constexpr int32 kBlock = 256;

// The count of the string whose handle is at slot (0 for none).
inline int32 StringLengthAt(const uInt8 *slot) {
  const UHandle h = LoadHandle(slot);
  return h ? LoadField<int32>(*h) : 0;
}

// The flat bytes of n values of a plan with strings, found by the places
// of its strings alone; -1 when a string's count is negative.
int64 BlockFlatSize(const FlatPlan &plan, const uInt8 *values, int32 n) {
  const FlatStringSpot *const first = plan.strings.data();
  const FlatStringSpot *const last = first + plan.strings.size();
  int64 bytes = int64(plan.fixedFlat) * n;
  for (int32 i = 0; i < n; ++i, values += plan.size)
    for (const FlatStringSpot *spot = first; spot != last; ++spot) {
      const int32 length = StringLengthAt(values + spot->offset);
      if (length < 0) return -1;
      bytes += length;
    }
  return bytes;
}

// Writes the string whose handle is at slot into room, which has room for
// it: the bytes written.
[[gnu::always_inline]] inline int32 PutString(const uInt8 *slot, uInt8 *room, const Endianizer *table) {
  const UHandle h = LoadHandle(slot);
  const int32 length = h ? LoadField<int32>(*h) : 0;
  StoreCount(length, room, table);
  if (length) CopyBytes(room + 4, *h + 4, length);
  return 4 + length;
}

// Writes n values of a plan with strings into room, sized for them by
// BlockFlatSize.
void FillFlat(const FlatPlan &plan, const uInt8 *values, int32 n, uInt8 *room, const Endianizer *table) {
  const int32 stride = plan.size;
  // Values of one string each, as string arrays hold, need no walk over
  // the steps.
  if (plan.steps.size() == 1) {
    for (const uInt8 *slot = values + plan.steps[0].offset; n > 0; --n, slot += stride)
      room += PutString(slot, room, table);
    return;
  }
  const FlatStep *const first = plan.steps.data();
  const FlatStep *const last = first + plan.steps.size();
  for (; n > 0; --n, values += stride)
    for (const FlatStep *step = first; step != last; ++step) {
      if (step->op == FlatOp::String) {
        room += PutString(values + step->offset, room, table);
      } else if (step->op != FlatOp::Clamp) {
        ConvertStep(*step, values + step->offset, room, true, table);
        room += step->items * FlatItemSize(step->op);
      }
    }
}

}  // namespace

int32 ZRDataWriter::WritePlanned(const FlatPlan &plan, const TypeDesc *td, const uInt8 *data, int32 count) {
  if (plan.byteBooleans && version_ < kFirstByteBooleans) return -1;
  if (!plan.selfContained) return WriteStepwise(plan, td, data, count);
  bool counted;
  if (plan.onlyRuns) {
    const int64 total = int64(plan.fixedFlat) * count;
    if (total > 0x7FFFFFFF) {
      if (!plan.allOrNothing) return -1;
      Fail(kErrArg);
      return 0;
    }
    if (UPtr room = Reserve(uInt32(total), &counted)) ConvertPlanRuns(plan, data, room, count, true, table_);
    return counted ? int32(total) : 0;
  }
  int32 written = 0;
  for (int32 start = 0; start < count && !error_; start += kBlock) {
    const int32 n = std::min(kBlock, count - start);
    const uInt8 *values = data + int64(plan.size) * start;
    const int64 bytes = BlockFlatSize(plan, values, n);
    // The walk refuses a negative count where it stands.
    if (bytes < 0) return written + WriteStepwise(plan, td, values, n);
    // More than 2 GB cannot be counted, as for numbers.
    if (written + bytes > 0x7FFFFFFF) {
      Fail(kErrArg);
      return written;
    }
    if (UPtr room = Reserve(uInt32(bytes), &counted)) FillFlat(plan, values, n, room, table_);
    if (counted) written += int32(bytes);
  }
  return written;
}

int32 ZRDataWriter::WriteStepwise(const FlatPlan &plan, const TypeDesc *td, const uInt8 *data, int32 count) {
  int32 written = 0;
  for (int32 i = 0; i < count && !error_; ++i) {
    const uInt8 *value = data + int64(plan.size) * i;
    for (const FlatStep &step : plan.steps) {
      switch (step.op) {
        case FlatOp::Clamp:
          break;
        case FlatOp::String: {
          const UHandle h = LoadHandle(value + step.offset);
          written += WriteLStr(h ? reinterpret_cast<const LStr *>(*h) : nullptr);
          break;
        }
        case FlatOp::Value: {
          const FlatField &field = plan.fields[size_t(step.field)];
          written += Write(td + field.tdOffset, value + field.offset, 1);
          break;
        }
        default: {
          const int32 bytes = step.items * FlatItemSize(step.op);
          bool counted;
          if (UPtr room = Reserve(uInt32(bytes), &counted)) ConvertStep(step, value + step.offset, room, true, table_);
          if (counted) written += bytes;
        }
      }
      if (error_) return written;
    }
  }
  return written;
}
