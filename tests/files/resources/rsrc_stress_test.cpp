// Two threads using the resource manager at once: one file shared between
// them for lookups and releases, and a file of its own each for changes and
// updates. The sanitizer build checks the locking.
#include <thread>

#include "tests/files/resources/rsrc_fixture.h"

namespace {

TEST_F(RsrcTest, TwoThreadsShareTheResourceManager) {
  RsrcBuilder shared;
  for (int32 id = 1; id <= 40; ++id) shared.Add("DATA", id, Bytes(size_t(id * 10), uInt8(id)), "r" + std::to_string(id));
  WriteBytes("shared.rsrc", shared.Build());
  const ResRefnum common = Open("shared.rsrc", 1);
  for (const char *own : {"t0.rsrc", "t1.rsrc"}) ASSERT_EQ(RCreateFile(P(own), 0, Code("ZORL"), Code("ZRRS"), 0), 0);
  const ResRefnum mine[2] = {Open("t0.rsrc", 0), Open("t1.rsrc", 0)};

  std::atomic<int32> failures{0};
  auto work = [&](int32 t) {
    for (int32 round = 0; round < 150; ++round) {
      // Each thread its own resources of the shared file: a release frees
      // the handle for every holder of it.
      const int32 id = 1 + 2 * ((round * 7) % 20) + t;
      UHandle h = nullptr;
      if (RGet(common, Code("DATA"), id, &h) != 0 || AZGetHandleSize(h) != id * 10) ++failures;
      int32 size = 0;
      if (RSize(h, &size) != 0 || size != id * 10 || RRelease(h) != 0) ++failures;
      UHandle added = AZNewHandle(size_t(round % 50));
      if (RAdd(added, mine[t], Code("MINE"), round, nullptr) != 0) ++failures;
      if (round % 30 == 29 && RUpdateFile(mine[t]) != 0) ++failures;
    }
  };
  std::thread other(work, 1);
  work(0);
  other.join();
  EXPECT_EQ(failures.load(), 0);
  for (const ResRefnum r : mine) {
    int32 count = 0;
    ASSERT_EQ(RCount(r, Code("MINE"), &count), 0);
    EXPECT_EQ(count, 150);
  }
}

}  // namespace
