// The allocation-fault hook of the zones: which requests count, that the
// armed one fails like a real refusal and only once, and that it stays
// with the thread that armed it; and that a sweep over it finds a leak on
// an error path.
#include <gtest/gtest-spi.h>

#include <functional>
#include <thread>
#include <vector>

#include "manager/memory/memory_fault.h"
#include "tests/manager/memory/memory_fixture.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/leak_check.h"

namespace {

using MemoryFaultTest = MemoryTest;

// One kind of allocation, made on a fresh handle or block; true when it
// was granted. Everything it makes is released before it returns.
struct Request {
  const char *what;
  std::function<bool()> make;
};

bool Granted(UHandle h, MgErr (*dispose)(UHandle)) {
  if (!h) return false;
  EXPECT_EQ(dispose(h), kErrNone);
  return true;
}

bool GrantedPtr(UPtr p) {
  if (!p) return false;
  EXPECT_EQ(DSDisposePtr(p), kErrNone);
  return true;
}

// A resize of a handle of 16 bytes to size; checks that a refusal leaves
// the handle as it was.
bool Resized(bool az, int32 size, bool clear) {
  UHandle h = az ? AZNewHandle(16) : DSNewHandle(16);
  EXPECT_NE(h, nullptr);
  if (!h) return true;
  FillPattern(*h, 16, 5);
  const UPtr data = *h;
  MgErr err = az ? (clear ? AZSetHSzClr(h, size) : AZSetHandleSize(h, size))
                 : (clear ? DSSetHSzClr(h, size) : DSSetHandleSize(h, size));
  if (err != kErrNone) {
    EXPECT_EQ(err, kErrMemFull);
    EXPECT_EQ(*h, data);
    EXPECT_EQ(az ? AZGetHandleSize(h) : DSGetHandleSize(h), 16);
    EXPECT_TRUE(HasPattern(*h, 16, 5));
  }
  EXPECT_EQ(az ? AZDisposeHandle(h) : DSDisposeHandle(h), kErrNone);
  return err == kErrNone;
}

const std::vector<Request> &Requests() {
  static const std::vector<Request> requests = {
      {"DSNewHandle", [] { return Granted(DSNewHandle(40), DSDisposeHandle); }},
      {"DSNewHClr", [] { return Granted(DSNewHClr(1), DSDisposeHandle); }},
      {"AZNewHandle", [] { return Granted(AZNewHandle(40), AZDisposeHandle); }},
      {"AZNewHClr", [] { return Granted(AZNewHClr(7), AZDisposeHandle); }},
      {"DSNewPtr", [] { return GrantedPtr(DSNewPtr(12)); }},
      {"DSNewPClr", [] { return GrantedPtr(DSNewPClr(5)); }},
      {"AZNewPtr", [] { return GrantedPtr(AZNewPtr(100)); }},
      {"AZNewPClr", [] { return GrantedPtr(AZNewPClr(3)); }},
  };
  return requests;
}

// Each kind of new handle or block: the armed request is refused and noted
// in the memory-full record, the next one is granted.
TEST_F(MemoryFaultTest, ArmedAllocationIsRefusedOnce) {
  for (const Request &r : Requests()) {
    SCOPED_TRACE(r.what);
    MemFullClear();
    MemFaultArm(1);
    EXPECT_FALSE(r.make());
    EXPECT_TRUE(MemFullGet(nullptr));
    MemFullClear();
    EXPECT_TRUE(r.make());
    EXPECT_TRUE(MemFaultDisarm());
  }
}

// Resizes count (growing and shrinking, in both zones, with and without
// clearing); the resize's own handle is the one allocation before it.
TEST_F(MemoryFaultTest, ArmedResizeIsRefusedAndLeavesTheHandle) {
  for (bool az : {false, true}) {
    for (bool clear : {false, true}) {
      for (int32 size : {8, 4000}) {
        SCOPED_TRACE(testing::Message() << (az ? "AZ" : "DS") << (clear ? " clearing" : "") << " to " << size);
        MemFaultArm(2);
        EXPECT_FALSE(Resized(az, size, clear));
        EXPECT_TRUE(MemFaultDisarm());
        MemFullClear();
      }
    }
  }
}

// A resize to the current size allocates nothing and does not count.
TEST_F(MemoryFaultTest, ResizeToTheSameSizeDoesNotCount) {
  UHandle h = DSNewHandle(16);
  ASSERT_NE(h, nullptr);
  MemFaultArm(1);
  EXPECT_EQ(DSSetHandleSize(h, 16), kErrNone);
  EXPECT_EQ(DSSetHSzClr(h, 16), kErrNone);
  EXPECT_FALSE(MemFaultDisarm());
  EXPECT_EQ(DSDisposeHandle(h), kErrNone);
}

// The n-th request fails, those before and after it are granted.
TEST_F(MemoryFaultTest, CountsRequestsOfEveryKindInOrder) {
  const std::vector<Request> &requests = Requests();
  for (int n = 1; n <= int(requests.size()); ++n) {
    SCOPED_TRACE(n);
    MemFaultArm(n);
    for (int i = 1; i <= int(requests.size()); ++i)
      EXPECT_EQ(requests[size_t(i - 1)].make(), i != n) << requests[size_t(i - 1)].what;
    EXPECT_TRUE(MemFaultDisarm());
    MemFullClear();
  }
}

// A run of faults: requests n to n + count - 1 fail, the others are
// granted.
TEST_F(MemoryFaultTest, ArmedRunRefusesConsecutiveRequests) {
  const std::vector<Request> &requests = Requests();
  MemFaultArm(2, 3);
  for (int i = 1; i <= int(requests.size()); ++i)
    EXPECT_EQ(requests[size_t(i - 1)].make(), i < 2 || i > 4) << requests[size_t(i - 1)].what;
  EXPECT_TRUE(MemFaultDisarm());
  MemFullClear();
}

TEST_F(MemoryFaultTest, DisarmingBeforeTheFaultLeavesAllocationsAlone) {
  MemFaultArm(3);
  EXPECT_TRUE(Requests()[0].make());
  EXPECT_FALSE(MemFaultDisarm());
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Requests()[0].make());
  MemFaultArm(0);
  EXPECT_TRUE(Requests()[0].make());
  EXPECT_FALSE(MemFaultDisarm());
}

