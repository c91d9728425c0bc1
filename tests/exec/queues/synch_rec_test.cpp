// Synchronisation records: the order in which waiters are woken, copies
// against the exchange of the value, fired waiters skipped, duplicates,
// matching by key, the release of every waiter at destruction, who
// relaunches a waiter fired while its operation still decides, and stale
// registrations of an earlier wait, and the disposal of a record still
// listed.
#include "tests/exec/queues/queues_fixture.h"

namespace {
using SynchRecTest = QueuesTest;

constexpr int32 kStatus = 0x101;
constexpr int32 kValue = 77;

// The wakes of a transfer, whose woken elements are relaunched as they
// return (these waiters have none).
int32 WakeWithData(SynchRec &rec, const TypeDesc *td, void *data, int32 value, int32 status) {
  PendingRelaunches woken;
  return rec.WakeWithData(td, data, value, status, woken);
}
int32 WakeWithStatus(SynchRec &rec, int32 status) {
  PendingRelaunches woken;
  return rec.WakeWithStatus(status, woken);
}

struct WakeCase {
  const char *name;
  std::vector<int32> copyFlags;   // one waiter each, in arrival order
  int32 firedBefore;              // index of a waiter fired before the wake, or -1
  int32 answer;                   // of WakeWithData
  std::vector<int32> firedAfter;  // fired flag of each waiter
  std::vector<int32> buffers;     // what each waiter's buffer holds
  int32 dataAfter;                // what the producer's buffer holds
  int32 left;                     // waiters still listed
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
      waiters.back()->buffer = -int32(i) - 1;
      ASSERT_EQ(rec->AddWaiter(&waiters.back()->rec), kErrNone);
    }
    if (c.firedBefore >= 0) {
      // Fired by its time-out, still listed.
      RelaunchRec &fired = waiters[size_t(c.firedBefore)]->rec;
      ThMutexAcquire(fired.mutex);
      bool relaunch = false;
      EXPECT_TRUE(RelaunchFireLocked(&fired, 5, 0, kRelaunchStopped, 0, 0, &relaunch));
      EXPECT_TRUE(relaunch);
      ThMutexRelease(fired.mutex);
    }
    int32 data = kValue;
    EXPECT_EQ(WakeWithData(*rec, i32_.td(), &data, 9, kStatus), c.answer);
    for (size_t i = 0; i < waiters.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(waiters[i]->rec.fired, c.firedAfter[i]);
      EXPECT_EQ(waiters[i]->buffer, c.buffers[i]);
      if (c.firedAfter[i] && int32(i) != c.firedBefore) {
        EXPECT_EQ(waiters[i]->rec.keyOrStatus, kStatus);
        EXPECT_EQ(waiters[i]->rec.value, 9);
        EXPECT_EQ(waiters[i]->rec.reason, kRelaunchDelivered);
      }
    }
    EXPECT_EQ(data, c.dataAfter);
    EXPECT_EQ(rec->WaiterCount(), c.left);
  }
}

TEST_F(SynchRecTest, AWaiterAddedTwiceIsListedOnce) {
  SynchRec rec;
  Waiter w;
  ASSERT_EQ(rec.AddWaiter(&w.rec), kErrNone);
  ASSERT_EQ(rec.AddWaiter(&w.rec), kErrNone);
  EXPECT_EQ(rec.WaiterCount(), 1);
  EXPECT_EQ(WakeWithStatus(rec, 3), 1);
  EXPECT_EQ(rec.WaiterCount(), 0);
}

TEST_F(SynchRecTest, WakeOneFiresOnlyAListedWaiterOfTheGivenGeneration) {
  SynchRec rec;
  Waiter a, b;
  ASSERT_EQ(rec.AddWaiter(&a.rec), kErrNone);
  ASSERT_EQ(rec.AddWaiter(&b.rec), kErrNone);
  EXPECT_EQ(rec.WakeOne(b.rec.occurrence, 4, RelaunchGeneration(&b.rec) + 1), 0) << "an older wait's time-out";
  EXPECT_EQ(b.rec.fired, 0);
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
  byList.rec.keyList = nullptr;
  DSDisposeHandle(keys);
}

