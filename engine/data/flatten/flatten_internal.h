// The flattened form's private pieces, shared by its writer and reader:
// the version thresholds of the format and its layout rules (flat sizes
// of numbers, the refnum kinds that carry names, pointer codes, time
// stamps), the byte-reversing runs that convert arrays of numbers in one
// tight loop, and the plans that descriptors are compiled to once, so
// that their values are converted without walking the descriptor again.
#pragma once

#include <immintrin.h>

#include <cstring>
#include <memory>
#include <vector>

#include "data/layout/layout.h"
#include "zr/bin_data.h"
#include "zr/data_size.h"
#include "zr/type_desc.h"
#include "zr/types.h"

// ---- Layout rules ----

// Flat bytes of a number by the low four bits of its code: as in memory,
// except that an extended real takes 16 bytes (its flat form).
inline int32 FlatNumSize(uInt8 code) {
  static const uInt8 kSize[16] = {0, 1, 2, 4, 8, 1, 2, 4, 8, 4, 8, 16, 8, 16, 32, 0};
  return kSize[code & 0x0F];
}

// Version thresholds of the format.
constexpr uInt32 kFirstByteBooleans = 0x04502004;   // earlier: 16-bit Booleans, packed arrays
constexpr uInt32 kLastRefnumSkipping = 0x06001FFF;  // up to it readers skip refnums
constexpr uInt32 kFirstVariantForm = 0x06002055;    // earlier: variants are 16 zero bytes
constexpr uInt32 kFirstNewWaveforms = 0x07004034;   // earlier: the older waveform layout

// What the older waveform layout adds to the flat size of a waveform's
// value (0 for a waveform that already has that layout).
int32 OlderWaveformFlatSizeChange(const TypeDesc *td);

inline bool IsNamedRefnumKind(uInt16 kind) {
  return kind == 14 || kind == 15 || kind == 21 || kind == 26 || kind == 28 || kind == 29;
}
// Codes whose value in place is a pointer (C and Pascal string pointers,
// pointer-sized arrays, raw pointers and pointer wrappers).
inline bool IsPointerCode(uInt8 code) {
  return code == TypeCode::CString || code == TypeCode::PString || code == TypeCode::PtrArray ||
         code == TypeCode::Ptr80 || code == TypeCode::Ptr81 || code == TypeCode::PtrWrap;
}
// A time stamp flattens as its 16 bytes reversed; a time-stamp flavour
// around any other layout is taken as its inner type.
inline bool IsTimestampValue(const TypeDesc *td) {
  return TDMeasureFlavour(td) == kFlavourTimestamp && DataSize(td) == 16;
}
// A cluster of one element that takes the whole cluster's bytes is
// flattened as that element, count values in one call.
inline bool IsSoleElementCluster(const TypeDesc *td, int32 size) {
  return TDGetU16(td, 4) == 1 && DataSize(td + 6) == size;
}

// ---- Byte-reversing runs ----

// Runs of 2-, 4- and 8-byte numbers between memory and the big-endian
// flattened form: tight loops the compiler vectorises, for the arrays of
// numbers that make up most flattened data. Sixteen bytes at a time with
// SSSE3 where the processor has it and runs it faster.
__attribute__((target("ssse3"))) inline void SwapRunSSSE3(const uInt8 *from, uInt8 *to, int64 blocks, int32 size) {
  const __m128i order = size == 8   ? _mm_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8)
                        : size == 4 ? _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12)
                                    : _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  for (int64 i = 0; i < blocks; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 16 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 16 * i), _mm_shuffle_epi8(v, order));
  }
}

