// The engine event queue: posting, uniqueness, levels, holding, growth and
// flushing.
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/debug_capture.h"
#include "tests/support/leak_check.h"
#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"
#include "zr/window_ops.h"

namespace {
constexpr int32 kTimerKind = 32;
constexpr int32 kEventQueueHeldKind = 77;

class EventQueueTest : public UiTest {
 protected:
  void TearDown() override {
    WSetEventFilter(nullptr);
    UiTest::TearDown();
  }
  static int32 QueuedCount() {
    int32 count, capacity;
    WEventQueueStats(&count, &capacity);
    return count;
  }
  static std::vector<WEventRec> TakeAll() {
    std::vector<WEventRec> taken;
    WEventRec event;
    while (WGetNextEvent(&event)) taken.push_back(event);
    return taken;
  }
};

int32 HoldKind77(const void *entry) {
  WEventRec event;
  std::memcpy(&event, static_cast<const uInt8 *>(entry) + 4, sizeof event);
  return event.kind == kEventQueueHeldKind;
}

TEST_F(EventQueueTest, UniquePostingKeepsOneEqualEntry) {
  struct Case {
    int32 unique;
    int32 expected;
  } cases[] = {{1, 1}, {0, 2}};
  for (const Case &c : cases) {
    WEventRec timer = Event(kTimerKind);
    timer.SetI32(16, 7);
    ASSERT_EQ(WPostEvent(&timer, c.unique, kLevelAnyDepth), kErrNone);
    ASSERT_EQ(WPostEvent(&timer, c.unique, kLevelAnyDepth), kErrNone);
    EXPECT_EQ(QueuedCount(), c.expected) << "unique " << c.unique;
    TakeAll();
  }
}

TEST_F(EventQueueTest, EqualityLooksAtDataOnlyForNotificationsAndCalls) {
  struct Case {
    int32 kind;
    int32 dataOffset;
    bool equalAfterChange;
  } cases[] = {
      {kTimerKind, 16, true},  // plain kinds compare kind and window only
      {1000, 44, false},       // all eight data words count
      {-1000, 16, false},
      {kEvtCall, 32, false},   // the fourth argument counts
      {kEvtCall, 36, true},    // the hold function does not
  };
  for (const Case &c : cases) {
    WEventRec a = Event(c.kind), b = Event(c.kind);
    EXPECT_EQ(WEventsEqual(&a, &b), 1);
    b.SetI32(c.dataOffset, 5);
    EXPECT_EQ(WEventsEqual(&a, &b) == 1, c.equalAfterChange) << "kind " << c.kind << " offset " << c.dataOffset;
  }
  WEventRec a = Event(kTimerKind), b = Event(kTimerKind, WDisposeWindowHandle());
  EXPECT_EQ(WEventsEqual(&a, &b), 0);
}

TEST_F(EventQueueTest, WindowZeroAndRootAreDeliveredToTheRootRecord) {
  WEventRec zero = Event(5, 0);
  ASSERT_EQ(WPostEvent(&zero, 0, kLevelAnyDepth), kErrNone);
  WEventRec root = Event(5, kRootWindow);
  EXPECT_EQ(WFindQueuedEvent(&root), 0) << "window 0 is queued as -2";
  WEventRec taken;
  ASSERT_EQ(WGetNextEvent(&taken), 1);
  EXPECT_EQ(WindHandle(taken.window), WRootWindowHandle());
}

TEST_F(EventQueueTest, The65thPostGrowsTheQueueTo80InOrder) {
  for (int32 i = 0; i < 65; ++i) {
    WEventRec event = Event(5);
    event.SetI32(16, i);
    event.tail = int16(i);
    ASSERT_EQ(WPostEvent(&event, 0, kLevelAnyDepth), kErrNone);
    int32 count, capacity;
    WEventQueueStats(&count, &capacity);
    EXPECT_EQ(capacity, i < 64 ? 64 : 80);
  }
  auto taken = TakeAll();
  ASSERT_EQ(taken.size(), 65u);
  for (int32 i = 0; i < 65; ++i) {
    EXPECT_EQ(taken[i].GetI32(16), i);
    EXPECT_EQ(taken[i].tail, i) << "the tail word travels with the entry";
  }
}

// Posts and takes in three rounds that leave up to 1 500 queued: each
// growth adds at least a quarter of the capacity, so some fifteen growths
// cover them all (growing by 16 would take about ninety), and every event
// comes out in posting order with its data.
TEST_F(EventQueueTest, GrowingInProportionKeepsPostingOrder) {
  struct Round {
    int32 posts;
    int32 takes;
  } rounds[] = {{800, 300}, {1000, 600}, {400, 1300}};
  int32 posted = 0, taken = 0, growths = 0;
  for (const Round &round : rounds) {
    for (int32 i = 0; i < round.posts; ++i) {
      int32 count, before, after;
      WEventQueueStats(&count, &before);
      WEventRec event = Event(5);
      event.SetI32(16, posted);
      event.tail = int16(posted);
      ASSERT_EQ(WPostEvent(&event, 0, kLevelAnyDepth), kErrNone);
      ++posted;
      WEventQueueStats(&count, &after);
      EXPECT_EQ(count, posted - taken);
      if (after == before) continue;
      ++growths;
      EXPECT_EQ(count, before + 1) << "the queue grows only when full";
      EXPECT_GE(after, before + before / 4) << "growth " << growths;
    }
    for (int32 i = 0; i < round.takes; ++i) {
      WEventRec event;
      ASSERT_EQ(WGetNextEvent(&event), 1);
      ASSERT_EQ(event.GetI32(16), taken) << "out of posting order";
      EXPECT_EQ(event.tail, int16(taken));
      ++taken;
    }
  }
  EXPECT_EQ(QueuedCount(), 0);
  EXPECT_GT(growths, 5);
  EXPECT_LE(growths, 20);
}

// The filter sees each entry's level word; this one records them.
std::vector<int32> gLevels;
int32 RecordLevel(const void *entry) {
  int32 level;
  std::memcpy(&level, entry, 4);
  gLevels.push_back(level);
  return 0;
}

TEST_F(EventQueueTest, LevelKindsGiveTheirDeliveryLevels) {
  struct Case {
    int32 levelKind;
    int32 depth;
    int32 level;
  } cases[] = {
      {kLevelAnyDepth, 0, 0x7FFF}, {kLevelRoot, 0, 1},        {kLevelNotModal, 0, 0xFFFF},
      {kLevelPosterDepth, 0, 1},   {kLevelPosterDepth, 1, 1}, {kLevelPosterDepth, 4, 3},
  };
  WSetEventFilter(RecordLevel);
  for (const Case &c : cases) {
    WChangeNestingDepth(c.depth);
    WEventRec event = Event(5);
    ASSERT_EQ(WPostEvent(&event, 0, c.levelKind), kErrNone);
    WChangeNestingDepth(-c.depth);
    gLevels.clear();
    WEventRec taken;
    ASSERT_EQ(WGetNextEvent(&taken), 1);
    ASSERT_EQ(gLevels.size(), 1u);
    EXPECT_EQ(gLevels[0], c.level) << "level kind " << c.levelKind << " at depth " << c.depth;
  }
}

TEST_F(EventQueueTest, HeldEntriesAreNotCounted) {
  WSetEventFilter(HoldKind77);
  WEventRec held = Event(kEventQueueHeldKind), free = Event(5);
  EXPECT_EQ(WCountPendingEvents(), 0) << "empty queue";
  ASSERT_EQ(WPostEvent(&held, 0, kLevelAnyDepth), kErrNone);
  ASSERT_EQ(WPostEvent(&held, 0, kLevelAnyDepth), kErrNone);
  EXPECT_EQ(WCountPendingEvents(), 0) << "only held entries";
  ASSERT_EQ(WPostEvent(&free, 0, kLevelAnyDepth), kErrNone);
  ASSERT_EQ(WPostEvent(&held, 0, kLevelAnyDepth), kErrNone);
  // From the first deliverable entry to the end of the queue.
  EXPECT_EQ(WCountPendingEvents(), 2);
  auto taken = TakeAll();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(int32(taken[0].kind), 5);
  EXPECT_EQ(QueuedCount(), 3);
}

int32 gHold = 1;
intptr_t gCallArgs[4];
int32 gCalls;
int32 HoldWhileSet(intptr_t, intptr_t, intptr_t, intptr_t) { return gHold; }
void RecordCall(intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
  gCallArgs[0] = a;
  gCallArgs[1] = b;
  gCallArgs[2] = c;
  gCallArgs[3] = d;
  ++gCalls;
}

TEST_F(EventQueueTest, CallEventWithHoldStaysQueuedWhileLaterOnesPass) {
  gHold = 1;
  gCalls = 0;
  ASSERT_EQ(WPostCallEvent(RecordCall, 0, kLevelAnyDepth, -1, 11, 22, 33, 44, HoldWhileSet), kErrNone);
  WEventRec later = Event(5);
  ASSERT_EQ(WPostEvent(&later, 0, kLevelAnyDepth), kErrNone);

  WEventRec taken;
  ASSERT_EQ(WGetNextEvent(&taken), 1);
  EXPECT_EQ(int32(taken.kind), 5);
  EXPECT_EQ(WGetNextEvent(&taken), 0);
  EXPECT_EQ(WCountPendingEvents(), 0);

  gHold = 0;
  EXPECT_EQ(WCountPendingEvents(), 1);
  ASSERT_EQ(WGetNextEvent(&taken), 1);
  ASSERT_EQ(int32(taken.kind), kEvtCall);
  EXPECT_EQ(WSendEvent(&taken), 0);
  EXPECT_EQ(gCalls, 1);
  EXPECT_EQ(gCallArgs[0], 11);
  EXPECT_EQ(gCallArgs[1], 22);
  EXPECT_EQ(gCallArgs[2], 33);
  EXPECT_EQ(gCallArgs[3], 44);
}

TEST_F(EventQueueTest, UniqueCallEventsCompareFunctionAndArguments) {
  ASSERT_EQ(WPostCallEvent(RecordCall, 1, kLevelAnyDepth, -1, 1, 2, 3, 4, nullptr), kErrNone);
  ASSERT_EQ(WPostCallEvent(RecordCall, 1, kLevelAnyDepth, -1, 1, 2, 3, 4, nullptr), kErrNone);
  ASSERT_EQ(WPostCallEvent(RecordCall, 1, kLevelAnyDepth, -1, 1, 2, 3, 5, nullptr), kErrNone);
  EXPECT_EQ(QueuedCount(), 2);
  WFlushCallEvents(RecordCall, 1, 2, 3, 5);
  auto taken = TakeAll();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(int32(taken[0].kind), kEvtCall);
  EXPECT_EQ(int32(taken[1].kind), kEvtNull);
}

TEST_F(EventQueueTest, FlushingBlanksEntriesWithoutRemovingThem) {
  const WindHandle window = WCreate(kWStyleEventHandler, nullptr, nullptr, nullptr, 0, 0, 0);
  ASSERT_NE(window, 0);
  WEventRec mine = Event(5, window), other = Event(6), timer = Event(kTimerKind);
  ASSERT_EQ(WPostEvent(&mine, 0, kLevelAnyDepth), kErrNone);
  ASSERT_EQ(WPostEvent(&other, 0, kLevelAnyDepth), kErrNone);
  ASSERT_EQ(WPostEvent(&mine, 0, kLevelAnyDepth), kErrNone);
  ASSERT_EQ(WPostEvent(&timer, 0, kLevelAnyDepth), kErrNone);

  WFlushWindowEvents(window);
  EXPECT_EQ(QueuedCount(), 4);
  WFlushEventKind(kTimerKind);
  EXPECT_EQ(QueuedCount(), 4);

  auto taken = TakeAll();
  ASSERT_EQ(taken.size(), 4u);
  const int32 kinds[] = {kEvtNull, 6, kEvtNull, kEvtNull};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(int32(taken[i].kind), kinds[i]) << i;
    if (kinds[i] == kEvtNull) {
      EXPECT_EQ(WindHandle(taken[i].window), WDisposeWindowHandle()) << i;
    }
  }
  // Null events go to the dispose window, which ignores them.
  EXPECT_EQ(WSendEvent(&taken[0]), 0);
  WDestroy(window);
}

