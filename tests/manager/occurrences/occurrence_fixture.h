// Shared set-up of the occurrence tests: the manager core and the
// occurrence manager are started once per program; each test's occurrences
// and handlers are disposed after it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "tests/support/engine_setup.h"
#include "zr/occurrences.h"
#include "zr/thread.h"

class OccurrenceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureManagerCore();
    ASSERT_EQ(OccurInit(), 0);
  }
  void TearDown() override {
    for (OccurHdlr h : handlers_) DeallocOccurHdlr(h);
    for (Occurrence o : occurrences_) DeallocOccur(o);
  }
  Occurrence NewOcc() {
    const Occurrence o = AllocOccur();
    EXPECT_NE(o, 0u);
    occurrences_.push_back(o);
    return o;
  }
  template <typename Alloc>
  OccurHdlr Track(Alloc alloc) {
    const OccurHdlr h = alloc();
    EXPECT_NE(h, 0u);
    handlers_.push_back(h);
    return h;
  }
  // The pending list of the calling (main) thread.
  static int32 MyList() { return ThThreadGetIndex(nullptr); }

  std::vector<Occurrence> occurrences_;
  std::vector<OccurHdlr> handlers_;
};

// A callback that counts its runs.
struct RunCounter {
  std::atomic<int> runs{0};
  static void Run(void *self) { ++static_cast<RunCounter *>(self)->runs; }
};
