// Expected results of byte-order conversion, written from field lists typed
// from the stored format rather than from the engine's layouts: records of
// distinct bytes, so that every byte tells where it came from, and the same
// bytes with each listed field reversed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace heaptest {

using Bytes = std::vector<uint8_t>;

// A number of width bytes at byte offset at.
struct Field {
  int32_t at, width;
};
using Fields = std::vector<Field>;

// count fields of one width laid end to end from at.
inline Fields Span(int32_t at, int32_t width, int32_t count) {
  Fields f;
  for (int32_t i = 0; i < count; ++i) f.push_back({at + i * width, width});
  return f;
}
inline Fields operator+(Fields a, const Fields &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Bytes first, first + 1, ...
inline Bytes Distinct(size_t n, uint8_t first = 1) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(first + i);
  return b;
}

// bytes with value written over them from at.
inline Bytes With(Bytes bytes, size_t at, const Bytes &value) {
  std::copy(value.begin(), value.end(), bytes.begin() + long(at));
  return bytes;
}

// The stored bytes with each listed field reversed.
inline Bytes Reversed(Bytes bytes, const Fields &fields) {
  for (const Field &f : fields) std::reverse(bytes.begin() + f.at, bytes.begin() + f.at + f.width);
  return bytes;
}

}  // namespace heaptest
