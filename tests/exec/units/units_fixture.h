// The unit table, built once for the unit tests of this program.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_setup.h"
#include "zr/units.h"

class UnitTableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureManagerCore();
    UnitTableInit();
  }

  // The text as a Pascal string.
  static std::basic_string<uInt8> P(const std::string &text) {
    std::basic_string<uInt8> p(1, uInt8(text.size()));
    p.append(text.begin(), text.end());
    return p;
  }
  static std::string Text(ConstPStr p) { return std::string(reinterpret_cast<const char *>(p + 1), p[0]); }
};
