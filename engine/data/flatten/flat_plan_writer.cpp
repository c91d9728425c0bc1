// Writing values by their plan. Values of runs only are written into one
// reservation. Values with strings go a block at a time, into one
// reservation each: where the sink shows the room it has, the block is
// written there and sized as it goes; otherwise one pass over the places
// of the block's strings sizes it first. A block is written in one pass,
// value by value, each run converted where it falls between the strings:
// a pass over the strings that left the runs' room, followed by a pass
// per run over the values, read the values and their places twice and
// cost more than the loops it made tighter. Plans that leave
// datums to the walk reserve run by run and hand those datums over.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "data/flatten/flatten_internal.h"
#include "data/layout/layout.h"
#include "zr/flatten.h"
#include "zr/prefetch.h"

namespace {

// Values of a plan with strings written per reservation.
constexpr int32 kBlock = 256;

// The bytes of the string whose handle is at slot: its count and then its
// letters. No handle reads as the empty string.
const int32 kNoLetters = 0;
const uInt8 *const kNoString = reinterpret_cast<const uInt8 *>(&kNoLetters);
[[gnu::always_inline]] inline const uInt8 *StringAt(const uInt8 *slot) {
  const UHandle h = LoadHandle(slot);
  return h ? *h : kNoString;
}

// The count of the string whose handle is at slot (0 for none).
inline int32 StringLengthAt(const uInt8 *slot) { return LoadField<int32>(StringAt(slot)); }

// The flat bytes of n values of a plan with strings, found by the places
// of its strings alone; -1 when a string's count is negative. Its loop
// runs once per string, so it is kept within one 4 KiB page: the i386
// emulator chains a jump straight to its target only within a page.
[[gnu::noinline, gnu::aligned(256)]] int64 BlockFlatSize(const FlatPlan &plan, const uInt8 *values, int32 n) {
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

// The letters of n values of one string each (string arrays), the string
// of value i at slot + i * stride; -1 when a count is negative. The loop
// of BlockFlatSize without its loop over the places of strings.
[[gnu::noinline, gnu::aligned(128)]] int64 StringLetters(const uInt8 *slot, int32 stride, int32 n) {
  uInt64 letters = 0;
  for (; n > 0; --n, slot += stride) {
    const int32 length = StringLengthAt(slot);
    if (length < 0) return -1;
    letters += uInt32(length);
  }
  return int64(letters);
}

// BlockFlatSize for values of one string each.
inline int64 SingleStringsFlatSize(const FlatPlan &plan, const uInt8 *values, int32 n) {
  const int64 letters = StringLetters(values + plan.steps[0].offset, plan.size, n);
  return letters < 0 ? -1 : int64(plan.fixedFlat) * n + letters;
}

// The end of room, which has limit bytes. A sink without a bound shows
// as much room as can be counted, which may reach past the last address:
// the end is held there.
inline const uInt8 *RoomEnd(uInt8 *room, int32 limit) {
  return room + std::min<uintptr_t>(uInt32(limit), UINTPTR_MAX - uintptr_t(room));
}

// Writes the string whose handle is at slot at *at, which has room up to
// end, and moves *at past it: false where its count is negative or it
// does not fit.
[[gnu::always_inline]] inline bool PutString(const uInt8 *slot, uInt8 **at, const uInt8 *end,
                                             const Endianizer *table) {
  const uInt8 *const string = StringAt(slot);
  const int32 length = LoadField<int32>(string);
  if (length < 0 || end - *at - 4 < length) return false;  // *at never lies past end
  StoreCount(length, *at, table);
  CopyBytes(*at + 4, string + 4, length);
  *at += 4 + length;
  return true;
}

// Copies the block of a string of up to kShortLetters letters, its count
// and then its letters (4 to 32 bytes), as two blocks of whole words from
// its two ends, which may cross: with the count, a string has at least one
// word to copy, so no length takes a byte at a time, and the lengths are
// told apart by two tests. The count copied is the string's own, in the
// processor's order, for the caller to store again in the flat order.
constexpr int32 kShortLetters = 28;
[[gnu::always_inline]] inline void CopyShortBlock(uInt8 *to, const uInt8 *from, int32 bytes) {
  if (bytes >= 16) {
    CopyWords<4>(to, from);
    CopyWords<4>(to + bytes - 16, from + bytes - 16);
  } else if (bytes >= 8) {
    CopyWords<2>(to, from);
    CopyWords<2>(to + bytes - 8, from + bytes - 8);
  } else {
    CopyWords<1>(to, from);
    CopyWords<1>(to + bytes - 4, from + bytes - 4);
  }
}

// Copies the letters of a longer string: a call, so that the string
// loop, which calls nothing for the short strings it copies inline, keeps
// its values in registers instead of saving them around copies it would
// otherwise call there.
[[gnu::noinline]] void CopyLongLetters(uInt8 *to, const uInt8 *from, int32 n) { CopyBytes(to, from, n); }
[[gnu::noinline, gnu::target("sse2")]] void CopyLongLettersWide(uInt8 *to, const uInt8 *from, int32 n) {
  CopyBytes(to, from, n);
}

// Writes n values of one handle each (string arrays), the string of value
// i at slot + i * kHandleBytes, into room, which has limit bytes: their
// flat size, or -1 where a count is negative or they do not fit (what went
// before stays written). The values to be written after them reach up to
// ahead values past the first. Counts are stored big-endian, as the flat
// form almost always asks, or by the table. A function of its own, so
// that its loop keeps its values in registers, aligned to a power of two
// at least its size so that it never straddles a page (see
// BlockFlatSize). The distance between handles is fixed, so the places
// read ahead are fixed offsets of the handle's place, not values the loop
// keeps.
//
// Each string asks memory for the bytes of the string kStringsAhead
// values past it, both lines a short string may straddle (see
// kShortString): the blocks lie wherever they were made, and a loop over
// strings made among other data would wait for each in turn. The master
// pointers lie one after another, as do the handles, and the processor
// fetches those ahead by itself. A pass that asked for a whole block of
// strings before writing them waited for all of them first.
//
// The strings that ask ahead and those that do not (the last
// kStringsAhead before the values end) go by two loops over the places of
// the handles, and the room is kept as the last place a count fits: so
// the loop that runs for almost every string keeps the place of the
// handle, the place written and the string in registers, with no count of
// strings nor of bytes left to update beside them.
constexpr int32 kHandleBytes = int32(sizeof(UHandle));
constexpr int32 kStringsAhead = 32;

template <bool kBigEndian, bool kWide>
[[gnu::always_inline]] inline int64 FillStringsLoop(const uInt8 *slot, int32 n, int32 ahead, uInt8 *room, int32 limit,
                                                    const Endianizer *table) {
  const Endianizer *const order = kBigEndian ? &kBigEndianizer : table;
  // The room's end, 4 bytes short: a string fits while its letters reach
  // no further. As a number, so that a room of less than 4 bytes holds.
  const uintptr_t lastCount = uintptr_t(RoomEnd(room, limit)) - 4;
  // The strings before nearEnd ask for the string kStringsAhead past them.
  const int32 asking = CanPrefetch() ? std::clamp(ahead - kStringsAhead, 0, n) : 0;
  const uInt8 *const nearEnd = slot + asking * kHandleBytes;
  const uInt8 *const slotEnd = slot + n * kHandleBytes;
  uInt8 *at = room;
  // Writes the string whose handle is at slot at at; false where its count
  // is negative or it does not fit.
  const auto put = [&](const uInt8 *slot) __attribute__((always_inline)) {
    const uInt8 *const string = StringAt(slot);
    const int32 length = LoadField<int32>(string);
    // The room left never exceeds 2 GiB: its 32 bits compare as signed.
    if (length < 0 || int32(lastCount - uintptr_t(at)) < length) return false;
    if (__builtin_expect(length <= kShortLetters, 1))
      CopyShortBlock(at, string, 4 + length);
    else if constexpr (kWide)
      CopyLongLettersWide(at + 4, string + 4, length);
    else
      CopyLongLetters(at + 4, string + 4, length);
    StoreCount(length, at, order);
    at += 4 + length;
    return true;
  };
  for (; slot != nearEnd; slot += kHandleBytes) {
    if (const UHandle h = LoadHandle(slot + kStringsAhead * kHandleBytes)) {
      PrefetchLine(*h);
      PrefetchLine(*h + kShortString);
    }
    if (!put(slot)) return -1;
  }
  for (; slot != slotEnd; slot += kHandleBytes)
    if (!put(slot)) return -1;
  return at - room;
}

// FillStringsLoop built for SSE2, whose copies of 8 to 32 bytes take two
// moves rather than four to eight, and built for the plain processor.
template <bool kBigEndian>
[[gnu::noinline, gnu::aligned(1024), gnu::target("sse2")]] int64 FillStringsWide(const uInt8 *slot, int32 n,
                                                                              int32 ahead, uInt8 *room, int32 limit,
                                                                              const Endianizer *table) {
  return FillStringsLoop<kBigEndian, true>(slot, n, ahead, room, limit, table);
}
template <bool kBigEndian>
[[gnu::noinline, gnu::aligned(1024)]] int64 FillStringsByWords(const uInt8 *slot, int32 n, int32 ahead, uInt8 *room,
                                                             int32 limit, const Endianizer *table) {
  return FillStringsLoop<kBigEndian, false>(slot, n, ahead, room, limit, table);
}
template <bool kBigEndian>
int64 FillStrings(const uInt8 *slot, int32 n, int32 ahead, uInt8 *room, int32 limit, const Endianizer *table) {
  if (__builtin_cpu_supports("sse2")) return FillStringsWide<kBigEndian>(slot, n, ahead, room, limit, table);
  return FillStringsByWords<kBigEndian>(slot, n, ahead, room, limit, table);
}

// Asks memory ahead for the strings of the values to come, while the
// values before them are written: the master pointers of the value kFar
// values past value, and the strings' bytes kNear values past it, found
// by the master pointers asked for then; the caller calls it where the
// value kNear ahead lies before the end of the values, and tells by
// farAhead whether the one kFar ahead does. A value's strings are of
// different sizes, and blocks of different sizes lie apart however they
// were made; a loop that asked for a whole block of values' strings
// before writing them waited for all of them first. Each string asks for
// both lines a short string may straddle (see kShortString).
constexpr int32 kNear = 32, kFar = 64;
// The asking for one string, whose handle lies at offset in each value.
[[gnu::always_inline]] inline void PrefetchStringAhead(const uInt8 *value, int32 offset, int32 stride,
                                                       bool farAhead) {
  if (farAhead) PrefetchLine(LoadHandle(value + kFar * stride + offset));
  if (const UHandle h = LoadHandle(value + kNear * stride + offset)) {
    PrefetchLine(*h);
    PrefetchLine(*h + kShortString);
  }
}
[[gnu::always_inline]] inline void PrefetchValuesAhead(const FlatStringSpot *spot, const FlatStringSpot *last,
                                                       const uInt8 *value, int32 stride, bool farAhead) {
  for (; spot != last; ++spot) PrefetchStringAhead(value, spot->offset, stride, farAhead);
}

// Writes the value at value of a plan of kPairs numbered strings (see
// FlatPlan::numberedStrings) big-endian at *at, which has room up to end,
// and moves *at past it: its strings' counts are read first and its room
// checked once, then its numbers, counts and letters are stored without a
// test each. False, with nothing written, where a count is negative or
// the value does not fit.
template <int32 kPairs>
[[gnu::always_inline]] inline bool PutNumberedStrings(const FlatNumberedString (&pairs)[kPairs], int32 fixedFlat,
                                                      const uInt8 *value, uInt8 **at, const uInt8 *end) {
  // Two counts of less than 2 GiB each add up to less than 4 GiB: the
  // checks keep to 32 bits, which the i386 takes in one register.
  static_assert(kPairs <= 2);
  const uInt8 *strings[kPairs];
  int32 lengths[kPairs];
  int32 signs = 0;
  uInt32 letters = 0;
  for (int32 k = 0; k < kPairs; ++k) {
    strings[k] = StringAt(value + pairs[k].stringOffset);
    lengths[k] = LoadField<int32>(strings[k]);
    signs |= lengths[k];
    letters += uInt32(lengths[k]);
  }
  const uInt32 room = uInt32(end - *at);  // *at never lies past end
  if (signs < 0 || room < uInt32(fixedFlat) || letters > room - uInt32(fixedFlat)) return false;
  uInt8 *to = *at;
  for (int32 k = 0; k < kPairs; ++k) {
    const uInt8 *const number = value + pairs[k].numberOffset;
    if (pairs[k].numberBytes == 8)
      StoreField(to, Reverse64(LoadField<uInt64>(number)));
    else
      StoreField(to, Reverse32(LoadField<uInt32>(number)));
    to += pairs[k].numberBytes;
    StoreField(to, Reverse32(uInt32(lengths[k])));
    CopyBytes(to + 4, strings[k] + 4, lengths[k]);
    to += 4 + lengths[k];
  }
  *at = to;
  return true;
}

// Writes n values of a plan of strings and runs into room, which has
// limit bytes, in one pass: each value step by step, its runs converted
// where they go between its strings, the strings of values up to end
// asked for ahead. Returns their flat size, or -1 as FillStrings. A
// function of its own, as FillStrings is; it takes about 2 KiB, its
// values written by two loops (those that ask memory ahead, then the last
// ones, which do not). The loop runs once per value and its steps once per field, so what does
// not change from one value to the next (the stride, the places of the
// strings, how far ahead the values reach) is taken out of it: its
// stores are of bytes, which the compiler must take to change anything
// it read through a pointer.
//
// Plans of kPairs numbered strings (kPairs > 0, big-endian only) put each
// value by PutNumberedStrings; a value it refuses goes step by step, which
// writes what fits of it and fails where the steps always have.
template <bool kBigEndian, int32 kPairs>
[[gnu::always_inline]] inline int64 FillValuesLoop(const FlatPlan &plan, const uInt8 *value, int32 n,
                                                   const uInt8 *end, uInt8 *room, int32 limit,
                                                   const Endianizer *table) {
  static_assert(kPairs == 0 || kBigEndian);
  const Endianizer *const order = kBigEndian ? &kBigEndianizer : table;
  const int32 stride = plan.size;
  const FlatStep *const first = plan.steps.data();
  const FlatStep *const last = first + plan.steps.size();
  const FlatStringSpot *const spots = plan.strings.data();
  const FlatStringSpot *const spotsEnd = spots + plan.strings.size();
  const uInt8 *const roomEnd = RoomEnd(room, limit);
  // The pairs held apart from the plan, so that the stores do not make
  // the loop read them again.
  FlatNumberedString pairs[kPairs > 0 ? kPairs : 1] = {};
  for (int32 k = 0; k < kPairs; ++k) pairs[k] = plan.numberedStrings[size_t(k)];
  const int32 fixedFlat = plan.fixedFlat;
  uInt8 *at = room;
  // Writes the value at value step by step; false as PutString.
  const auto put = [&](const uInt8 *value) __attribute__((always_inline)) {
    if constexpr (kPairs > 0) {
      if (PutNumberedStrings<kPairs>(pairs, fixedFlat, value, &at, roomEnd)) return true;
    }
    for (const FlatStep *step = first; step != last; ++step) {
      if (step->op == FlatOp::String) {
        if (!PutString(value + step->offset, &at, roomEnd, order)) return false;
      } else if (step->op != FlatOp::Clamp) {
        const int32 bytes = step->items * FlatItemSize(step->op);
        if (bytes > roomEnd - at) return false;
        ConvertStep(*step, value + step->offset, at, true, order);
        at += bytes;
      }
    }
    return true;
  };
  // The values before nearEnd ask for the value kNear past them, those
  // before farEnd for the value kFar past them too: while those lie
  // before end. The last kNear values ask nothing, in a loop of their own.
  const int32 values = int32((end - value) / stride);
  const int32 far = CanPrefetch() ? std::clamp(values - kFar, 0, n) : 0;
  const int32 near = CanPrefetch() ? std::clamp(values - kNear, 0, n) : 0;
  const uInt8 *const farEnd = value + int64(far) * stride, *const nearEnd = value + int64(near) * stride;
  const uInt8 *const valuesEnd = value + int64(n) * stride;
  for (; value != nearEnd; value += stride) {
    if constexpr (kPairs > 0) {
      for (int32 k = 0; k < kPairs; ++k) PrefetchStringAhead(value, pairs[k].stringOffset, stride, value < farEnd);
    } else {
      PrefetchValuesAhead(spots, spotsEnd, value, stride, value < farEnd);
    }
    if (!put(value)) return -1;
  }
  for (; value != valuesEnd; value += stride)
    if (!put(value)) return -1;
  return at - room;
}

// FillValuesLoop built for SSE2 and for the plain processor, as
// FillStrings is.
template <bool kBigEndian, int32 kPairs>
[[gnu::noinline, gnu::aligned(4096), gnu::target("sse2")]] int64 FillValuesWide(const FlatPlan &plan,
                                                                             const uInt8 *value, int32 n,
                                                                             const uInt8 *end, uInt8 *room,
                                                                             int32 limit, const Endianizer *table) {
  return FillValuesLoop<kBigEndian, kPairs>(plan, value, n, end, room, limit, table);
}
template <bool kBigEndian, int32 kPairs>
[[gnu::noinline, gnu::aligned(4096)]] int64 FillValuesByWords(const FlatPlan &plan, const uInt8 *value, int32 n,
                                                            const uInt8 *end, uInt8 *room, int32 limit,
                                                            const Endianizer *table) {
  return FillValuesLoop<kBigEndian, kPairs>(plan, value, n, end, room, limit, table);
}
template <bool kBigEndian, int32 kPairs = 0>
int64 FillValues(const FlatPlan &plan, const uInt8 *value, int32 n, const uInt8 *end, uInt8 *room, int32 limit,
                 const Endianizer *table) {
  if (__builtin_cpu_supports("sse2"))
    return FillValuesWide<kBigEndian, kPairs>(plan, value, n, end, room, limit, table);
  return FillValuesByWords<kBigEndian, kPairs>(plan, value, n, end, room, limit, table);
}

// Writes n values of a plan with strings into room, which has limit
// bytes: their flat size, or -1 where a string's count is negative or the
// values do not fit (what went before stays written). The values to be
// written after them reach up to end.
int64 FillFlat(const FlatPlan &plan, const uInt8 *values, int32 n, const uInt8 *end, uInt8 *room, int32 limit,
               const Endianizer *table) {
  const bool big = table == &kBigEndianizer;
  // Values of one handle each, as string arrays hold, have no runs.
  if (plan.steps.size() == 1 && plan.size == kHandleBytes) {
    const uInt8 *const slot = values + plan.steps[0].offset;
    const int32 ahead = int32((end - values) / kHandleBytes);
    return big ? FillStrings<true>(slot, n, ahead, room, limit, table)
               : FillStrings<false>(slot, n, ahead, room, limit, table);
  }
  if (!big) return FillValues<false>(plan, values, n, end, room, limit, table);
  // Records of one or two named numbers, the most common of such plans.
  switch (plan.numberedStrings.size()) {
    case 1: return FillValues<true, 1>(plan, values, n, end, room, limit, table);
    case 2: return FillValues<true, 2>(plan, values, n, end, room, limit, table);
    default: return FillValues<true>(plan, values, n, end, room, limit, table);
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
  const uInt8 *const end = data + int64(plan.size) * count;
  for (int32 start = 0; start < count && !error_; start += kBlock) {
    const int32 n = std::min(kBlock, count - start);
    const uInt8 *values = data + int64(plan.size) * start;
    // Where the sink shows its room, the block is sized as it is written
    // there, and reserved once written; a block that does not fit there
    // is sized and reserved first, which fails as it always has.
    uInt32 available = 0;
    if (UPtr room = sink_ ? sink_->Room(&available) : nullptr) {
      const int32 limit = int32(std::min<int64>(available, 0x7FFFFFFF - int64(written)));
      const int64 filled = FillFlat(plan, values, n, end, room, limit, table_);
      if (filled >= 0) {
        (void)Reserve(uInt32(filled), &counted);  // the bytes at room, as the sink said
        if (counted) written += int32(filled);
        continue;
      }
    }
    const int64 bytes = plan.steps.size() == 1 ? SingleStringsFlatSize(plan, values, n) : BlockFlatSize(plan, values, n);
    // The walk refuses a negative count where it stands.
    if (bytes < 0) return written + WriteStepwise(plan, td, values, n);
    // More than 2 GB cannot be counted, as for numbers.
    if (written + bytes > 0x7FFFFFFF) {
      Fail(kErrArg);
      return written;
    }
    if (UPtr room = Reserve(uInt32(bytes), &counted)) (void)FillFlat(plan, values, n, end, room, int32(bytes), table_);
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
