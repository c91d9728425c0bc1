// Reading values by their plan, into place. A plan of runs only takes the
// bytes of all the values at once and converts them straight into place.
// Other plans read through the source's window: strings go into the
// handles the value holds (resized only when their size changes) or into
// handles made at their final size, with every length checked against
// the bytes left as the walk checks it; the bytes read are taken from the
// source before anything is handed to the walk. Where the input ends
// inside a run, or a string's count is cut short or wrong, the walk reads
// that datum itself, so a short or bad input fails exactly as it always
// has.
//
// Strings are sized in batches: at a value's start, the window is read
// ahead for the strings that follow, as far as their runs and counts are
// whole and sound, up to the first datum left to the walk, and as long as
// they all go into values without a handle or all into values holding
// one (empty strings into no handle take none and do not count). The
// handles of the first kind are made by one call; of the second kind, one
// call finds how many at the start have their size already. The strings
// then take the batch's handles in the order they were counted, so every
// handle of the batch is used before anything else is allocated or read;
// the rest are sized one by one. Values read ahead whole, every string of
// them with its handle in the batch, are read in one loop that checks
// nothing again; plans of strings and runs read ahead by their strings'
// places alone (FlatStringSpot), skipping the runs between them.
#include <algorithm>
#include <cstring>

#include "data/flatten/flatten_internal.h"
#include "data/layout/layout.h"
#include "zr/flatten.h"
#include "zr/memory.h"

namespace {
// Strings sized ahead by one call at most.
constexpr int32 kBatch = 256;

// Counts the string at *p, which must end by end, going where the value
// holds handle h, and moves *p past it: the (*n)th string of the batch,
// its handle into handles and its size into sizes, unless it is empty and
// h none. False, with *p left, where the reading ahead stops before it:
// its count is cut short or wrong, or h is of the other kind than the
// batch's (*held, set by its first string).
[[gnu::always_inline]] inline bool CountString(const uInt8 **p, const uInt8 *end, const Endianizer *table, UHandle h,
                                               UHandle *handles, int32 *sizes, int32 *n, bool *held) {
  const int32 length = end - *p >= 4 ? LoadCount(*p, table) : -1;
  if (length < 0 || length > end - *p - 4) return false;
  if (length == 0 && !h) {
    *p += 4;
    return true;
  }
  if (*n == 0) *held = h != nullptr;
  if (*held != (h != nullptr)) return false;
  *p += 4 + length;
  handles[*n] = h;
  sizes[(*n)++] = length + 4;
  return true;
}

// Reads the string at *from, counted with its batch, into the value's
// slot and moves *from past it: an empty string into no handle stays
// without one, any other takes the batch's next handle, **next, which has
// its size already.
[[gnu::always_inline]] inline void TakeString(const uInt8 **from, uInt8 *slot, const UHandle **next,
                                              const Endianizer *table) {
  const int32 length = LoadCount(*from, table);
  *from += 4;
  if (length == 0 && !LoadHandle(slot)) return;
  const UHandle h = *(*next)++;
  uInt8 *const bytes = *h;
  StoreHandle(slot, h);
  StoreField<int32>(bytes, length);
  CopyBytes(bytes + 4, *from, length);
  *from += length;
}
}  // namespace