// A flush predicate runs without the queue lock: it may post, and what it
// posts is examined by the same flush. Nothing is taken meanwhile.
int32 gTakenDuringFlush;
int32 PostOnceAndFlushAll(const WEventRec *event, intptr_t) {
  WEventRec probe;
  gTakenDuringFlush += WGetNextEvent(&probe);
  if (event->kind == 5) {
    WEventRec posted{};
    posted.kind = 6;
    posted.window = kRootWindow;
    EXPECT_EQ(WPostEvent(&posted, 0, kLevelAnyDepth), kErrNone);
  }
  return 1;
}

TEST_F(EventQueueTest, FlushPredicateMayPostAndNothingIsTakenMeanwhile) {
  gTakenDuringFlush = 0;
  WEventRec event = Event(5);
  ASSERT_EQ(WPostEvent(&event, 0, kLevelAnyDepth), kErrNone);
  EXPECT_EQ(WFlushEventsIf(PostOnceAndFlushAll, 0), 2);
  EXPECT_EQ(gTakenDuringFlush, 0);
  auto taken = TakeAll();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(int32(taken[0].kind), kEvtNull);
  EXPECT_EQ(int32(taken[1].kind), kEvtNull);
}

TEST_F(EventQueueTest, PostingWithoutAQueueFails) {
  EXPECT_EQ(WEventQueueInit(0), kErrNone);
  WEventRec event = Event(5);
  EXPECT_EQ(WPostEvent(&event, 0, kLevelAnyDepth), kErrMemFull);
  EXPECT_EQ(WGetNextEvent(&event), 0);
  EXPECT_EQ(WCountPendingEvents(), 0);
}

