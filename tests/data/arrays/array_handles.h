// Arrays of I32 and long strings for the array tests: a handle built from
// its sizes and values, and its sizes, values and texts read back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zr/memory.h"
#include "zr/strings.h"

using Ints = std::vector<int32>;

inline UHandle NewArray(const Ints &sizes, const Ints &values) {
  UHandle h = DSNewHClr(4 * sizes.size() + 4 * values.size());
  std::memcpy(*h, sizes.data(), 4 * sizes.size());
  if (!values.empty()) std::memcpy(*h + 4 * sizes.size(), values.data(), 4 * values.size());
  return h;
}

inline Ints SizesOf(UHandle h, int32 dims) {
  return Ints(reinterpret_cast<int32 *>(*h), reinterpret_cast<int32 *>(*h) + dims);
}

inline Ints ValuesOf(UHandle h, int32 dims) {
  int32 count = 1;
  for (int32 s : SizesOf(h, dims)) count *= s;
  EXPECT_GE(DSGetHandleSize(h), 4 * dims + 4 * count);
  const int32 *first = reinterpret_cast<int32 *>(*h) + dims;
  return Ints(first, first + count);
}

// A new long-string handle holding s (also when s is empty).
inline LStrHandle NewLStr(const std::string &s) {
  LStrHandle h = nullptr;
  EXPECT_EQ(LStrFromPtr(&h, int32(s.size()), s.data()), 0);
  return h;
}

// The text of a long string; "" for a null handle.
inline std::string TextOf(LStrHandle h) {
  return h ? std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t((*h)->cnt)) : "";
}
