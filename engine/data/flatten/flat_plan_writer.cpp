// Writing values by their plan. Values of runs only are written into one
// reservation. Values with strings go a block at a time, into one
// reservation each: where the sink shows the room it has, the block is
// written there and sized as it goes; otherwise one pass over the block's
// string counts sizes it first, and the block is written while its values
// are still in the cache. Plans that leave
// datums to the walk reserve run by run and hand those datums over.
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

// The flat bytes of n values of a plan with strings; -1 when a string's
// count is negative.
int64 BlockFlatSize(const FlatPlan &plan, const uInt8 *values, int32 n) {
  int64 bytes = int64(plan.fixedFlat) * n;
  for (int32 i = 0; i < n; ++i)
    for (const FlatStep &step : plan.steps) {
      if (step.op != FlatOp::String) continue;
      const int32 length = StringLengthAt(values + int64(plan.size) * i + step.offset);
      if (length < 0) return -1;
      bytes += length;
    }
  return bytes;
}

// Writes the string whose handle is at slot into room, which has left
// bytes: the bytes written, or -1 where its count is negative or it does
// not fit.
inline int32 PutString(const uInt8 *slot, uInt8 *room, int32 left, const Endianizer *table) {
  const UHandle h = LoadHandle(slot);
  const int32 length = h ? LoadField<int32>(*h) : 0;
  if (length < 0 || left < 4 || length > left - 4) return -1;
  StoreCount(length, room, table);
  if (length) CopyBytes(room + 4, *h + 4, length);
  return 4 + length;
}

// Writes n values of a plan with strings into room, which has limit
// bytes; their flat size, or -1 where a string's count is negative or the
// values do not fit (what went before stays written).
int64 FillFlat(const FlatPlan &plan, const uInt8 *values, int32 n, uInt8 *room, int32 limit,
               const Endianizer *table) {
  uInt8 *const start = room;
  // Values of one string each, as string arrays hold, need no walk over
  // the steps.
  if (plan.steps.size() == 1 && plan.steps[0].op == FlatOp::String) {
    const uInt8 *slot = values + plan.steps[0].offset;
    for (int32 i = 0; i < n; ++i, slot += plan.size) {
      const int32 bytes = PutString(slot, room, limit - int32(room - start), table);
      if (bytes < 0) return -1;
      room += bytes;
    }
    return room - start;
  }
  for (int32 i = 0; i < n; ++i) {
    const uInt8 *value = values + int64(plan.size) * i;
    for (const FlatStep &step : plan.steps) {
      if (step.op == FlatOp::Clamp) continue;
      const int32 left = limit - int32(room - start);
      const int32 bytes = step.op == FlatOp::String ? PutString(value + step.offset, room, left, table)
                                                    : step.items * FlatItemSize(step.op);
      if (bytes < 0 || bytes > left) return -1;
      if (step.op != FlatOp::String) ConvertStep(step, value + step.offset, room, true, table);
      room += bytes;
    }
  }
  return room - start;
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
    // Where the sink shows its room, the block is sized as it is written
    // there, and reserved once written; a block that does not fit there
    // is sized and reserved first, which fails as it always has.
    uInt32 available = 0;
    if (UPtr room = error_ || !sink_ ? nullptr : sink_->Room(&available)) {
      const int32 limit = int32(std::min<int64>(available, 0x7FFFFFFF - int64(written)));
      const int64 filled = FillFlat(plan, values, n, room, limit, table_);
      if (filled >= 0) {
        (void)Reserve(uInt32(filled), &counted);  // the bytes at room, as the sink said
        if (counted) written += int32(filled);
        continue;
      }
    }
    const int64 bytes = BlockFlatSize(plan, values, n);
    // The walk refuses a negative count where it stands.
    if (bytes < 0) return written + WriteStepwise(plan, td, values, n);
    // More than 2 GB cannot be counted, as for numbers.
    if (written + bytes > 0x7FFFFFFF) {
      Fail(kErrArg);
      return written;
    }
    if (UPtr room = Reserve(uInt32(bytes), &counted)) (void)FillFlat(plan, values, n, room, int32(bytes), table_);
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
