// Tests that share the linker in one process must leave it as they found
// it: a linker name left behind keeps its letter case for the next test
// that names the same VI, and a name still waiting for the posted sweep
// holds an instance id the next test would be given. A test's fixture
// sweeps the names nobody holds when it starts and when it ends, and
// fails a test that leaves a held name behind.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zr/linker.h"

class LinkerNamesKept {
 public:
  // Sweeps, then notes the names alive.
  void Note() {
    SweepLinkerNames();
    names_ = Alive();
  }
  // Sweeps, then adds a failure when other names are alive than noted.
  void ExpectAsNoted() const {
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