// Reverses n items of `size` bytes (2, 4 or 8) from `from` into `to`, one
// at a time.
inline void SwapItems(const uInt8 *from, uInt8 *to, int64 n, int32 size) {
  switch (size) {
    case 2:
      for (int64 i = 0; i < n; ++i) {
        uInt16 v;
        std::memcpy(&v, from + 2 * i, 2);
        v = __builtin_bswap16(v);
        std::memcpy(to + 2 * i, &v, 2);
      }
      return;
    case 4:
      for (int64 i = 0; i < n; ++i) {
        uInt32 v;
        std::memcpy(&v, from + 4 * i, 4);
        v = __builtin_bswap32(v);
        std::memcpy(to + 4 * i, &v, 4);
      }
      return;
    default:
      for (int64 i = 0; i < n; ++i) {
        uInt64 v;
        std::memcpy(&v, from + 8 * i, 8);
        v = __builtin_bswap64(v);
        std::memcpy(to + 8 * i, &v, 8);
      }
      return;
  }
}

// True when SwapRun takes the SSSE3 loop: where the processor has SSSE3
// and that loop is the faster of the two here. An emulator may run the
// shuffle far slower than plain byte swaps, so the first call times both.
bool SwapRunUsesSSSE3();

// Reverses n items of `size` bytes (2, 4 or 8) from `from` into `to`;
// false for another size.
inline bool SwapRun(const uInt8 *from, uInt8 *to, int64 n, int32 size) {
  if (size != 2 && size != 4 && size != 8) return false;
  if (SwapRunUsesSSSE3()) {
    const int64 blocks = n * size / 16;
    SwapRunSSSE3(from, to, blocks, size);
    const int64 done = blocks * 16 / size;
    from += done * size, to += done * size, n -= done;
  }
  SwapItems(from, to, n, size);
  return true;
}

// ---- Plans ----

// A descriptor is compiled once into a plan (kept in a cache keyed on its
// bytes): its numbers, Booleans and time stamps merged into runs of one
// conversion, its strings of variable length, and every other datum it
// holds left to the walk, one value at a time. Fields join a run only
// where they are adjacent in memory; padding between them (which the flat
// form does not have) starts a new run.

// How a step converts its part of a value.
enum class FlatOp : uInt8 {
  Bytes,     // copied as they are: 1-byte numbers and Booleans
  Swap2,     // 2-, 4- and 8-byte numbers, reversed for the big-endian form
  Swap4,
  Swap8,
  Extended,  // extended reals: 10 bytes in memory, 16 flattened
  Stamp,     // time stamps: 16 bytes, reversed whole
  Clamp,     // on reading, an enum past its last item becomes the last item
  String,    // a string of variable length: i32 count, then the bytes
  Value,     // any other datum, through the walk
};

struct FlatStep {
  FlatOp op;
  uInt8 width;       // Clamp: the enum's bytes
  int32 offset;      // in memory, from the start of the value
  int32 flatOffset;  // in the flat form of the value, up to its first string or other datum
  int32 items;       // runs: the numbers (bytes for Bytes); Clamp: the enum's items
  int32 field;       // the fields the step converts: field up to fieldEnd
  int32 fieldEnd;
};

// A datum of the value as the walk sees it: where it lies in memory and
// where its descriptor lies from the plan's. A run that the input cuts
// short is read field by field through the walk, which reads what is
// there and fails where it always has.
struct FlatField {
  int32 offset;
  int32 tdOffset;
};

// A string of a plan, for reading ahead over values without walking their
// steps: where its handle lies in the value, and the flat bytes of the
// runs between the string before it (or the value's start) and its count.
struct FlatStringSpot {
  int32 offset;
  int32 flatBefore;
};

// A pair of a plan whose steps are pairs of one 4- or 8-byte number and
// the string after it, as records of named numbers are.
struct FlatNumberedString {
  int32 numberOffset;  // in memory, from the start of the value
  int32 numberBytes;   // 4 or 8
  int32 stringOffset;  // the string's handle, from the start of the value
};

