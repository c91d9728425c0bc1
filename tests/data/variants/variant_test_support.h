// Helpers of the variant tests: names, type bytes, and a walk over the
// attribute list that checks its invariants.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/data/data_fixture.h"
#include "zr/memory.h"
#include "zr/variant.h"

namespace variant_test {

inline const uInt8 *Chars(const std::string &s) { return reinterpret_cast<const uInt8 *>(s.data()); }
inline int32 Len(const std::string &s) { return int32(s.size()); }

inline std::string Text(LStrHandle h) {
  return h && *h ? std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t(LStrLen(*h))) : std::string();
}

inline LStrHandle NewLStr(const std::string &s) {
  LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHandle(4 + s.size()));
  (*h)->cnt = int32(s.size());
  std::memcpy(LStrBuf(*h), s.data(), s.size());
  return h;
}

// The names of the attribute list in list order.
inline std::vector<std::string> Names(const ZrVariant *v) {
  std::vector<std::string> names;
  if (!v->attributes) return names;
  int32 count;
  std::memcpy(&count, *v->attributes, 4);
  const ZrVariantAttr *entries = reinterpret_cast<const ZrVariantAttr *>(*v->attributes + 4);
  for (int32 i = 0; i < count; ++i) names.push_back(Text(entries[i].name));
  return names;
}

// Sane; the list is either absent or holds entries, each with a name and
// a value, names strictly ascending as unsigned bytes (so unique), and the
// handle holds exactly the entries.
inline void ExpectSoundList(const ZrVariant *v) {
  ASSERT_TRUE(v->IsSane());
  if (!v->attributes) return;
  int32 count;
  std::memcpy(&count, *v->attributes, 4);
  ASSERT_GT(count, 0) << "an empty list is freed";
  ASSERT_EQ(DSGetHandleSize(v->attributes), 4 + 8 * count);
  const ZrVariantAttr *entries = reinterpret_cast<const ZrVariantAttr *>(*v->attributes + 4);
  for (int32 i = 0; i < count; ++i) {
    ASSERT_NE(entries[i].name, nullptr);
    ASSERT_NE(entries[i].value, nullptr);
    ExpectSoundList(entries[i].value);
  }
  const std::vector<std::string> names = Names(v);
  for (size_t i = 1; i < names.size(); ++i) {
    const std::string &a = names[i - 1], &b = names[i];
    const int order = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    EXPECT_TRUE(order < 0 || (order == 0 && a.size() < b.size())) << a << " before " << b;
  }
}

}  // namespace variant_test
