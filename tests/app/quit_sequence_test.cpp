// The quit sequence in process: what holds a quit (quit notifications, the
// event structures registered for the application's exit, a VI called
// synchronously by the engine) and what lets it go on to the main loop's
// quit. The seam of the main event procedure takes the closing of every
// VI and the quit itself, so the test engine keeps running.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/exec/exec_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "tests/support/posted_calls.h"
#include "zr/app.h"
#include "zr/event_oracle.h"
#include "zr/event_records.h"
#include "zr/events.h"
#include "zr/exec.h"
#include "zr/main_event_services.h"
#include "zr/occurrences.h"
#include "zr/quit.h"
#include "zr/quit_continuation.h"
#include "zr/vi.h"
#include "zr/window_ops.h"

namespace {
std::vector<std::string> gActions;
std::vector<intptr_t> gAborted;  // the data space of each AbortVI taken with one

int32 TakeQuitActions(const char *action, const WEventRec *, intptr_t detail) {
  const std::string name = action;
  if (name != "WQuit" && name != "CloseAllVIsForQuit" && name != "AbortVI") return 0;
  gActions.push_back(name);
  if (name == "AbortVI" && detail) gAborted.push_back(detail);
  return 1;
}

int32 Count(const std::string &action) {
  int32 n = 0;
  for (const std::string &a : gActions) n += a == action;
  return n;
}

void CountFiring(void *counter) { ++*static_cast<int32 *>(counter); }

class QuitSequenceTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureManagerCore();
    ASSERT_EQ(OccurInit(), kErrNone);
  }
  void SetUp() override {
    ASSERT_EQ(WEventQueueInit(1), kErrNone);
    ASSERT_EQ(WInitWindowSystem(), kErrNone);
    ASSERT_EQ(EventOracle::Init(), kErrNone);
    previous_ = SetMainEventSeam(TakeQuitActions);
    previousHook_ = SetQuitSequenceHook(QuitSequence);
    gActions.clear();
  }
  void TearDown() override {
    (void)SetQuitSequenceHook(previousHook_);
    SetMainEventSeam(previous_);
    EventOracle::Uninit();
    WTermWindowSystem();
    EXPECT_EQ(WEventQueueInit(0), kErrNone);
  }

  // An occurrence installed as a quit notification whose firings count.
  Occurrence Notification(int32 *firings) {
    const Occurrence occ = AllocOccur();
    EXPECT_NE(occ, 0u);
    const OccurHdlr handler = AllocOccurHdlrAnyThread(occ, CountFiring, firings);
    EXPECT_NE(handler, 0u);
    EXPECT_EQ(OnOccurrence(handler, 0), kErrNone);  // armed for the next firing
    Occurrence shared = 0;
    EXPECT_EQ(InstallQuitNotification(occ, 1, &shared), kErrNone);
    EXPECT_NE(shared, 0u);
    EXPECT_NE(shared, occ);
    return occ;
  }

  MainEventSeam previous_ = nullptr;
  QuitSequenceHook previousHook_ = nullptr;
};

TEST_F(QuitSequenceTest, QuitNotificationsAreInstalledAndRemovedByItem) {
  struct Case {
    const char *what;
    int32 install;
    uInt32 item;
    MgErr result;
  };
  const Case cases[] = {
      {"install 7", 1, 7, kErrNone},   {"install 8", 1, 8, kErrNone},  {"remove 7", 0, 7, kErrNone},
      {"remove 7 again", 0, 7, 42},    {"remove unknown", 0, 99, 42},  {"remove 8", 0, 8, kErrNone},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(InstallQuitNotification(c.item, c.install, nullptr), c.result);
  }
}

TEST_F(QuitSequenceTest, ExitWithAQuitNotificationFiresItAndStaysUp) {
  int32 firings = 0;
  const Occurrence occ = Notification(&firings);
  EXPECT_EQ(DoAppMenuCommand(kAppFileMenu, 0, kAppExitTag, 0), 1);
  EXPECT_EQ(firings, 1);
  EXPECT_TRUE(gActions.empty()) << "no VI closed, no quit";
  EXPECT_FALSE(IsQuitting()) << "the quitting flag is restored";

  // Removed, the next Exit goes through to the quit.
  EXPECT_EQ(InstallQuitNotification(occ, 0, nullptr), kErrNone);
  EXPECT_EQ(DoAppMenuCommand(kAppFileMenu, 0, kAppExitTag, 0), 1);
  EXPECT_EQ(firings, 1);
  EXPECT_EQ(Count("CloseAllVIsForQuit"), 1);
  EXPECT_EQ(Count("WQuit"), 1);
  (void)DeallocOccur(occ);
}