struct FlatPlan {
  std::vector<FlatStep> steps;
  std::vector<FlatField> fields;
  // Plans of strings and runs only (selfContained, not onlyRuns): their
  // strings in order, and the flat bytes of the runs after the last one.
  std::vector<FlatStringSpot> strings;
  int32 flatAfterStrings = 0;
  int32 size = 0;              // a value's bytes in memory
  int32 fixedFlat = 0;         // a value's flat bytes in runs and string counts
  bool onlyRuns = true;        // runs and clamps only: each value takes fixedFlat bytes
  bool selfContained = true;   // no datum left to the walk: the flat size is known before writing
  bool byteBooleans = false;   // holds Booleans, which are bytes only from kFirstByteBooleans
  // Numbers other than enums only: several values are read all at once or
  // not at all, and more than 2 GB of them are refused, as such clusters
  // always were.
  bool allOrNothing = true;
  // Plans of runs only of copies and reversals whose values take at most
  // 16 bytes and lie in memory as in the flat form, without padding: a
  // value converts either way by one byte shuffle, byte b of the result
  // taken from byte valueOrder[b] (the bytes past the value from where
  // they are, so that a shuffle of 16 bytes leaves the next value's bytes
  // as they were).
  bool byValueOrder = false;
  uInt8 valueOrder[16] = {};
  // Plans whose steps are pairs of one 4- or 8-byte number and a string,
  // nothing else: those pairs in order (empty for any other plan). Such
  // values are written with one check of their room each.
  std::vector<FlatNumberedString> numberedStrings;
};

// The plan of a cluster, made on its first use; null when the cluster
// holds a datum that plans do not cover (the walk then takes it element
// by element). Plans are cached under the descriptor's bytes and the
// layout settings of the code-generation target, so a descriptor edited
// in place, or another one made where a freed one was, never meets the
// plan of what was there before. Safe on any thread.
std::shared_ptr<const FlatPlan> FlatPlanOf(const TypeDesc *cluster);
// The plan made without the cache.
std::shared_ptr<const FlatPlan> CompileFlatPlan(const TypeDesc *cluster);
// The plan of strings: one string of variable length per value.
const FlatPlan &StringPlan();

// Flat bytes of one item of a run, by a table in the order of FlatOp: the
// loops over values take it for every step, where a switch cost them a
// chain of tests each time.
[[gnu::always_inline]] inline int32 FlatItemSize(FlatOp op) {
  static constexpr uInt8 kSize[] = {1, 2, 4, 8, 16, 16, 1, 1, 1};
  static_assert(sizeof kSize == size_t(FlatOp::Value) + 1);
  return kSize[size_t(op)];
}
// Bytes of one item of a run in memory.
inline int32 MemoryItemSize(FlatOp op) { return op == FlatOp::Extended ? 10 : FlatItemSize(op); }

// The run a number's code converts by, and the items of one number
// (complex numbers are pairs of their real type). For codes with flat
// bytes only.
inline FlatOp NumberOp(uInt8 code, int32 *items) {
  *items = (code & 0x0F) >= 12 ? 2 : 1;
  switch (FlatNumSize(code) / *items) {
    case 1: return FlatOp::Bytes;
    case 2: return FlatOp::Swap2;
    case 4: return FlatOp::Swap4;
    case 8: return FlatOp::Swap8;
    default: return FlatOp::Extended;
  }
}

// Reverses items numbers of T at each of n places, from + i * fromStride
// to to + i * toStride.
template <typename T, T (*Reverse)(T)>
[[gnu::always_inline]] inline void SwapStrided(const uInt8 *from, int32 fromStride, uInt8 *to, int32 toStride, int32 n,
                                               int32 items) {
  // One number at each place, as most fields of clusters are: a loop
  // without an inner one.
  if (items == 1) {
    for (int32 i = 0; i < n; ++i, from += fromStride, to += toStride) StoreField(to, Reverse(LoadField<T>(from)));
    return;
  }
  for (int32 i = 0; i < n; ++i, from += fromStride, to += toStride)
    for (int32 k = 0; k < items; ++k) StoreField(to + k * sizeof(T), Reverse(LoadField<T>(from + k * sizeof(T))));
}
[[gnu::always_inline]] inline uInt16 Reverse16(uInt16 v) { return __builtin_bswap16(v); }
[[gnu::always_inline]] inline uInt32 Reverse32(uInt32 v) { return __builtin_bswap32(v); }
[[gnu::always_inline]] inline uInt64 Reverse64(uInt64 v) { return __builtin_bswap64(v); }