int32 gRootEvents;
int32 CountRootEvent(WEventRec *, intptr_t refValue) {
  ++gRootEvents;
  return int32(refValue) + 1;
}

// The test runs under ExpectNoLeak. Each run starts by clearing the quit
// flag, as a start of the window system does, so that the second run goes
// through the same steps as the first. A window record is a pointer block,
// which the check counts only where the allocator reports its live bytes;
// in every build a second disposal of the record must find it gone.
TEST_F(EventQueueTest, SendEventAfterQuitDeliversOnlyShutdownAndDisposal) {
  ExpectNoLeak("window disposal after quit", [&] {
    WSetQuitFlag(false);
    gRootEvents = 0;
    WSetEventProc(kRootWindow, CountRootEvent);
    const WindHandle window = WCreate(kWStyleEventHandler, nullptr, nullptr, nullptr, 0, 0, 0);
    ASSERT_NE(window, 0);
    WDestroy(window);  // queues its disposal
    WEventRec disposal;
    ASSERT_EQ(WGetNextEvent(&disposal), 1);
    ASSERT_EQ(int32(disposal.kind), kEvtDisposeWindow);

    WQuit();
    EXPECT_TRUE(WQuitRequested());
    for (int32 kind : {int32(5), int32(kEvtStartUp), int32(kEvtQuitRequest)}) {
      WEventRec event = Event(kind);
      EXPECT_EQ(WSendEvent(&event), 0) << kind;
    }
    gCalls = 0;
    WEventRec call{};
    call.kind = kEvtCall;
    call.SetPtr(16, reinterpret_cast<const void *>(RecordCall));
    WSendEvent(&call);
    EXPECT_EQ(gCalls, 0);
    EXPECT_EQ(gRootEvents, 0);

    WEventRec shutdown = Event(kEvtShutDown);
    EXPECT_EQ(WSendEvent(&shutdown), 1);
    EXPECT_EQ(gRootEvents, 1);
    // The disposal still frees the record: a second one finds no record
    // waiting for it.
    EXPECT_EQ(WSendEvent(&disposal), 0);
    const std::string log = CaptureDebugOutput([&] { EXPECT_EQ(WSendEvent(&disposal), 0); });
    EXPECT_NE(log.find("bad window record in a disposal event"), std::string::npos) << log;
  });
}