TEST_F(QuitSequenceTest, ExitDuringASynchronousCallIsPostedBehindIt) {
  ChangeCallInstrNesting(1);
  // This thread waits in no synchronous call: nothing to abort, and the
  // quit is still posted (it must not abort through a missing element).
  const std::string log =
      CaptureDebugOutput([] { EXPECT_EQ(DoAppMenuCommand(kAppFileMenu, 0, kAppExitTag, 0), 1); });
  EXPECT_NE(log.find("no syncCallQE but CallInstr nested"), std::string::npos) << log;
  EXPECT_TRUE(QuitPending());
  EXPECT_EQ(Count("WQuit"), 0);
  EXPECT_EQ(Count("AbortVI"), 0);
  ChangeCallInstrNesting(-1);

  // Once the call returned, the posted quit runs to the end, once.
  (void)RunPostedCalls();
  EXPECT_FALSE(QuitPending());
  EXPECT_EQ(Count("WQuit"), 1);
}

// Exit while this thread waits in a VI called by name: the execution
// context of the main thread awaits the call's root element.
class QuitDuringCallTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start("");
    previous_ = SetMainEventSeam(TakeQuitActions);
    previousHook_ = SetQuitSequenceHook(QuitSequence);
    gActions.clear();
    gAborted.clear();
  }
  void TearDown() override {
    (void)SetQuitSequenceHook(previousHook_);
    SetMainEventSeam(previous_);
    WEventRec event;
    while (WGetNextEvent(&event)) {
    }
    ExecTest::TearDown();
  }

  MainEventSeam previous_ = nullptr;
  QuitSequenceHook previousHook_ = nullptr;
};

TEST_F(QuitDuringCallTest, ExitAbortsTheCalledVIAndQuitsOnceTheCallReturned) {
  ExecCtx *ctx = GetCurrentECtx();
  ASSERT_NE(ctx, nullptr) << "the main thread runs the user-interface context";
  alignas(16) uInt8 callDS[64] = {};  // the call's data space: only its address is handed on
  QE root{};
  root.dataSpace = callDS;
  QE *const saved = ctx->awaited;
  ctx->awaited = &root;
  ChangeCallInstrNesting(1);
  EXPECT_EQ(DoAppMenuCommand(kAppFileMenu, 0, kAppExitTag, 0), 1);
  EXPECT_EQ(gAborted, std::vector<intptr_t>{reinterpret_cast<intptr_t>(callDS)}) << "the called VI, without waiting";
  EXPECT_TRUE(QuitPending());
  EXPECT_EQ(Count("WQuit"), 0) << "not while the call runs";

  // The call returns; the posted quit then runs to the end, once.
  ChangeCallInstrNesting(-1);
  ctx->awaited = saved;
  (void)RunPostedCalls();
  EXPECT_FALSE(QuitPending());
  EXPECT_EQ(Count("WQuit"), 1);
  EXPECT_EQ(Count("AbortVI"), 1) << "nothing else was aborted";
}

TEST_F(QuitSequenceTest, TheQuitFilterEventLetsTheQuitGoOnOrHoldsIt) {
  struct Case {
    const char *what;
    int32 discard;
    int32 quits;
  };
  const Case cases[] = {{"passed", 0, 1}, {"refused", 1, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    gActions.clear();
    int32 q = 0;
    ASSERT_EQ(EventOracle::CreateQueue(&q, 0, 0), kErrNone);
    ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kEvTypeAppExit, kEvLevelApp, 0, nullptr, 0, 0), 0);
    // Asked: the VIs decide first.
    EXPECT_EQ(QuitSequence(1, 0), 0);
    EXPECT_EQ(Count("WQuit"), 0);
    EventRec *event = EventOracle::GetFrontEvent(q);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->m_eType, uInt32(kEvTypeAppExit));
    EXPECT_EQ(reinterpret_cast<AppExitEventRec *>(event)->shellFlag, 0) << "the quit was not asked by a VI";
    EventOracle::DoneProcessingEvent(q, c.discard, nullptr);
    (void)RunPostedCalls();
    EXPECT_EQ(Count("WQuit"), c.quits);
    EventOracle::DestroyQueue(q, 1);
  }
}

TEST_F(QuitSequenceTest, TheLastPanelClosedQuitsOnlyAnApplication) {
  // Not started by the launcher nor by automation: nothing is posted.
  EXPECT_EQ(AnyVIPanelOpen(), 0);
  EXPECT_EQ(QuitWhenLastVIClosed(), 0);
  EXPECT_EQ(WCountPendingEvents(), 0);
}
}  // namespace
