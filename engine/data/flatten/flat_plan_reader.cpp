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
// Values of strings and runs whose handles are valid and of their
// strings' sizes already, as reading a value again into the value it
// came from finds them, are read in one pass from a value's start, each
// handle checked once, the runs converted between the strings, and
// memory asked for the handles some way ahead where they lie apart; the
// batches below take over at the value holding the first string of
// another kind. Values whose slots hold no handle have their strings'
// handles made and filled slab by slab (DSFreshHandles), the input of a
// slab's values measured and then read once more, each value's runs
// converted and its strings copied as their blocks are carved, up to the
// first value that holds a handle, is cut short or has strings too large
// to share a slab. Other strings are sized in batches: at a value's
// start, the window is read ahead for the strings that follow, as far as
// their runs and counts are whole and sound, up to the first datum left
// to the walk, and as long as they all go into values without a handle
// or all into values holding one (empty strings into no handle take none
// and do not count). The handles of the first kind are made by one call;
// of the second kind, one call finds how many at the start have their
// size already. The strings then take the batch's handles in the order
// they were counted, so every handle of the batch is used before
// anything else is allocated or read; the rest are sized one by one.
// Values read ahead whole, every string of them with its handle in the
// batch, are read without checking again: their strings in one loop over
// the places noted while counting, then each run of the plan over all of
// them. Plans of strings and runs read ahead by their strings' places
// alone (FlatStringSpot), skipping the runs between them.
//
// The loops that run once per string are functions of their own, each
// aligned to a power of two at least its size so that it never straddles
// a 4 KiB page: the i386 emulator chains a jump straight to its target
// only within a page and looks every other target up, which made a read
// of a million strings a fifth slower when one loop happened to straddle
// a page.
#include <algorithm>
#include <cstring>

#include "data/flatten/flatten_internal.h"
#include "data/layout/layout.h"
#include "manager/memory/fresh_handles.h"
#include "manager/memory/memory_inline.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/prefetch.h"

namespace {
// Strings sized ahead by one call at most.
constexpr int32 kBatch = 256;
// Stretches of values noted for reading their runs after their strings.
constexpr int32 kStretchStarts = 1024;
// How far ahead of the string being counted the input is asked of memory:
// each count is found only once the one before it is read, so the loop
// would wait on every line of the input that the processor has not
// fetched yet. About eighty short strings ahead: the counting loop
// takes a few cycles a string, and a line asked for 512 bytes ahead (about
// thirty strings) had not arrived when the loop reached it, the input
// being read just after the values read before it were released, which
// leaves it out of the nearer caches. The place may lie past the input's
// end, which a prefetch may ask for; it is reckoned as a number, not a
// pointer into the input.
constexpr uintptr_t kInputAhead = 2048;
[[gnu::always_inline]] inline void PrefetchInputAhead(const uInt8 *p) {
  PrefetchLine(reinterpret_cast<const void *>(uintptr_t(p) + kInputAhead));
}

// A string's count in the source's byte order, known at compile time to
// be big-endian (the flat form's own order) where kBig is set, so that the
// loops over many strings test the order once.
template <bool kBig>
[[gnu::always_inline]] inline int32 LoadCountIn(const uInt8 *from, const Endianizer *table) {
  return kBig ? int32(__builtin_bswap32(LoadField<uInt32>(from))) : LoadCount(from, table);
}

// One run of each of n values from the source into memory: value v's
// run at starts[v * stretches] + within (its stretch of the source), into
// to + v * stride.
template <typename T, T (*Reverse)(T)>
void GatherSwaps(const uInt8 *const *starts, int32 stretches, int32 within, uInt8 *to, int32 stride, int32 n,
                 int32 items) {
  if (items == 1) {
    for (int32 v = 0; v < n; ++v, starts += stretches, to += stride)
      StoreField(to, Reverse(LoadField<T>(*starts + within)));
    return;
  }
  for (int32 v = 0; v < n; ++v, starts += stretches, to += stride)
    SwapStrided<T, Reverse>(*starts + within, 0, to, 0, 1, items);
}
template <bool kBig>
void GatherRun(const FlatStep &step, const uInt8 *const *starts, int32 stretches, int32 within, uInt8 *to,
               int32 stride, int32 n, const Endianizer *table) {
  if (kBig) {
    switch (step.op) {
      case FlatOp::Swap2: return GatherSwaps<uInt16, Reverse16>(starts, stretches, within, to, stride, n, step.items);
      case FlatOp::Swap4: return GatherSwaps<uInt32, Reverse32>(starts, stretches, within, to, stride, n, step.items);
      case FlatOp::Swap8: return GatherSwaps<uInt64, Reverse64>(starts, stretches, within, to, stride, n, step.items);
      default: break;
    }
  }
  for (int32 v = 0; v < n; ++v, starts += stretches, to += stride)
    ConvertStep(step, *starts + within, to, false, table);
}

// Where the first string of a value of the plan lies in it; -1 for none.
int32 FirstStringOffset(const FlatPlan &plan) {
  for (const FlatStep &step : plan.steps)
    if (step.op == FlatOp::String) return step.offset;
  return -1;
}

}  // namespace

