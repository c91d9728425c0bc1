// Synchronisation records: the order in which waiters are woken, copies
// against the exchange of the value, fired waiters skipped, duplicates,
// matching by key and the release of every waiter at destruction.
#include "tests/exec/queues_fixture.h"

namespace {
using SynchRecTest = QueuesTest;

constexpr int32 kStatus = 0x101;
// Positive, while every waiter's buffer starts negative, so the number found in a buffer
// afterwards tells where it came from.
constexpr int32 kValue = 77;

// A copy waiter receives the value and leaves the producer's buffer alone; the first exclusive
// waiter not yet fired swaps its buffer with the producer's, and waiters behind it stay listed.
// With two copies then one exclusive, all three buffers become 77 and the producer is left with
// -3, the third waiter's old content.
struct WakeCase {
  const char *name;
  std::vector<int32> copyFlags;      // one waiter each, in arrival order
  int32 firedBefore;                 // index of a waiter fired before the wake, or -1
  // 1 when an exclusive waiter took the value, 0 when it was only copied.
  int32 answer;                      // of WakeWithData
  std::vector<int32> firedAfter;     // fired flag of each waiter
  std::vector<int32> buffers;        // what each waiter's buffer holds
  int32 dataAfter;                   // what the producer's buffer holds
  int32 left;                        // waiters still listed
};

TEST_F(SynchRecTest, WakeWithDataServesWaitersInOrder) {
  const WakeCase cases[] = {
      {"three exclusive waiters: the first takes it", {0, 0, 0}, -1, 1, {1, 0, 0}, {kValue, -2, -3}, -1, 2},
      {"two copies then one exclusive", {1, 1, 0}, -1, 1, {1, 1, 1}, {kValue, kValue, kValue}, -3, 0},
      {"a timed-out first waiter is skipped", {0, 0, 0}, 0, 1, {1, 1, 0}, {-1, kValue, -3}, -2, 1},
      {"only copy waiters: nobody consumes it", {1, 1}, -1, 0, {1, 1}, {kValue, kValue}, kValue, 0},
  };
  for (const WakeCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<Waiter>> waiters;  // outlive the record, which releases them
    auto rec = std::make_unique<SynchRec>();
    for (size_t i = 0; i < c.copyFlags.size(); ++i) {
      waiters.push_back(std::make_unique<Waiter>(nullptr, c.copyFlags[i]));
      // Waiter i starts with -(i + 1), so the swapped-out value names the waiter that was served.
      waiters.back()->buffer = -int32(i) - 1;
      ASSERT_EQ(rec->AddWaiter(&waiters.back()->rec), kErrNone);
    }
    if (c.firedBefore >= 0) {
      // Fired by its time-out, still listed.
      RelaunchRec &fired = waiters[size_t(c.firedBefore)]->rec;
      // The firing is done with the waiter's own mutex held and without telling the record, so the
      // wake meets a fired waiter in its list.
      ThMutexAcquire(fired.mutex);
      EXPECT_TRUE(RelaunchFireLocked(&fired, 5, 0, kRelaunchStopped, 0, 0));
      ThMutexRelease(fired.mutex);
    }
    int32 data = kValue;
    EXPECT_EQ(rec->WakeWithData(i32_.td(), &data, 9, kStatus), c.answer);
    for (size_t i = 0; i < waiters.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(waiters[i]->rec.fired, c.firedAfter[i]);
      EXPECT_EQ(waiters[i]->buffer, c.buffers[i]);
      // The waiter fired beforehand carries the status and reason of its time-out, not those of
      // this wake.
      if (c.firedAfter[i] && int32(i) != c.firedBefore) {
        EXPECT_EQ(waiters[i]->rec.keyOrStatus, kStatus);
        EXPECT_EQ(waiters[i]->rec.value, 9);
        EXPECT_EQ(waiters[i]->rec.reason, kRelaunchDelivered);
      }
    }
    EXPECT_EQ(data, c.dataAfter);
    // A skipped waiter leaves the list as well: of three, one already fired and one served leave
    // 1.
    EXPECT_EQ(rec->WaiterCount(), c.left);
  }
}

TEST_F(SynchRecTest, AWaiterAddedTwiceIsListedOnce) {
  SynchRec rec;
  Waiter w;
  ASSERT_EQ(rec.AddWaiter(&w.rec), kErrNone);
  ASSERT_EQ(rec.AddWaiter(&w.rec), kErrNone);
  EXPECT_EQ(rec.WaiterCount(), 1);
  EXPECT_EQ(rec.WakeWithStatus(3), 1);
  EXPECT_EQ(rec.WaiterCount(), 0);
}

TEST_F(SynchRecTest, WakeOneFiresOnlyAListedWaiterOfTheGivenGeneration) {
  SynchRec rec;
  Waiter a, b;
  ASSERT_EQ(rec.AddWaiter(&a.rec), kErrNone);
  ASSERT_EQ(rec.AddWaiter(&b.rec), kErrNone);
  // A generation other than the waiter's current one must neither fire it nor unlist it.
  EXPECT_EQ(rec.WakeOne(b.rec.occurrence, 4, RelaunchGeneration(&b.rec) + 1), 0) << "an older wait's time-out";
  EXPECT_EQ(b.rec.fired, 0);
  // b was added second, so it is found by its occurrence and not by its place in the list.
  EXPECT_EQ(rec.WakeOne(b.rec.occurrence, 4, RelaunchGeneration(&b.rec)), 1);
  EXPECT_EQ(b.rec.reason, kRelaunchStopped);
  EXPECT_EQ(b.rec.reason2, 0);
  EXPECT_EQ(b.rec.keyOrStatus, 4);
  EXPECT_EQ(rec.WakeOne(b.rec.occurrence, 4), 0) << "no longer listed";
  EXPECT_EQ(rec.WaiterCount(), 1);
  EXPECT_EQ(a.rec.fired, 0);
}

TEST_F(SynchRecTest, WakeAllWithMatchTakesWaitersOfTheKeyOrItsList) {
  SynchRec rec;
  Waiter byKey, otherKey, byList;
  byKey.rec.keyOrStatus = 10;
  otherKey.rec.keyOrStatus = 11;
  // Three int32 words: a count of 2, then the keys 12 and 10. The wanted key comes last, so a
  // match on the first entry alone would miss it.
  UHandle keys = DSNewHandle(12);
  reinterpret_cast<int32 *>(*keys)[0] = 2;
  reinterpret_cast<int32 *>(*keys)[1] = 12;
  reinterpret_cast<int32 *>(*keys)[2] = 10;
  byList.rec.keyList = keys;
  for (Waiter *w : {&byKey, &otherKey, &byList}) ASSERT_EQ(rec.AddWaiter(&w->rec), kErrNone);
  rec.WakeAll(kRelaunchReleased, 10, 1);
  EXPECT_EQ(byKey.rec.fired, 1);
  EXPECT_EQ(byList.rec.fired, 1);
  EXPECT_EQ(otherKey.rec.fired, 0);
  EXPECT_EQ(byKey.rec.reason, 1);
  EXPECT_EQ(byKey.rec.reason2, 1);
  EXPECT_EQ(rec.WaiterCount(), 1);
  // The test made the handle, so it detaches it from the waiter before disposing of it.
  byList.rec.keyList = nullptr;
  DSDisposeHandle(keys);
}

TEST_F(SynchRecTest, DestructionReleasesEveryWaiterWithTheClosingStatus) {
  // Declared outside the block so that what the record's destructor wrote into them can still be
  // read.
  Waiter a, b;
  {
    SynchRec rec;
    ASSERT_EQ(rec.AddWaiter(&a.rec), kErrNone);
    ASSERT_EQ(rec.AddWaiter(&b.rec), kErrNone);
    rec.SetClosingStatus(0x5151);
  }
  for (Waiter *w : {&a, &b}) {
    EXPECT_EQ(w->rec.fired, 1);
    EXPECT_EQ(w->rec.reason, 1);
    EXPECT_EQ(w->rec.reason2, 1);
    EXPECT_EQ(w->rec.keyOrStatus, 0x5151);
  }
}
}  // namespace
