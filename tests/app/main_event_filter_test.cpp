// The application's filter over the engine event queue and the posting
// path that tags each event with its poster's call-instrument nesting
// level: what is held and when it is delivered.
#include <gtest/gtest.h>

#include <cstddef>

#include <cstring>
#include <thread>
#include <vector>

#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "ui/ui_internal.h"
#include "zr/app.h"
#include "zr/events.h"
#include "zr/manager.h"
#include "zr/ui_loop.h"

namespace {
constexpr int32 kAnyLevel = 0x7FFF;
constexpr int32 kNotWhileTracking = 0xFFFF;

class MainEventFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    ASSERT_EQ(WEventQueueInit(1), kErrNone);
    ASSERT_EQ(WInitWindowSystem(), kErrNone);
  }
  void TearDown() override {
    WEndTrack();
    ChangeCallInstrNesting(-CallInstrNestingDepth());
    WShutDownEvent();  // the root window has no procedure here: only the started flag goes
    WSetEventFilter(nullptr);
    WTermWindowSystem();
    EXPECT_EQ(WEventQueueInit(0), kErrNone);
  }
  static void Start() { MgStartResult(kErrNone); }

  // A queue entry as the queue hands it to the filter.
  static std::vector<uInt8> Entry(int32 level, int32 kind, int32 stamp) {
    WEventRec event{};
    event.kind = kind;
    event.window = kRootWindow;
    event.stamp = stamp;
    std::vector<uInt8> entry(4 + sizeof event);
    std::memcpy(entry.data(), &level, 4);
    std::memcpy(entry.data() + 4, &event, sizeof event);
    return entry;
  }
  static std::vector<WEventRec> TakeAll() {
    std::vector<WEventRec> taken;
    WEventRec event;
    while (WGetNextEvent(&event)) taken.push_back(event);
    return taken;
  }
};

TEST_F(MainEventFilterTest, HoldsByTrackingLevelStartAndNesting) {
  struct Case {
    const char *what;
    bool started;
    bool tracking;
    int32 depth;    // the main loop's event level
    int32 nesting;  // call-instrument nesting depth
    int32 level;    // the entry's delivery level
    int32 kind;
    int32 stamp;
    int32 hold;
  };
  const Case cases[] = {
      {"an ordinary event once started", true, false, 1, 0, kAnyLevel, 32, 0, 0},
      {"not while tracking, tracking", true, true, 1, 0, kNotWhileTracking, 32, -1, 1},
      {"not while tracking, no track", true, false, 1, 0, kNotWhileTracking, 32, -1, 0},
      {"any level while tracking", true, true, 1, 0, kAnyLevel, 32, -1, 0},
      {"outermost only, in a nested loop", true, false, 2, 0, 1, 32, -1, 1},
      {"outermost only, at the outermost loop", true, false, 1, 0, 1, 32, -1, 0},
      {"before start: a quit request waits", false, false, 1, 0, kAnyLevel, kEvtQuitRequest, -1, 1},
      {"before start: the start event", false, false, 1, 0, kAnyLevel, kEvtStartUp, -1, 0},
      {"before start: window disposal", false, false, 1, 0, kAnyLevel, kEvtDisposeWindow, -1, 0},
      {"before start: kind 40", false, false, 1, 0, kAnyLevel, 40, -1, 0},
      {"posted at depth 0 while a call runs", true, false, 1, 1, kAnyLevel, 32, 0, 1},
      {"posted at depth 1 while the call runs", true, false, 1, 1, kAnyLevel, 32, 1, 0},
      {"posted at any level while a call runs", true, false, 1, 2, kAnyLevel, 32, -1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.started) Start();
    else WShutDownEvent();
    WEndTrack();
    if (c.tracking) WStartTrack(1);
    WChangeNestingDepth(c.depth);
    ChangeCallInstrNesting(c.nesting);
    const std::vector<uInt8> entry = Entry(c.level, c.kind, c.stamp);
    EXPECT_EQ(ZRMainEventFilter(entry.data()), c.hold);
    ChangeCallInstrNesting(-c.nesting);
    WChangeNestingDepth(-c.depth);
  }
}

TEST_F(MainEventFilterTest, InstalledWithTheGlobalsAQuitRequestWaitsForTheStart) {
  AppGlobals globals{};
  MGInitAppGlobals(&globals, "filtertest");
  EXPECT_EQ(globals.eventProc, ZRMainEventProc);
  EXPECT_EQ(globals.resChain, EngineResChainVariable()) << "the variable, not the refnum it holds";
  EXPECT_STREQ(globals.versionTag, "ZR7.1.5");
  EXPECT_STREQ(globals.version, "7.1.5");
  ASSERT_EQ(WPostQuitRequest(), kErrNone);
  EXPECT_TRUE(TakeAll().empty()) << "held before the start";
  Start();
  const std::vector<WEventRec> taken = TakeAll();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].kind, kEvtQuitRequest);
}

