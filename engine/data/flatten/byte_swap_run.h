// Byte-reversing runs of 2-, 4- and 8-byte numbers between memory and the
// big-endian flattened form: tight loops the compiler vectorises, for the
// arrays of numbers that make up most flattened data.
#pragma once

#include <immintrin.h>

#include <cstring>

#include "zr/types.h"

// Sixteen bytes at a time with SSSE3 where the processor has it.
__attribute__((target("ssse3"))) inline void SwapRunSSSE3(const uInt8 *from, uInt8 *to, int64 blocks, int32 size) {
  const __m128i order = size == 8   ? _mm_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8)
                        : size == 4 ? _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12)
                                    : _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  for (int64 i = 0; i < blocks; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 16 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 16 * i), _mm_shuffle_epi8(v, order));
  }
}

inline bool HaveSSSE3() {
  static const bool have = __builtin_cpu_supports("ssse3");
  return have;
}

// Reverses n items of `size` bytes (2, 4 or 8) from `from` into `to`;
// false for another size.
inline bool SwapRun(const uInt8 *from, uInt8 *to, int64 n, int32 size) {
  if ((size == 2 || size == 4 || size == 8) && HaveSSSE3()) {
    const int64 blocks = n * size / 16;
    SwapRunSSSE3(from, to, blocks, size);
    const int64 done = blocks * 16 / size;
    from += done * size, to += done * size, n -= done;
  }
  switch (size) {
    case 2:
      for (int64 i = 0; i < n; ++i) {
        uInt16 v;
        std::memcpy(&v, from + 2 * i, 2);
        v = __builtin_bswap16(v);
        std::memcpy(to + 2 * i, &v, 2);
      }
      return true;
    case 4:
      for (int64 i = 0; i < n; ++i) {
        uInt32 v;
        std::memcpy(&v, from + 4 * i, 4);
        v = __builtin_bswap32(v);
        std::memcpy(to + 4 * i, &v, 4);
      }
      return true;
    case 8:
      for (int64 i = 0; i < n; ++i) {
        uInt64 v;
        std::memcpy(&v, from + 8 * i, 8);
        v = __builtin_bswap64(v);
        std::memcpy(to + 8 * i, &v, 8);
      }
      return true;
    default:
      return false;
  }
}
