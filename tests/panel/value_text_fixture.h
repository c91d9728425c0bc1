// Values of numeric displays as text in the tests: long strings made from
// and read into std::string, and a value formatted by a display format.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "zr/memory.h"
#include "zr/panel_text.h"
#include "zr/strings.h"

namespace value_text_fixture {

inline LStrHandle Text(const std::string &s) {
  LStrHandle h = nullptr;
  EXPECT_EQ(LStrFromPtr(&h, int32(s.size()), s.data()), kErrNone);
  return h;
}
inline std::string Of(LStrHandle h) {
  return h ? std::string(reinterpret_cast<const char *>((**h).str), size_t((**h).cnt)) : "";
}
inline void Dispose(LStrHandle h) { (void)DSDisposeHandle(reinterpret_cast<UHandle>(h)); }

// The value in the format as text, and the result.
inline std::pair<int32, std::string> Format(const std::string &format, const tdb::Desc &type, const void *data) {
  const LStrHandle f = Text(format);
  const std::vector<uInt8> td = type.Native();
  LStrHandle out = nullptr;
  const int32 result = FormatDataToString(f, &out, td.data(), data, nullptr, 0);
  std::string text = Of(out);
  Dispose(out);
  Dispose(f);
  return {result, text};
}

}  // namespace value_text_fixture