// The globals record in the order its users read it: the chain variable,
// the event procedure, then five 256-byte texts.
TEST(AppGlobalsTest, FieldsLieInTheirOrder) {
  const struct {
    const char *field;
    size_t offset, expected;
  } fields[] = {
      {"resChain", offsetof(AppGlobals, resChain), 0},
      {"eventProc", offsetof(AppGlobals, eventProc), 4},
      {"shortName", offsetof(AppGlobals, shortName), 8},
      {"longName", offsetof(AppGlobals, longName), 8 + 256},
      {"runTimeName", offsetof(AppGlobals, runTimeName), 8 + 2 * 256},
      {"versionTag", offsetof(AppGlobals, versionTag), 8 + 3 * 256},
      {"version", offsetof(AppGlobals, version), 8 + 4 * 256},
  };
  for (const auto &f : fields) EXPECT_EQ(f.offset, f.expected) << f.field;
  EXPECT_EQ(sizeof(AppGlobals), size_t(8 + 5 * 256));
}

TEST_F(MainEventFilterTest, NestingModesSetTheLevelWord) {
  struct Case {
    int32 mode;
    int32 expected;
  } cases[] = {{0, 0}, {-1, -1}, {7, 99}, {-5, 99}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    WEventRec event{};
    event.kind = 32;
    event.window = kRootWindow;
    event.stamp = 99;
    const std::string log = CaptureDebugOutput([&] { ASSERT_EQ(WPostEventAtLevel(&event, 0, kLevelAnyDepth, c.mode), kErrNone); });
    const bool bad = c.expected == 99;
    EXPECT_EQ(log.find("Event posted with invalid call instrument nesting level") != std::string::npos, bad) << log;
    const std::vector<WEventRec> taken = TakeAll();
    ASSERT_EQ(taken.size(), 1u) << "a bad mode still posts";
    EXPECT_EQ(taken[0].stamp, c.expected);
  }
  // A posted call with a bad mode warns the same way and still runs.
  static int32 calls;
  calls = 0;
  const std::string log = CaptureDebugOutput([] {
    ASSERT_EQ(WPostProcCall([](intptr_t, intptr_t, intptr_t, intptr_t) { ++calls; }, 0, kLevelAnyDepth, 0, 0, 0, 0, 3,
                            nullptr),
              kErrNone);
  });
  EXPECT_NE(log.find("Event posted with invalid call instrument nesting level"), std::string::npos);
  EXPECT_EQ(WDispatchPendingEvents(), 0);
  EXPECT_EQ(calls, 1);
}

// Off the user-interface execution system (no execution contexts here,
// or another thread) mode 1 posts at any level, and such an event is not
// held while a VI called by name runs.
TEST_F(MainEventFilterTest, PosterOutsideTheUserInterfaceSystemIsNeverHeldForNesting) {
  WSetEventFilter(ZRMainEventFilter);
  Start();
  ChangeCallInstrNesting(1);
  std::thread poster([] {
    WEventRec event{};
    event.kind = 32;
    event.window = kRootWindow;
    EXPECT_EQ(WPostEvent(&event, 0, kLevelAnyDepth), kErrNone);
  });
  poster.join();
  const std::vector<WEventRec> taken = TakeAll();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].stamp, -1);
}
}  // namespace

namespace {
int32 gInsideSeen = -1;
int32 RecordInsideTracking(const void *) {
  gInsideSeen = WInsideTracking();
  return 0;
}

// The tracking loop's idle step delivers the posted event (to the root
// window, not to the tracker) while the flag is down.
TEST_F(MainEventFilterTest, TrackEventsAreTakenWithTheInsideTrackingFlagDown) {
  WSetEventFilter(RecordInsideTracking);
  WStartTrack(1);
  WSetInsideTracking(1);
  WEventRec posted{};
  posted.kind = 32;
  posted.window = kRootWindow;
  ASSERT_EQ(WPostEvent(&posted, 0, kLevelAnyDepth), kErrNone);
  WEventRec event{};
  WGetTrackEvent(&event, 0);
  EXPECT_EQ(gInsideSeen, 0) << "cleared while the event is taken";
  EXPECT_EQ(WInsideTracking(), 1) << "restored after";
  EXPECT_EQ(WCountPendingEvents(), 0) << "delivered by the idle step";
  // Nothing for the tracker: the mouse at rest at the time-out.
  EXPECT_EQ(event.kind, kEvtMouseIdle);
}
}  // namespace
