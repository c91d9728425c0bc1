// Helpers of the string-primitive tests: long strings and string arrays
// made from and read into std::string, released at the end of each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/engine_setup.h"
#include "zr/memory.h"
#include "zr/patterns.h"
#include "zr/strings.h"

class PatternsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
  void TearDown() override {
    for (UHandle h : handles_) DSDisposeHandle(h);
  }

  // A DS long string holding text, released at the end of the test.
  LStrHandle L(const std::string &text) {
    LStrHandle h = nullptr;
    EXPECT_EQ(LStrFromPtr(&h, int32(text.size()), text.data()), kErrNone);
    if (h) handles_.push_back(reinterpret_cast<UHandle>(h));
    return h;
  }
  // An array handle of strings, released with its elements.
  LStrArrayHandle Array(const std::vector<std::string> &texts) {
    UHandle h = DSNewHClr(4 + 4 * texts.size());
    auto array = reinterpret_cast<LStrArrayHandle>(h);
    (*array)->count = int32(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) (*array)->element[i] = L(texts[i]);
    handles_.push_back(h);
    return array;
  }
  // Takes ownership of a handle the routine under test made.
  void Own(void *h) {
    if (h) handles_.push_back(static_cast<UHandle>(h));
  }
  static std::string S(LStrHandle h) {
    return h ? std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t(LStrLen(*h))) : std::string();
  }
  static const uInt8 *B(const std::string &text) { return reinterpret_cast<const uInt8 *>(text.data()); }

 private:
  std::vector<UHandle> handles_;
};