// The source's bytes from where it stands: those before at are read,
// those before taken are taken from the source.
struct ZRDataReader::PlannedWindow {
  PlannedWindow(ZRDataReader &r, const FlatPlan &plan, const TypeDesc *td) : r(r), plan(plan), td(td) {}

  ZRDataReader &r;
  const FlatPlan &plan;
  const TypeDesc *td;
  const uInt8 *taken = nullptr, *at = nullptr, *end = nullptr;
  // Values of one string each, as string arrays hold.
  const bool oneString = plan.steps.size() == 1 && plan.steps[0].op == FlatOp::String;
  const bool big = r.table_ == &kBigEndianizer;
  const bool fetch = CanPrefetch();
  // Where the first string of a value lies in it (-1 for none).
  const int32 firstString = FirstStringOffset(plan);
  // Handles sized ahead for the strings to come, with the sizes they
  // have: made of them, used taken.
  UHandle batch[kBatch];
  int32 sizes[kBatch];
  // Where each string of the batch starts in the source (past its count)
  // and the slot it goes to.
  const uInt8 *stringBytes[kBatch];
  uInt8 *stringSlots[kBatch];
  // For plans of strings and runs: where each stretch of the values
  // counted whole starts in the source (a value's start, then the end of
  // each of its strings), value by value, and where the last of them
  // ends.
  const uInt8 *stretchStarts[kStretchStarts];
  const uInt8 *wholeAt = nullptr;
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
  // The count of the string at q, or -1 where it is cut short or reaches
  // past the window's end.
  template <bool kBig>
  [[gnu::always_inline]] int32 SoundCount(const uInt8 *q) const {
    if (end - q < 4) return -1;
    const int32 length = LoadCountIn<kBig>(q, r.table_);
    return uInt32(length) > uInt32(end - q - 4) ? -1 : length;
  }
  // Notes the batch's kth string, of length bytes at bytes, going into
  // slot. Where kHeld is set, the slot holds the handle h, noted in the
  // batch, whose master pointer is asked of memory for DSHandlesAtSizes,
  // which reads it once the batch is counted; otherwise the batch's
  // handles are all made afresh, and DSNewHandles writes every one of
  // them.
  template <bool kHeld>
  [[gnu::always_inline]] void NoteString(int32 k, UHandle h, const uInt8 *bytes, int32 length, uInt8 *slot) {
    if (kHeld) {
      if (fetch) PrefetchLine(h);
      batch[k] = h;
    }
    sizes[k] = length + 4;
    stringBytes[k] = bytes;
    stringSlots[k] = slot;
  }
  // Counts the string at *p, going into slot, and moves *p past it: the
  // (*n)th string of the batch, with its handle, size and places noted,
  // unless it is empty and the slot holds no handle. False, with *p left,
  // where the reading ahead stops before it: the string's count is cut
  // short or wrong, the slot's handle is of the other kind than the
  // batch's (holding handles where kHeld is set, none otherwise), or the
  // batch is full.
  template <bool kBig, bool kHeld>
  [[gnu::always_inline]] bool CountString(const uInt8 **p, uInt8 *slot, int32 *n) {
    const uInt8 *const q = *p;
    const int32 length = SoundCount<kBig>(q);
    if (length < 0) return false;
    const UHandle h = LoadHandle(slot);
    if (TakesNoHandle<kHeld>(h, length)) {
      if (h || length) return false;
      *p = q + 4;
      return true;
    }
    if (*n == kBatch) return false;
    NoteString<kHeld>((*n)++, h, q + 4, length, slot);
    *p = q + 4 + length;
    return true;
  }
  // Whether a string of length bytes going into a slot holding h is left
  // out of a batch of the kind kHeld: it is of the other kind, or it is
  // empty and goes into no handle, which takes none.
  template <bool kHeld>
  [[gnu::always_inline]] static bool TakesNoHandle(UHandle h, int32 length) {
    return (h != nullptr) != kHeld || (!kHeld && length == 0);
  }
  // Counts, from value i of count on, the strings ahead of one kind:
  // their sizes into sizes, the handles their values hold into batch
  // (none for the kind without); stops where the reading ahead must,
  // leaving in *stop the value it stopped in (count at the end), and in
  // *held the kind of the strings counted. The first string that counts
  // sets the batch's kind: it is guessed from the slot of value i's first
  // string, and where the guess counts no string, the values from i are
  // counted again with the other kind.
  template <bool kBig>
  int32 CountAhead(uInt8 *data, int32 i, int32 count, bool *held, int32 *stop) {
    bool kind = firstString >= 0 && i < count && LoadHandle(data + int64(plan.size) * i + firstString) != nullptr;
    for (int guess = 0; guess < 2; ++guess, kind = !kind) {
      wholeEnd = i;
      wholeStrings = 0;
      const int32 n =
          kind ? CountKind<kBig, true>(data, i, count, stop) : CountKind<kBig, false>(data, i, count, stop);
      if (n > 0) {
        *held = kind;
        return n;
      }
    }
    *held = false;
    return 0;
  }
  template <bool kBig, bool kHeld>
  int32 CountKind(uInt8 *data, int32 i, int32 count, int32 *stop) {
    if (oneString) return CountStrings<kBig, kHeld>(data, i, count, stop);
    if (!plan.strings.empty()) return CountSpots<kBig, kHeld>(data, i, count, stop);
    int32 n = 0;
    const uInt8 *p = at;
    for (; i < count; *stop = ++i) {
      uInt8 *value = data + int64(plan.size) * i;
      for (const FlatStep &step : plan.steps) {
        if (step.op == FlatOp::Clamp) continue;
        if (step.op == FlatOp::Value) return n;
        if (step.op != FlatOp::String) {
          const int32 bytes = step.items * FlatItemSize(step.op);
          if (bytes > end - p) return n;
          p += bytes;
          continue;
        }
        if (!CountString<kBig, kHeld>(&p, value + step.offset, &n)) return n;
      }
    }
    return n;
  }
  // CountKind for values of strings and runs, by the plan's strings
  // alone: the runs between them are only skipped. Notes where each
  // string counted sits and, while they fit, where the stretches of the
  // values counted whole start, for TakeValues.
  template <bool kBig, bool kHeld>
  [[gnu::noinline, gnu::aligned(1024)]] int32 CountSpots(uInt8 *data, int32 i, int32 count, int32 *stop) {
    const FlatStringSpot *const first = plan.strings.data();
    const FlatStringSpot *const last = first + plan.strings.size();
    const int32 stride = plan.size;
    const int32 stretches = int32(plan.strings.size()) + 1;
    const uInt8 **starts = stretchStarts;
    int32 n = 0;
    const uInt8 *p = at;
    for (uInt8 *value = data + int64(stride) * i; i < count; *stop = ++i, value += stride) {
      // Once the notes are full, the values noted are read before more
      // are counted; values too large for them are counted without notes.
      const bool fits = stretchStarts + kStretchStarts - starts >= stretches;
      if (!fits && starts != stretchStarts) return n;
      const bool noted = fits && wholeEnd == i;
      if (fetch) PrefetchInputAhead(p);
      for (const FlatStringSpot *spot = first; spot != last; ++spot) {
        if (noted) *starts++ = p;
        if (spot->flatBefore > end - p) return n;
        p += spot->flatBefore;
        if (!CountString<kBig, kHeld>(&p, value + spot->offset, &n)) return n;
      }
      if (noted) *starts++ = p;
      if (plan.flatAfterStrings > end - p) return n;
      p += plan.flatAfterStrings;
      if (noted) {
        wholeEnd = i + 1;
        wholeStrings = n;
        wholeAt = p;
      }
    }
    return n;
  }
  // CountKind for values of one string each, without the walk over the
  // steps; notes where each string counted sits, its bytes in the source
  // and its value's slot, for TakeStrings. CountString's steps, with the
  // checks that values and room in the batch are left and that the count
  // lies within the window folded into the loop's own test: this loop
  // runs once per string.
  template <bool kBig, bool kHeld>
  [[gnu::noinline, gnu::aligned(512)]] int32 CountStrings(uInt8 *data, int32 i, int32 count, int32 *stop) {
    const int32 stride = plan.size;
    uInt8 *const first = data + plan.steps[0].offset;
    uInt8 *const last = first + int64(stride) * count;
    uInt8 *slot = first + int64(stride) * i;
    const uInt8 *p = at;
    int32 n = 0;
    for (; std::min({last - slot, end - p - 3, intptr_t(kBatch - n)}) > 0; slot += stride) {
      if (fetch) PrefetchInputAhead(p);
      const int32 length = LoadCountIn<kBig>(p, r.table_);
      if (uInt32(length) > uInt32(end - p - 4)) break;
      const UHandle h = LoadHandle(slot);
      if (TakesNoHandle<kHeld>(h, length)) {
        if (h || length) break;
        p += 4;
        continue;
      }
      NoteString<kHeld>(n++, h, p + 4, length, slot);
      p += 4 + length;
    }
    *stop = int32((slot - first) / stride);
    return n;
  }
  // The batch's strings from..to-1, as counted, into their slots, each
  // with its handle, which has its size. Where the processor has SSE2,
  // by the same loop built for it, whose copies of 8 to 32 bytes take two
  // moves rather than four to eight.
  void TakeEntries(int32 from, int32 to) {
    if (__builtin_cpu_supports("sse2"))
      TakeEntriesWide(from, to);
    else
      TakeEntriesByWords(from, to);
  }
  [[gnu::noinline, gnu::aligned(512), gnu::target("sse2")]] void TakeEntriesWide(int32 from, int32 to) {
    CopyEntries(from, to);
  }
  [[gnu::noinline, gnu::aligned(512)]] void TakeEntriesByWords(int32 from, int32 to) { CopyEntries(from, to); }
  [[gnu::always_inline]] void CopyEntries(int32 from, int32 to) {
    for (int32 k = from; k < to; ++k) {
      const UHandle h = batch[k];
      const int32 length = sizes[k] - 4;
      uInt8 *const bytes = *h;
      StoreHandle(stringSlots[k], h);
      StoreField<int32>(bytes, length);
      CopyBytes(bytes + 4, stringBytes[k], length);
    }
  }
  // Values of one string each take the batch's strings that CountStrings
  // counted, from the first not yet used, in one loop over the batch;
  // returns the value after the last one read. Their counts are sound
  // and within the window, and the values between them hold empty
  // strings and no handle, which they keep.
  int32 TakeStrings(uInt8 *data) {
    TakeEntries(used, made);
    used = made;
    at = stringBytes[made - 1] + sizes[made - 1] - 4;
    return int32((stringSlots[made - 1] - data - plan.steps[0].offset) / plan.size) + 1;
  }
  // Values from i up to wholeEnd, whose runs and strings were all
  // counted whole and whose strings all have handles in the batch, read
  // without checking again: their strings, then each run of the plan over
  // all of them, from the stretches CountSpots noted; returns wholeEnd.
  template <bool kBig>
  [[gnu::noinline, gnu::aligned(2048)]] int32 TakeValues(uInt8 *data, int32 i) {
    TakeEntries(used, wholeStrings);
    const int32 stride = plan.size;
    const int32 stretches = int32(plan.strings.size()) + 1;
    const int32 n = wholeEnd - i;
    uInt8 *const values = data + int64(stride) * i;
    int32 stretch = 0, within = 0;
    for (const FlatStep &step : plan.steps) {
      if (step.op == FlatOp::String) {
        ++stretch;
        within = 0;
      } else if (step.op == FlatOp::Clamp) {
        for (int32 v = 0; v < n; ++v) ClampEnum(values + v * stride + step.offset, step.width, uInt32(step.items));
      } else {
        GatherRun<kBig>(step, stretchStarts + stretch, stretches, within, values + step.offset, stride, n, r.table_);
        within += step.items * FlatItemSize(step.op);
      }
    }
    used = wholeStrings;
    at = wholeAt;
    return wholeEnd;
  }
  // Asks memory ahead for the handles of the strings to come, the slot of
  // the next at slot, value after value stride bytes apart up to last:
  // their master pointers kFar values ahead, and their blocks, found by
  // the master pointers asked for then, kNear values ahead. The handles
  // of values read again lie wherever they were made, and a loop that
  // read each as it came would wait for them one at a time.
  static constexpr int32 kNear = 32, kFar = 64;
  // Whether the strings being read lie in memory one after another, each
  // block a little past the end of the one before, as handles made
  // together or one after another lie: the processor then fetches them
  // ahead by itself, and asking for each costs the loop more than it
  // saves. Judged by the last string read; strings that lie apart are
  // asked for ahead.
  struct Layout {
    static constexpr uintptr_t kInOrderGap = 128;
    uintptr_t lastEnd = 0;
    bool scattered = true;
    [[gnu::always_inline]] void Saw(const uInt8 *bytes, int32 size) {
      scattered = uintptr_t(bytes) - lastEnd > kInOrderGap;
      lastEnd = uintptr_t(bytes) + uInt32(size);
    }
  };
  // Called where the slot kNear values ahead is read too; farAhead tells
  // whether the one kFar values ahead is.
  [[gnu::always_inline]] static void PrefetchAhead(const uInt8 *slot, int32 stride, bool farAhead,
                                                   DSHandleChecks &ahead) {
    if (farAhead) PrefetchLine(LoadHandle(slot + kFar * stride));
    ahead.PrefetchBlock(LoadHandle(slot + kNear * stride));
  }
  // Values of one string each, from value i on, whose strings all go into
  // the handles their values hold, valid and of the string's size already
  // (an empty string into no handle stays without one), read in one pass
  // and each handle counted as a resize to its own size, as
  // DSSetHandleSize counts it; returns the value it stopped at, the first
  // that is cut short or holds a string of another kind (count at the
  // end), from which the batches take over. Where the processor has SSE2,
  // by the same loop built for it, whose copies of 8 to 32 bytes take two
  // moves rather than four to eight.
  template <bool kBig>
  int32 RefillStrings(uInt8 *data, int32 i, int32 count) {
    if (__builtin_cpu_supports("sse2")) return RefillStringsWide<kBig>(data, i, count);
    return RefillStringsByWords<kBig>(data, i, count);
  }
  template <bool kBig>
  [[gnu::noinline, gnu::aligned(1024), gnu::target("sse2")]] int32 RefillStringsWide(uInt8 *data, int32 i,
                                                                                     int32 count) {
    return RefillStringsLoop<kBig>(data, i, count);
  }
  template <bool kBig>
  [[gnu::noinline, gnu::aligned(1024)]] int32 RefillStringsByWords(uInt8 *data, int32 i, int32 count) {
    return RefillStringsLoop<kBig>(data, i, count);
  }
  template <bool kBig>
  [[gnu::always_inline]] int32 RefillStringsLoop(uInt8 *data, int32 i, int32 count) {
    // What stays the same from one string to the next is read into locals
    // before the loop: its stores are of bytes, which the compiler must
    // take to change the members it would read again.
    const int32 stride = plan.size;
    uInt8 *const first = data + plan.steps[0].offset;
    uInt8 *const last = first + int64(stride) * count;
    const uInt8 *const windowEnd = end;
    const Endianizer *const table = r.table_;
    const bool fetchAhead = fetch;
    uInt8 *slot = first + int64(stride) * i;
    const uInt8 *p = at;
    int32 held = 0;
    Layout layout;
    DSHandleChecks handles, ahead;
    for (; slot < last && windowEnd - p > 3; slot += stride) {
      if (fetchAhead && layout.scattered && last - slot > kNear * stride)
        PrefetchAhead(slot, stride, last - slot > kFar * stride, ahead);
      const int32 length = LoadCountIn<kBig>(p, table);
      if (uInt32(length) > uInt32(windowEnd - p - 4)) break;
      const UHandle h = LoadHandle(slot);
      if (h) {
        uInt8 *const bytes = handles.DataAtSize(h, length + 4);
        if (!bytes) break;
        layout.Saw(bytes, length + 4);
        StoreField<int32>(bytes, length);
        CopyBytes(bytes + 4, p + 4, length);
        ++held;
      } else if (length) {
        break;
      }
      p += 4 + length;
    }
    DSCountSameSizeResizes(held);
    at = p;
    return int32((slot - first) / stride);
  }
  // RefillStrings for values of strings and runs: value by value, each
  // run converted where it falls between the strings, as long as every
  // string goes into the handle its value holds, valid and of the
  // string's size already (an empty string into no handle stays without
  // one). A value's handles are counted as resizes once the whole value is
  // read: the value it stops in, the first that is cut short or holds a
  // string of another kind, is read again from its start by the batches,
  // which count its handles themselves. What it wrote of that value they
  // write again from the same bytes. The handles are always asked of
  // memory ahead: the strings of one value are of different sizes, and
  // blocks of different sizes lie apart however they were made.
  template <bool kBig>
  [[gnu::noinline, gnu::aligned(2048)]] int32 RefillValues(uInt8 *data, int32 i, int32 count) {
    // What stays the same from one value to the next is read into locals
    // before the loop: its stores are of bytes, which the compiler must
    // take to change the members and the plan it would read again.
    const FlatStep *const first = plan.steps.data();
    const FlatStep *const last = first + plan.steps.size();
    const int32 stride = plan.size, fixedFlat = plan.fixedFlat;
    const uInt8 *const windowEnd = end;
    const Endianizer *const table = r.table_;
    // Value i asks for the handles of value i + kFar while i < farUntil,
    // for the blocks of value i + kNear while i < nearUntil: while those
    // values are read here.
    const int32 farUntil = fetch ? count - kFar : 0, nearUntil = fetch ? count - kNear : 0;
    uInt8 *value = data + int64(stride) * i;
    const uInt8 *p = at;
    int32 held = 0;
    DSHandleChecks handles, ahead;
    for (; i < count; ++i, value += stride) {
      // The letters the window holds past the value's runs and counts:
      // every string must fit in them.
      intptr_t letters = windowEnd - p - fixedFlat;
      if (letters < 0) break;
      const bool nearAhead = i < nearUntil, farAhead = i < farUntil;
      const uInt8 *q = p;
      int32 strings = 0;
      for (const FlatStep *step = first; step != last; ++step) {
        if (step->op == FlatOp::String) {
          uInt8 *const slot = value + step->offset;
          if (nearAhead) PrefetchAhead(slot, stride, farAhead, ahead);
          const int32 length = LoadCountIn<kBig>(q, table);
          if (uInt32(length) > uintptr_t(letters)) goto stop;
          const UHandle h = LoadHandle(slot);
          if (h) {
            uInt8 *const bytes = handles.DataAtSize(h, length + 4);
            if (!bytes) goto stop;
            StoreField<int32>(bytes, length);
            CopyBytes(bytes + 4, q + 4, length);
            ++strings;
          } else if (length) {
            goto stop;
          }
          letters -= length;
          q += 4 + length;
        } else if (step->op == FlatOp::Clamp) {
          ClampEnum(value + step->offset, step->width, uInt32(step->items));
        } else {
          ConvertStep(*step, q, value + step->offset, false, table);
          q += step->items * FlatItemSize(step->op);
        }
      }
      held += strings;
      p = q;
    }
  stop:
    DSCountSameSizeResizes(held);
    at = p;
    return i;
  }
  // The one-pass reader of the plan's values from value i on: the value
  // it stopped at.
  int32 Refill(uInt8 *data, int32 i, int32 count) {
    if (oneString) return big ? RefillStrings<true>(data, i, count) : RefillStrings<false>(data, i, count);
    return big ? RefillValues<true>(data, i, count) : RefillValues<false>(data, i, count);
  }
  // Values of one string each, from value i on, whose slots hold no
  // handle: their strings' handles made and filled slab by slab where
  // DSFreshHandles may make them, the input read once to measure the
  // strings a slab holds and again, from the first-level cache, to fill
  // their blocks as they are carved. Returns the value it stopped at
  // (count at the end), from which the batches take over: the first that
  // is cut short, holds a handle, or whose string a slab does not hold
  // with the next one's (those go by blocks of their own), or where a slab
  // cannot be had. Where the processor has SSE2, by the same loop built
  // for it, as RefillStrings.
  template <bool kBig>
  int32 MakeFreshStrings(uInt8 *data, int32 i, int32 count) {
    if (!DSFreshHandles::Available()) return i;
    if (__builtin_cpu_supports("sse2")) return MakeFreshStringsWide<kBig>(data, i, count);
    return MakeFreshStringsByWords<kBig>(data, i, count);
  }
  template <bool kBig>
  [[gnu::noinline, gnu::aligned(1024), gnu::target("sse2")]] int32 MakeFreshStringsWide(uInt8 *data, int32 i,
                                                                                        int32 count) {
    return MakeFreshStringsLoop<kBig>(data, i, count);
  }
  template <bool kBig>
  [[gnu::noinline, gnu::aligned(1024)]] int32 MakeFreshStringsByWords(uInt8 *data, int32 i, int32 count) {
    return MakeFreshStringsLoop<kBig>(data, i, count);
  }
  template <bool kBig>
  [[gnu::always_inline]] int32 MakeFreshStringsLoop(uInt8 *data, int32 i, int32 count) {
    // What stays the same from one string to the next is read into locals
    // before the loop, as in RefillStringsLoop.
    const int32 stride = plan.size;
    uInt8 *const first = data + plan.steps[0].offset;
    uInt8 *const last = first + int64(stride) * count;
    const uInt8 *const windowEnd = end;
    const Endianizer *const table = r.table_;
    const bool fetchAhead = fetch;
    uInt8 *slot = first + int64(stride) * i;
    const uInt8 *p = at;
    DSFreshHandles fresh;
    for (;;) {
      // The strings the next slab holds, and its bytes; empty strings take
      // no handle and stay without one.
      const uInt8 *q = p;
      size_t bytes = DSFreshHandles::kSlabHeaderBytes;
      int32 n = 0;
      for (uInt8 *s = slot; s < last && windowEnd - q > 3; s += stride) {
        if (fetchAhead) PrefetchInputAhead(q);
        const int32 length = LoadCountIn<kBig>(q, table);
        if (uInt32(length) > uInt32(windowEnd - q - 4) || LoadHandle(s)) break;
        if (length) {
          const size_t next = bytes + DSFreshHandles::BlockBytes(length + 4);
          if (next > DSFreshHandles::kSlabBytes) break;
          bytes = next;
          ++n;
        }
        q += 4 + length;
      }
      DSFreshHandles::Slab slab;
      if (n < 2 || !fresh.OpenSlab(n, bytes, &slab)) break;
      for (; n; slot += stride) {
        const int32 length = LoadCountIn<kBig>(p, table);
        if (length) {
          const UHandle h = slab.Next(length + 4);
          uInt8 *const block = *h;
          StoreField<int32>(block, length);
          CopyBytes(block + 4, p + 4, length);
          StoreHandle(slot, h);
          --n;
        }
        p += 4 + length;
      }
    }
    fresh.Finish();
    at = p;
    return int32((slot - first) / stride);
  }
  // Values of strings and runs, from value i on, whose slots hold no
  // handle: as MakeFreshStrings, the values whose strings a slab holds
  // measured, their counts sound and their runs whole, and then each
  // value read once, its runs converted where they fall between its
  // strings and each string's handle made and filled as it comes. Returns
  // the value it stopped at (count at the end), from which the batches
  // take over: the first that is cut short, holds a handle, or whose
  // strings a slab does not hold with the next value's, or where a slab
  // cannot be had.
  template <bool kBig>
  int32 MakeFreshValues(uInt8 *data, int32 i, int32 count) {
    if (!DSFreshHandles::Available()) return i;
    if (__builtin_cpu_supports("sse2")) return MakeFreshValuesWide<kBig>(data, i, count);
    return MakeFreshValuesByWords<kBig>(data, i, count);
  }
  template <bool kBig>
  [[gnu::noinline, gnu::aligned(2048), gnu::target("sse2")]] int32 MakeFreshValuesWide(uInt8 *data, int32 i,
                                                                                       int32 count) {
    return MakeFreshValuesLoop<kBig>(data, i, count);
  }
  template <bool kBig>
  [[gnu::noinline, gnu::aligned(2048)]] int32 MakeFreshValuesByWords(uInt8 *data, int32 i, int32 count) {
    return MakeFreshValuesLoop<kBig>(data, i, count);
  }
  template <bool kBig>
  [[gnu::always_inline]] int32 MakeFreshValuesLoop(uInt8 *data, int32 i, int32 count) {
    // What stays the same from one value to the next is read into locals
    // before the loop, as in RefillValues.
    const FlatStringSpot *const firstSpot = plan.strings.data();
    const FlatStringSpot *const lastSpot = firstSpot + plan.strings.size();
    const FlatStep *const firstStep = plan.steps.data();
    const FlatStep *const lastStep = firstStep + plan.steps.size();
    const int32 stride = plan.size, flatAfter = plan.flatAfterStrings;
    const uInt8 *const windowEnd = end;
    const Endianizer *const table = r.table_;
    const bool fetchAhead = fetch;
    uInt8 *value = data + int64(stride) * i;
    const uInt8 *p = at;
    DSFreshHandles fresh;
    for (;;) {
      // The values whose strings the next slab holds, the handles those
      // take and the slab's bytes; empty strings take no handle and stay
      // without one.
      const uInt8 *q = p;
      size_t bytes = DSFreshHandles::kSlabHeaderBytes;
      int32 n = 0, values = 0;
      for (uInt8 *v = value; i + values < count; ++values, v += stride) {
        if (fetchAhead) PrefetchInputAhead(q);
        const uInt8 *s = q;
        size_t valueBytes = bytes;
        int32 handles = n;
        for (const FlatStringSpot *spot = firstSpot; spot != lastSpot; ++spot) {
          if (windowEnd - s - 4 < spot->flatBefore) goto measured;
          s += spot->flatBefore;
          const int32 length = LoadCountIn<kBig>(s, table);
          if (uInt32(length) > uInt32(windowEnd - s - 4) || LoadHandle(v + spot->offset)) goto measured;
          if (length) {
            valueBytes += DSFreshHandles::BlockBytes(length + 4);
            ++handles;
          }
          s += 4 + length;
        }
        if (windowEnd - s < flatAfter || valueBytes > DSFreshHandles::kSlabBytes) break;
        q = s + flatAfter;
        bytes = valueBytes;
        n = handles;
      }
    measured:
      DSFreshHandles::Slab slab;
      if (n < 2 || !fresh.OpenSlab(n, bytes, &slab)) break;
      for (; values; --values, ++i, value += stride) {
        for (const FlatStep *step = firstStep; step != lastStep; ++step) {
          if (step->op == FlatOp::String) {
            const int32 length = LoadCountIn<kBig>(p, table);
            if (length) {
              const UHandle h = slab.Next(length + 4);
              uInt8 *const block = *h;
              StoreField<int32>(block, length);
              CopyBytes(block + 4, p + 4, length);
              StoreHandle(value + step->offset, h);
            }
            p += 4 + length;
          } else if (step->op == FlatOp::Clamp) {
            ClampEnum(value + step->offset, step->width, uInt32(step->items));
          } else {
            ConvertStep(*step, p, value + step->offset, false, table);
            p += step->items * FlatItemSize(step->op);
          }
        }
      }
    }
    fresh.Finish();
    at = p;
    return i;
  }
  // The values from i on whose strings' handles are made fresh, slab by
  // slab: the value it stopped at.
  int32 MakeFresh(uInt8 *data, int32 i, int32 count) {
    if (oneString) return big ? MakeFreshStrings<true>(data, i, count) : MakeFreshStrings<false>(data, i, count);
    return big ? MakeFreshValues<true>(data, i, count) : MakeFreshValues<false>(data, i, count);
  }
  // At value i, once the batch is used up: the next batch. When its
  // handles cannot all be made at once, its strings are sized one by
  // one; so are those from the first held handle of another size on.
  void MakeAhead(uInt8 *data, int32 i, int32 count) {
    bool held = false;
    int32 stop = i;
    used = 0;
    made = big ? CountAhead<true>(data, i, count, &held, &stop)
               : CountAhead<false>(data, i, count, &held, &stop);
    if (made && held)
      made = DSHandlesAtSizes(made, batch, sizes);
    else if (made && !DSNewHandles(made, sizes, batch))
      made = 0;
    if (made < wholeStrings) wholeEnd = i;
    nextScan = made ? i : std::max(stop, i + 1);
  }
  bool String(const FlatStep &step, uInt8 *value) {
    const int32 length = SoundCount<false>(at);
    if (length < 0) {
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
    } else if (h && DSHandleDataAtSizeInline(h, length + 4)) {
      DSCountSameSizeResizes(1);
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

bool ZRDataReader::ReadPlanned(const FlatPlan &plan, const TypeDesc *td, uInt8 *data, int32 count) {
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
  PlannedWindow window(*this, plan, td);
  window.Open();
  for (int32 i = 0; i < count; ++i) {
    if (window.used == window.made && i >= window.nextScan) {
      if (!plan.strings.empty() && ((i = window.Refill(data, i, count)) == count ||
                                    (i = window.MakeFresh(data, i, count)) == count))
        break;
      window.MakeAhead(data, i, count);
    }
    if (window.oneString && window.used < window.made) {
      i = window.TakeStrings(data) - 1;
      continue;
    }
    if (i < window.wholeEnd) {
      i = (window.big ? window.TakeValues<true>(data, i) : window.TakeValues<false>(data, i)) - 1;
      continue;
    }
    if (!window.Value(data + int64(plan.size) * i)) break;
  }
  window.Commit();
  return true;
}