TEST_F(SynchRecTest, DestructionReleasesEveryWaiterWithTheClosingStatus) {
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
// Who puts a fired waiter's element back on a run queue: the waker, unless
// the waiting operation has not yet decided whether its clump suspends
// (its clump still runs); then the operation does when it arms the wait.
TEST_F(SynchRecTest, AWaiterFiredWhileItsOperationDecidesIsRelaunchedByTheOperation) {
  enum Stage { kMadeOnly, kDeciding, kArmed };
  const struct {
    const char *name;
    Stage stage;
    bool wakerRelaunches;
  } cases[] = {
      {"a record no operation is filling", kMadeOnly, true},
      {"registered, the operation still deciding", kDeciding, false},
      {"registered and armed", kArmed, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Waiter w(nullptr, 0);
    if (c.stage != kMadeOnly) {
      ThMutexAcquire(w.rec.mutex);
      EXPECT_EQ(RelaunchReset(&w.rec, nullptr, 3, 0, &w.buffer, nullptr), kErrNone);
      ThMutexRelease(w.rec.mutex);
      RelaunchSetWaiting(&w.rec, true);
    }
    if (c.stage == kArmed) {
      EXPECT_EQ(RelaunchArmWait(&w.rec, -1), kErrNone);
    }
    ThMutexAcquire(w.rec.mutex);
    bool relaunch = !c.wakerRelaunches;
    EXPECT_TRUE(RelaunchFireLocked(&w.rec, 4, 0, kRelaunchDelivered, 0, 0, &relaunch));
    ThMutexRelease(w.rec.mutex);
    EXPECT_EQ(relaunch, c.wakerRelaunches);
    if (c.stage == kDeciding) {
      // The operation finds it fired: the clump suspends and is relaunched
      // at once, never reported as finished without waiting.
      EXPECT_EQ(RelaunchArmWait(&w.rec, -1), kErrNone);
    }
    // Whatever the stage, the fired wait leaves its handler disarmed: a
    // firing of the record's occurrence now queues no time-out callback.
    ASSERT_EQ(Occur(w.rec.occurrence), kErrNone);
    EXPECT_FALSE(OccurPendingFor(ThThreadGetIndex(nullptr)));
  }
}

TEST_F(SynchRecTest, ARegistrationLeftByAnEarlierWaitIsDroppedUnfired) {
  SynchRec listedOn;
  Waiter w(nullptr, 0), other(nullptr, 0);
  auto startWait = [](Waiter &waiter) {
    ThMutexAcquire(waiter.rec.mutex);
    EXPECT_EQ(RelaunchReset(&waiter.rec, nullptr, 3, 0, &waiter.buffer, nullptr), kErrNone);
    ThMutexRelease(waiter.rec.mutex);
    RelaunchSetWaiting(&waiter.rec, true);
  };
  // The first wait registers and arms, and ends elsewhere (stopped).
  startWait(w);
  ASSERT_EQ(listedOn.AddWaiter(&w.rec), kErrNone);
  EXPECT_EQ(RelaunchArmWait(&w.rec, -1), kErrNone);
  ThMutexAcquire(w.rec.mutex);
  bool relaunch = false;
  EXPECT_TRUE(RelaunchFireLocked(&w.rec, 0, 0, kRelaunchStopped, 0, 0, &relaunch));
  ThMutexRelease(w.rec.mutex);
  // The record's next wait is elsewhere; only the other waiter waits here.
  startWait(w);
  startWait(other);
  ASSERT_EQ(listedOn.AddWaiter(&other.rec), kErrNone);
  EXPECT_EQ(listedOn.WaiterCount(), 1);
  int32 data = kValue;
  EXPECT_EQ(WakeWithData(listedOn, i32_.td(), &data, 9, kStatus), 1);
  EXPECT_EQ(w.rec.fired, 0);
  EXPECT_EQ(w.buffer, 0);
  EXPECT_EQ(other.rec.fired, 1);
  EXPECT_EQ(other.buffer, kValue);
  // Registering the new wait here puts it at the end, once.
  startWait(other);
  ASSERT_EQ(listedOn.AddWaiter(&other.rec), kErrNone);
  ASSERT_EQ(listedOn.AddWaiter(&w.rec), kErrNone);
  ASSERT_EQ(listedOn.AddWaiter(&w.rec), kErrNone);
  EXPECT_EQ(listedOn.WaiterCount(), 2);
  EXPECT_EQ(WakeWithStatus(listedOn, kStatus), 1);
  EXPECT_EQ(other.rec.fired, 1);
  EXPECT_EQ(w.rec.fired, 0);
  EXPECT_EQ(listedOn.WakeOne(w.rec.occurrence, kStatus), 1);
  EXPECT_EQ(w.rec.fired, 1);
}

TEST_F(SynchRecTest, ADisposedRecordLeavesEveryListItWasStillOn) {
  // A wait on two lists, as on two notifiers: the first one's wake ends it,
  // its registration stays on the second; then the record is disposed and
  // its memory freed, as with the data space that held it.
  SynchRec ended, other, untouched;
  Waiter stays(nullptr, 0);
  auto *record = new RelaunchRec{};
  ASSERT_EQ(RelaunchInit(record, nullptr, 3, 0, nullptr, nullptr), kErrNone);
  ThMutexAcquire(record->mutex);
  ASSERT_EQ(RelaunchReset(record, nullptr, 3, 0, nullptr, nullptr), kErrNone);
  ThMutexRelease(record->mutex);
  RelaunchSetWaiting(record, true);
  ASSERT_EQ(ended.AddWaiter(record), kErrNone);
  ASSERT_EQ(other.AddWaiter(record), kErrNone);
  ASSERT_EQ(other.AddWaiter(&stays.rec), kErrNone);
  EXPECT_EQ(RelaunchArmWait(record, -1), kErrNone);
  EXPECT_EQ(WakeWithStatus(ended, kStatus), 1);
  EXPECT_EQ(record->fired, 1);
  EXPECT_EQ(RelaunchDispose(record), kErrNone);
  delete record;
  // None of these may read the freed record; the other waiter is served.
  EXPECT_EQ(other.WaiterCount(), 1);
  EXPECT_EQ(untouched.WaiterCount(), 0);
  EXPECT_EQ(WakeWithStatus(other, kStatus), 1);
  EXPECT_EQ(stays.rec.fired, 1);
  EXPECT_EQ(stays.rec.keyOrStatus, kStatus);
  EXPECT_EQ(other.WaiterCount(), 0);
}
}  // namespace