bool ZRDataReader::ReadPlanned(const FlatPlan &plan, const TypeDesc *td, uInt8 *data, int32 count) {
  // The source's bytes from where it stands: those before at are read,
  // those before taken are taken from the source.
  struct Window {
    Window(ZRDataReader &r, const FlatPlan &plan, const TypeDesc *td) : r(r), plan(plan), td(td) {}

    ZRDataReader &r;
    const FlatPlan &plan;
    const TypeDesc *td;
    const uInt8 *taken = nullptr, *at = nullptr, *end = nullptr;
    // Values of one string each, as string arrays hold.
    const bool oneString = plan.steps.size() == 1 && plan.steps[0].op == FlatOp::String;
    // Handles sized ahead for the strings to come: made of them, used
    // taken.
    UHandle batch[kBatch];
    int32 made = 0, used = 0;
    // The value at which reading ahead starts again when it sized nothing:
    // the values before it hold no string it could size, so reading them
    // again at every value would make long inputs quadratic.
    int32 nextScan = 0;
    // Values before wholeEnd were counted whole, their strings taking the
    // batch's first wholeStrings handles.
    int32 wholeEnd = 0, wholeStrings = 0;

    void Open() {
      int32 available = 0;
      taken = at = r.source_->Window(&available);
      end = at + available;
    }
    void Commit() {
      if (at > taken) r.Take(uInt32(at - taken));
      taken = at;
    }
    // The walk reads the field where the source stands.
    void Walk(int32 field, uInt8 *value) {
      Commit();
      const FlatField &f = plan.fields[size_t(field)];
      r.Read(td + f.tdOffset, value + f.offset, 1);
      Open();
    }
    // One value; false once the read has failed.
    bool Value(uInt8 *value) {
      for (const FlatStep &step : plan.steps) {
        switch (step.op) {
          case FlatOp::Clamp:
            ClampEnum(value + step.offset, step.width, uInt32(step.items));
            break;
          case FlatOp::String:
            if (!String(step, value)) return false;
            break;
          case FlatOp::Value:
            Walk(step.field, value);
            if (r.error_) return false;
            break;
          default: {
            const int32 bytes = step.items * FlatItemSize(step.op);
            if (bytes > end - at) {
              for (int32 k = step.field; k < step.fieldEnd && !r.error_; ++k) Walk(k, value);
              return false;
            }
            ConvertStep(step, at, value + step.offset, false, r.table_);
            at += bytes;
          }
        }
      }
      return true;
    }
    // Counts, from value i of count on, the strings ahead of one kind:
    // their sizes into sizes, the handles their values hold into batch
    // (none for the kind without); stops where the reading ahead must,
    // leaving in *stop the value it stopped in (count at the end).
    int32 CountAhead(uInt8 *data, int32 i, int32 count, int32 *sizes, bool *held, int32 *stop) {
      if (oneString) return CountStrings(data, i, count, sizes, held, stop);
      if (!plan.strings.empty()) return CountSpots(data, i, count, sizes, held, stop);
      int32 n = 0;
      const uInt8 *p = at;
      for (; i < count; *stop = ++i) {
        const uInt8 *value = data + int64(plan.size) * i;
        for (const FlatStep &step : plan.steps) {
          if (step.op == FlatOp::Clamp) continue;
          if (step.op == FlatOp::Value) return n;
          if (step.op != FlatOp::String) {
            const int32 bytes = step.items * FlatItemSize(step.op);
            if (bytes > end - p) return n;
            p += bytes;
            continue;
          }
          if (n == kBatch || !CountString(&p, end, r.table_, LoadHandle(value + step.offset), batch, sizes, &n, held))
            return n;
        }
      }
      return n;
    }
    // CountAhead for values of strings and runs, by the plan's strings
    // alone: the runs between them are only skipped.
    int32 CountSpots(uInt8 *data, int32 i, int32 count, int32 *sizes, bool *held, int32 *stop) {
      const Endianizer *const table = r.table_;
      const FlatStringSpot *const first = plan.strings.data();
      const FlatStringSpot *const last = first + plan.strings.size();
      const int32 stride = plan.size;
      int32 n = 0;
      const uInt8 *p = at;
      for (const uInt8 *value = data + int64(stride) * i; i < count; *stop = ++i, value += stride) {
        for (const FlatStringSpot *spot = first; spot != last; ++spot) {
          if (spot->flatBefore > end - p) return n;
          p += spot->flatBefore;
          if (n == kBatch || !CountString(&p, end, table, LoadHandle(value + spot->offset), batch, sizes, &n, held))
            return n;
        }
        if (plan.flatAfterStrings > end - p) return n;
        p += plan.flatAfterStrings;
        wholeEnd = i + 1;
        wholeStrings = n;
      }
      return n;
    }
    // CountAhead for values of one string each, without the walk over
    // the steps.
    int32 CountStrings(uInt8 *data, int32 i, int32 count, int32 *sizes, bool *held, int32 *stop) {
      const Endianizer *const table = r.table_;
      const int32 stride = plan.size;
      int32 n = 0;
      const uInt8 *p = at;
      const uInt8 *slot = data + int64(stride) * i + plan.steps[0].offset;
      for (; i < count; *stop = ++i, slot += stride)
        if (!CountString(&p, end, table, LoadHandle(slot), batch, sizes, &n, held) || n == kBatch) return n;
      return n;
    }
    // Values of one string each, from value i on, take what is left of
    // the batch in one loop; returns the value after the last one read.
    // The batch was counted from these very bytes, so their counts are
    // sound and within the window.
    int32 TakeStrings(uInt8 *data, int32 i, int32 count) {
      const Endianizer *const table = r.table_;
      const int32 stride = plan.size;
      const uInt8 *from = at;
      const UHandle *next = batch + used;
      const UHandle *const last = batch + made;
      uInt8 *slot = data + int64(stride) * i + plan.steps[0].offset;
      for (; i < count && next < last; ++i, slot += stride) TakeString(&from, slot, &next, table);
      at = from;
      used = int32(next - batch);
      return i;
    }
    // Values from i up to wholeEnd, whose runs and strings were all
    // counted whole and whose strings all have handles in the batch, read
    // in one loop without checking again; returns wholeEnd.
    int32 TakeValues(uInt8 *data, int32 i) {
      const Endianizer *const table = r.table_;
      const FlatStep *const first = plan.steps.data();
      const FlatStep *const last = first + plan.steps.size();
      const int32 stride = plan.size;
      const uInt8 *from = at;
      const UHandle *next = batch + used;
      for (uInt8 *value = data + int64(stride) * i; i < wholeEnd; ++i, value += stride)
        for (const FlatStep *step = first; step != last; ++step) {
          if (step->op == FlatOp::String) {
            TakeString(&from, value + step->offset, &next, table);
          } else if (step->op == FlatOp::Clamp) {
            ClampEnum(value + step->offset, step->width, uInt32(step->items));
          } else {
            ConvertStep(*step, from, value + step->offset, false, table);
            from += step->items * FlatItemSize(step->op);
          }
        }
      at = from;
      used = int32(next - batch);
      return i;
    }
    // At value i, once the batch is used up: the next batch. When its
    // handles cannot all be made at once, its strings are sized one by
    // one; so are those from the first held handle of another size on.
    void MakeAhead(uInt8 *data, int32 i, int32 count) {
      int32 sizes[kBatch];
      bool held = false;
      int32 stop = i;
      used = 0;
      wholeEnd = i;
      wholeStrings = 0;
      made = CountAhead(data, i, count, sizes, &held, &stop);
      if (made && held)
        made = DSHandlesAtSizes(made, batch, sizes);
      else if (made && !DSNewHandles(made, sizes, batch))
        made = 0;
      if (made < wholeStrings) wholeEnd = i;
      nextScan = made ? i : std::max(stop, i + 1);
    }
    bool String(const FlatStep &step, uInt8 *value) {
      const int32 length = end - at >= 4 ? LoadCount(at, r.table_) : -1;
      if (length < 0 || length > end - at - 4) {
        // Read again by the walk's own reader, which fails as it always has.
        Commit();
        const FlatField &f = plan.fields[size_t(step.field)];
        r.ReadString(td + f.tdOffset, value + f.offset);
        return false;
      }
      at += 4;
      uInt8 *slot = value + step.offset;
      UHandle h = LoadHandle(slot);
      // An empty string into no handle stays without one.
      if (length == 0 && !h) return true;
      if (used < made) {
        h = batch[used++];
      } else if (DSSetHandleSizeOrNew(&h, length + 4) != kErrNone) {
        r.Fail(kErrStringMemory);
        return false;
      }
      StoreHandle(slot, h);
      CopyBytes(*h + 4, at, length);
      at += length;
      StoreField<int32>(*h, length);
      return true;
    }
  };

  if (!data || (plan.byteBooleans && version_ < kFirstByteBooleans)) return false;
  if (plan.onlyRuns) {
    const int64 total = int64(plan.fixedFlat) * count;
    if (total > Left()) {
      // One value, or values with enums, Booleans or time stamps, are read
      // by the walk as far as the input goes.
      if (count == 1 || !plan.allOrNothing) return false;
      TakeChecked(total);
      std::memset(data, 0, size_t(plan.size) * size_t(count));
      return true;
    }
    if (const uInt8 *p = Take(uInt32(total)))
      ConvertPlanRuns(plan, p, data, count, false, table_);
    else
      std::memset(data, 0, size_t(plan.size) * size_t(count));
    return true;
  }
  int32 available = 0;
  if (!source_ || !source_->Window(&available)) return false;
  Window window(*this, plan, td);
  window.Open();
  for (int32 i = 0; i < count; ++i) {
    if (window.used == window.made && i >= window.nextScan) window.MakeAhead(data, i, count);
    if (window.oneString && window.used < window.made) {
      i = window.TakeStrings(data, i, count) - 1;
      continue;
    }
    if (i < window.wholeEnd) {
      i = window.TakeValues(data, i) - 1;
      continue;
    }
    if (!window.Value(data + int64(plan.size) * i)) break;
  }
  window.Commit();
  return true;
}