// Converts a run of items numbers at each of n places between memory and
// the flat form (to the flat form when toFlat), place i at from + i *
// fromStride and to + i * toStride. Places that lie end to end on both
// sides are converted as one run.
void ConvertRunThroughTable(FlatOp op, const uInt8 *from, int32 fromStride, uInt8 *to, int32 toStride, int32 n,
                            int32 items, bool toFlat, const Endianizer *table);
inline void ConvertRun(FlatOp op, const uInt8 *from, int32 fromStride, uInt8 *to, int32 toStride, int32 n,
                       int32 items, bool toFlat, const Endianizer *table) {
  const int32 size = FlatItemSize(op);
  const bool endToEnd = fromStride == size * items && toStride == fromStride;
  if (op == FlatOp::Bytes) {
    if (endToEnd) {
      std::memcpy(to, from, size_t(n) * size_t(items));
      return;
    }
    for (int32 i = 0; i < n; ++i, from += fromStride, to += toStride) std::memcpy(to, from, size_t(items));
    return;
  }
  if (table != &kBigEndianizer || size == 16)
    return ConvertRunThroughTable(op, from, fromStride, to, toStride, n, items, toFlat, table);
  if (endToEnd && SwapRun(from, to, int64(n) * items, size)) return;
  switch (op) {
    case FlatOp::Swap2: return SwapStrided<uInt16, Reverse16>(from, fromStride, to, toStride, n, items);
    case FlatOp::Swap4: return SwapStrided<uInt32, Reverse32>(from, fromStride, to, toStride, n, items);
    default: return SwapStrided<uInt64, Reverse64>(from, fromStride, to, toStride, n, items);
  }
}

// One value's run of a step: in the big-endian form a short loop in
// place, which a call per step would cost more than.
void ConvertStepByRun(const FlatStep &step, const uInt8 *from, uInt8 *to, bool toFlat, const Endianizer *table);
[[gnu::always_inline]] inline void ConvertStep(const FlatStep &step, const uInt8 *from, uInt8 *to, bool toFlat,
                                               const Endianizer *table) {
  if (table == &kBigEndianizer) {
    switch (step.op) {
      case FlatOp::Swap2: return SwapStrided<uInt16, Reverse16>(from, 0, to, 0, 1, step.items);
      case FlatOp::Swap4: return SwapStrided<uInt32, Reverse32>(from, 0, to, 0, 1, step.items);
      case FlatOp::Swap8: return SwapStrided<uInt64, Reverse64>(from, 0, to, 0, 1, step.items);
      default: break;
    }
  }
  ConvertStepByRun(step, from, to, toFlat, table);
}

// Copies kWords words as one block of known size, which the compiler
// moves a word at a time, each stored as soon as it is loaded, so that the
// copy needs no more registers than one word; in a function built for
// SSE2, by one move of 8 or 16 bytes where the block is of that size.
template <int kWords>
[[gnu::always_inline]] inline void CopyWords(uInt8 *to, const uInt8 *from) {
  __builtin_memcpy(to, from, 4 * kWords);
}

// Copies n bytes, 32 <= n <= kLongCopy, thirty-two at a time where the
// processor has AVX, sixteen at a time otherwise, the last block ending
// at n (it may cross the ones before): the string readers and writers
// copy strings of a few hundred bytes one after another, and a call to
// memcpy for each cost the i386 emulator more than the copy, looking up
// each indirect jump it takes (its entry, its dispatch on the length, its
// return). Loads and stores are unaligned: a 256-byte string went a fifth
// faster through the 32-byte loop than through a 16-byte loop whose
// stores were aligned, while strings of 40 to 100 bytes cost the same.
// Functions of the file that uses them, so that they are called
// directly.
constexpr int32 kLongCopy = 4096;
[[gnu::target("avx")]] static inline void CopyThirtyTwos(uInt8 *to, const uInt8 *from, int32 n) {
  for (int32 k = 0; k < n - 32; k += 32)
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + k),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + k)));
  _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + n - 32),
                      _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + n - 32)));
}
[[gnu::target("sse2")]] static inline void CopySixteens(uInt8 *to, const uInt8 *from, int32 n) {
  for (int32 k = 0; k < n - 16; k += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to + k), _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + k)));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(to + n - 16),
                   _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + n - 16)));
}