// The memory zones, the thread records and the queue, brought up in a death
// test's child.
void StartQueue() {
  if (!MemZonesUp()) (void)MemInit();
  ThInit();
  (void)WEventQueueInit(1);
}

TEST(EventQueueDeathTest, PostingToTheCurrentWindowAborts) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        StartQueue();
        WEventRec event{};
        event.window = kCurrentWindow;
        (void)WPostEvent(&event, 0, kLevelAnyDepth);
      },
      ::testing::ExitedWithCode(1), "Can't PostEvent to wCURWIND!!");
}

TEST(EventQueueDeathTest, AnUnknownLevelKindAborts) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        StartQueue();
        WEventRec event{};
        (void)WEnqueueEvent(&event, 0, 4);
      },
      ::testing::ExitedWithCode(1), "bad arg to WPostEvent");
}
}  // namespace

namespace {
// A document event owns its path: one that is flushed, refused after quit
// or left in the queue at teardown frees it (no handle is left behind).
TEST_F(EventQueueTest, UndeliveredDocumentsFreeTheirPaths) {
  auto post = [] {
    Path path = FEmptyPath(nullptr);
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(WPostOpenDocument(path, kOpenDocModeOpen), kErrNone);
  };
  ExpectNoLeak("flushed", [&] {
    post();
    EXPECT_EQ(WFlushEventsIf([](const WEventRec *e, intptr_t) { return int32(e->kind == kEvtOpenDocument); }, 0), 1);
    TakeAll();
  });
  ExpectNoLeak("refused after quit", [&] {
    post();
    WEventRec taken;
    ASSERT_EQ(WGetNextEvent(&taken), 1);
    WSetQuitFlag(true);
    EXPECT_EQ(WSendEvent(&taken), 0);
    WSetQuitFlag(false);
  });
  ExpectNoLeak("queued at teardown", [&] {
    post();
    ASSERT_EQ(WEventQueueInit(0), kErrNone);
    ASSERT_EQ(WEventQueueInit(1), kErrNone);
  });
}
}  // namespace
