// A scratch folder per test, named by paths through the default volume
// table (C stands for "/").
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/files/paths/path_fixture.h"
#include "zr/files.h"

class FileTest : public PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    const char *base = getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] == '/' ? base : "/tmp") + "/zrfiles-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    for (Path &p : held_) FDestroyPath(&p);
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(root_, ignored);
    PathTest::TearDown();
  }
  // The system name of an entry of the scratch folder.
  std::string Native(const std::string &name) const { return root_ + "/" + name; }
  // A path to an entry of the scratch folder (released after the test).
  Path P(const std::string &name = "") {
    Path p = ParsePath(name.empty() ? root_ : Native(name));
    EXPECT_NE(p, nullptr) << name;
    held_.push_back(p);
    return p;
  }
  void Write(const std::string &name, const std::string &bytes) {
    std::ofstream(Native(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string &name) {
    std::ifstream in(Native(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string &name) {
    struct stat st;
    return lstat(Native(name).c_str(), &st) == 0;
  }

  std::string root_;
  std::vector<Path> held_;
};