// Copies n bytes between places that do not overlap; strings of up to 32
// bytes without a call, which costs more than their copy: a head and a
// tail of whole words, which may cross, or for one to three bytes the
// first, the middle and the last. The lengths are told apart by two tests
// from 8 bytes on, three below. Longer strings, up to kLongCopy, by the
// widest of the loops above that the processor runs.
[[gnu::always_inline]] inline void CopyBytes(uInt8 *to, const uInt8 *from, int32 n) {
  if (n >= 16) {
    if (n > 32) {
      if (n <= kLongCopy && __builtin_cpu_supports("avx"))
        CopyThirtyTwos(to, from, n);
      else if (n <= kLongCopy && __builtin_cpu_supports("sse2"))
        CopySixteens(to, from, n);
      else
        std::memcpy(to, from, size_t(n));
    } else {
      CopyWords<4>(to, from);
      CopyWords<4>(to + n - 16, from + n - 16);
    }
  } else if (n >= 8) {
    CopyWords<2>(to, from);
    CopyWords<2>(to + n - 8, from + n - 8);
  } else if (n >= 4) {
    CopyWords<1>(to, from);
    CopyWords<1>(to + n - 4, from + n - 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// count numbers of one code with flat bytes, from memory to the flat form
// (toFlat) or back.
inline void ConvertNumbers(uInt8 code, const uInt8 *from, uInt8 *to, int32 count, bool toFlat,
                           const Endianizer *table) {
  int32 items;
  const FlatOp op = NumberOp(code, &items);
  const int32 memory = MemoryItemSize(op), flat = FlatItemSize(op);
  ConvertRun(op, from, toFlat ? memory : flat, to, toFlat ? flat : memory, count * items, 1, toFlat, table);
}

// An enum of width bytes past its last item becomes the last item.
inline void ClampEnum(uInt8 *at, int32 width, uInt32 items) {
  uInt32 v = width == 1 ? *at : width == 2 ? LoadField<uInt16>(at) : LoadField<uInt32>(at);
  if (v < items) return;
  v = items - 1;
  if (width == 1) *at = uInt8(v);
  else if (width == 2) StoreField<uInt16>(at, uInt16(v));
  else StoreField<uInt32>(at, v);
}

// A string's i32 count in the flat form.
inline int32 LoadCount(const uInt8 *from, const Endianizer *table) {
  return int32(table == &kBigEndianizer ? __builtin_bswap32(LoadField<uInt32>(from)) : table->Get32(from));
}
[[gnu::always_inline]] inline void StoreCount(int32 n, uInt8 *to, const Endianizer *table) {
  if (table == &kBigEndianizer) StoreField(to, __builtin_bswap32(uInt32(n)));
  else table->Out32(&n, to);
}

// Converts count values of a plan of runs only between memory (plan.size
// bytes each) and the flat form (plan.fixedFlat bytes each), a block of
// values at a time and run by run within the block, so that each run is
// one tight loop over values still in the cache; on reading, enums are
// clamped after their runs.
void ConvertPlanRuns(const FlatPlan &plan, const uInt8 *from, uInt8 *to, int32 count, bool toFlat,
                     const Endianizer *table);

// ---- Descriptors of other versions ----

// A descriptor in machine order rewritten for (toVersion) or from an
// older version by type mutation: a new DS pointer block in *out with its
// size in *size, or the mutation's error.
[[nodiscard]] MgErr TDMutatedForVersion(const TypeDesc *td, int32 size, uInt32 version, bool toVersion, UPtr *out,
                                        int32 *outSize);
