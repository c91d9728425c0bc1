// Shared set-up of the string tests: the memory zones come up once per
// process, death tests fork without exec, and every test starts and ends
// in the default code page.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/locale/codepage.h"
#include "tests/support/engine_setup.h"
#include "zr/strings.h"

class StringsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    GTEST_FLAG_SET(death_test_style, "fast");
    ASSERT_TRUE(platform::CodePageSelect("CP1252"));
  }
  void TearDown() override { platform::CodePageSelect("CP1252"); }
};

// A Pascal string in a 256-byte buffer.
struct PBuf {
  uInt8 bytes[256] = {};
  PBuf() = default;
  explicit PBuf(const std::string &text) {
    bytes[0] = uInt8(text.size());
    text.copy(reinterpret_cast<char *>(bytes + 1), text.size());
  }
  PStr p() { return bytes; }
  std::string str() const { return std::string(reinterpret_cast<const char *>(bytes + 1), bytes[0]); }
};

// A DS long-string handle holding text, or NULL for nullopt-like use.
inline LStrHandle NewLStr(const std::string &text) {
  LStrHandle h = nullptr;
  EXPECT_EQ(LStrFromPtr(&h, int32(text.size()), text.data()), 0);
  return h;
}
inline std::string LStrText(LStrHandle h) {
  if (!h) return {};
  return std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t(LStrLen(*h)));
}
