// Tests that share the linker in one process must leave it as they found
// it: a linker name left behind keeps its letter case for the next test
// that names the same VI, a name still waiting for the posted sweep holds
// an instance id the next test would be given, and an instance file left
// extracted moves the index the next extraction takes. A test's fixture
// notes the linker's state when it starts (names nobody holds swept) and
// when it ends removes the instance files, sweeps again and fails a test
// that left a held name behind.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zr/find_vi_file.h"
#include "zr/linker.h"

class LinkerStateKept {
 public:
  void Note() {
    SweepLinkerNames();
    names_ = Alive();
  }
  void Restore() const {
    RemoveInstanceFiles();
    SweepLinkerNames();
    EXPECT_EQ(Alive(), names_) << "linker names left behind";
  }

 private:
  static std::vector<std::string> Alive() {
    std::vector<std::string> names;
    for (int32 chain = 0; chain < kLinkerNameChains; ++chain)
      for (const LinkerName *n = LinkerNameChainHead(chain); n; n = n->next)
        names.emplace_back(reinterpret_cast<const char *>(n->name + 1), n->name[0]);
    return names;
  }
  std::vector<std::string> names_;
};