// Another thread's allocations neither take the fault nor count towards
// it.
TEST_F(MemoryFaultTest, FaultStaysWithTheArmingThread) {
  MemFaultArm(1);
  bool otherGranted = false;
  std::thread other([&] { otherGranted = Requests()[0].make() && Requests()[2].make(); });
  other.join();
  EXPECT_TRUE(otherGranted);
  EXPECT_FALSE(Requests()[0].make());
  EXPECT_TRUE(MemFaultDisarm());
  MemFullClear();
}

// Two handles, the first of which is lost when the second is refused
// (kept in lost so that the test can free it).
std::vector<UHandle> lost;
MgErr MakePair(bool leakOnFailure, UHandle *out) {
  UHandle first = DSNewHandle(8);
  if (!first) return kErrMemFull;
  UHandle second = DSNewHandle(8);
  if (!second) {
    if (leakOnFailure) {
      lost.push_back(first);
    } else {
      EXPECT_EQ(DSDisposeHandle(first), kErrNone);
    }
    return kErrMemFull;
  }
  EXPECT_EQ(DSDisposeHandle(first), kErrNone);
  *out = second;
  return kErrNone;
}

void SweepPair(bool leakOnFailure, int *runs) {
  *runs = SweepAllocationFaults("making a pair", [&](FaultRun &faulty) {
    UHandle h = nullptr;
    if (faulty([&] { return MakePair(leakOnFailure, &h); }) == kErrNone) {
      EXPECT_EQ(DSDisposeHandle(h), kErrNone);
    }
  });
}

TEST_F(MemoryFaultTest, SweepFailsEachAllocationOnce) {
  int runs = 0;
  SweepPair(false, &runs);
  EXPECT_EQ(runs, 2);
}

// The leaking run is made again before it counts, and leaks each time.
TEST_F(MemoryFaultTest, SweepCatchesALeakOnAnErrorPath) {
  static int runs = 0;
  EXPECT_NONFATAL_FAILURE(SweepPair(true, &runs), "making a pair with allocation 2 failing leaked");
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(lost.size(), size_t(kLeakCheckRuns));
  for (UHandle h : lost) EXPECT_EQ(DSDisposeHandle(h), kErrNone);
  lost.clear();
}

// What another thread keeps once while a faulted run is measured (its
// first steps after a fixture started it, say) is not a leak: that run is
// made again, and only growth in every run counts.
TEST_F(MemoryFaultTest, SweepMakesARunAgainThatKeptSomethingOnce) {
  UHandle kept = nullptr;
  int calls = 0;
  const int runs = SweepAllocationFaults("making a pair", [&](FaultRun &faulty) {
    if (++calls == 2) kept = DSNewHandle(8);  // in the first faulted run only
    UHandle h = nullptr;
    if (faulty([&] { return MakePair(false, &h); }) == kErrNone) {
      EXPECT_EQ(DSDisposeHandle(h), kErrNone);
    }
  });
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(calls, 5) << "the warm-up, allocation 1 failing twice, allocation 2 failing, no fault";
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(DSDisposeHandle(kept), kErrNone);
}

}  // namespace
