// The fuzz targets' leak check: an input that keeps memory on every run
// aborts it; one that keeps memory on one measured run only (a cache filled
// late, by another thread) does not, nor does one that keeps nothing.
#include <vector>

#include "fuzz/support/leak_guard.h"
#include "tests/manager/memory/memory_fixture.h"

namespace {

using FuzzLeakGuardTest = MemoryTest;

TEST_F(FuzzLeakGuardTest, AnInputThatKeepsAHandleOnEveryRunAborts) {
  EXPECT_DEATH(RunWithoutLeaks([] { (void)DSNewHandle(4); }), "this input leaks.*data-space handles");
  // Kept from the third run on, as a leak that needs a warm cache.
  EXPECT_DEATH(
      {
        int run = 0;
        RunWithoutLeaks([&] {
          if (++run >= 3) (void)DSNewHandle(4);
        });
      },
      "this input leaks.*data-space handles");
}

TEST_F(FuzzLeakGuardTest, GrowthOnOneMeasuredRunAloneIsNoLeak) {
  const struct {
    const char *what;
    int keptOnRun;  // 0: never
    int runs;
  } rows[] = {
      {"nothing kept", 0, 3},
      {"kept on the first run", 1, 3},
      {"kept on the third run", 3, 4},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<UHandle> kept;
    int run = 0;
    RunWithoutLeaks([&] {
      if (++run == row.keptOnRun) kept.push_back(DSNewHandle(4));
    });
    EXPECT_EQ(run, row.runs);
    for (UHandle h : kept) ASSERT_EQ(DSDisposeHandle(h), kErrNone);
  }
}

}  // namespace
