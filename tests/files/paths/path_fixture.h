// Shared set-up of the path and file tests: memory zones once per process,
// the default code page, and the default volume table (C is "/") around
// every test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/locale/codepage.h"
#include "tests/support/engine_setup.h"
#include "tests/support/pascal_name.h"
#include "zr/path.h"

class PathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    GTEST_FLAG_SET(death_test_style, "fast");
    ASSERT_TRUE(platform::CodePageSelect("CP1252"));
    FResetVolumeTable();
  }
  void TearDown() override {
    FResetVolumeTable();
    platform::CodePageSelect("CP1252");
  }
};

// A path from text; NULL when parsing fails.
inline Path ParsePath(const std::string &text) {
  Path p = nullptr;
  if (FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &p) != 0) {
    FDestroyPath(&p);
    return nullptr;
  }
  return p;
}

// Components of a path, an up-level written as "..".
inline std::vector<std::string> Names(Path p) {
  std::vector<std::string> names;
  for (int32 i = 0; i < FDepth(p); ++i) {
    uInt8 name[256];
    EXPECT_EQ(FNthName(p, i, name), 0);
    names.push_back(name[0] ? std::string(reinterpret_cast<char *>(name + 1), name[0]) : "..");
  }
  return names;
}

inline int32 Kind(Path p) {
  int32 kind = -1;
  EXPECT_EQ(FGetPathType(p, &kind), kErrNone);
  return kind;
}

// The platform text of a path.
inline std::string Text(Path p) {
  std::vector<uInt8> buffer(8 + 70000);
  LStrPtr s = reinterpret_cast<LStrPtr>(buffer.data());
  s->cnt = 0;
  EXPECT_EQ(FPathToText(p, s), 0);
  return std::string(reinterpret_cast<char *>(LStrBuf(s)), size_t(s->cnt));
}

inline std::string SlashText(Path p) {
  std::vector<uInt8> buffer(8 + 70000);
  LStrPtr s = reinterpret_cast<LStrPtr>(buffer.data());
  s->cnt = 0;
  EXPECT_EQ(FPathToSlashText(p, s), 0);
  return std::string(reinterpret_cast<char *>(LStrBuf(s)), size_t(s->cnt));
}

