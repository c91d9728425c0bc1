// The main event procedure's routing: every kind, timer and VI
// notification sub-code reaches the owner's routine (seen through the
// recording seam, which takes the action so that no owner runs), and the
// sub-codes whose owners are not built dispose what the event carries.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "tests/support/leak_check.h"
#include "ui/ui_internal.h"
#include "zr/app.h"
#include "zr/events.h"
#include "zr/exec_abi.h"
#include "zr/memory.h"
#include "zr/subvi.h"
#include "zr/vi.h"

namespace {
using Seen = std::vector<std::pair<std::string, intptr_t>>;
Seen gSeen;

int32 RecordAndTake(const char *action, const WEventRec *, intptr_t detail) {
  gSeen.emplace_back(action, detail);
  return 1;
}
int32 RecordOnly(const char *action, const WEventRec *, intptr_t detail) {
  gSeen.emplace_back(action, detail);
  return 0;
}

class MainEventProcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    ASSERT_EQ(WEventQueueInit(1), kErrNone);
    ASSERT_EQ(WInitWindowSystem(), kErrNone);
    gSeen.clear();
    previous_ = SetMainEventSeam(RecordAndTake);
  }
  void TearDown() override {
    SetMainEventSeam(previous_);
    WTermWindowSystem();
    EXPECT_EQ(WEventQueueInit(0), kErrNone);
  }
  // The actions that the event reached after the menu bar had it.
  static Seen Route(WEventRec event) {
    gSeen.clear();
    EXPECT_EQ(ZRMainEventProc(&event, 0), 0);
    EXPECT_FALSE(gSeen.empty());
    if (gSeen.empty()) return {};
    EXPECT_EQ(gSeen.front(), std::make_pair(std::string("DoMenuBarEvent"), intptr_t(4))) << "the menu bar first";
    return Seen(gSeen.begin() + 1, gSeen.end());
  }
  static WEventRec Event(int32 kind, int32 w4 = 0, int32 w5 = 0, int32 w6 = 0) {
    WEventRec event{};
    event.kind = kind;
    event.window = kRootWindow;
    event.SetI32(16, w4);
    event.SetI32(20, w5);
    event.SetI32(24, w6);
    return event;
  }
  MainEventSeam previous_ = nullptr;
};

TEST_F(MainEventProcTest, EveryKindReachesItsOwner) {
  struct Case {
    const char *what;
    WEventRec event;
    Seen expected;
  };
  const Case cases[] = {
      {"target connection", Event(-142, 5), {{"RZRSetupConnection", 5}}},
      {"nothing", Event(-141), {}},
      {"menus changed", Event(-140), {{"SetupVIMenus", 0}}},
      {"menus enabled", Event(-106), {{"SetupVIMenus", 0}}},
      {"help of a menu that does not exist", Event(-116, 12, 3), {}},
      {"command by name", Event(-6, 10), {{"DoVICommandByName", 10}}},
      {"quit request", Event(-19), {{"DoAppMenuCommand", 22}}},
      {"close request of the root window", Event(18), {{"DoAppMenuCommand", 22}}},
      {"key", Event(6), {{"HandleVIWindowKey", 0}, {"SetupVIMenus", 0}}},
      {"menu selection", Event(23, 3, 4, 9), {{"DoAppMenuCommand", 9}}},
      {"about", Event(30), {{"ShowAboutBox", 0}}},
      {"clipboard", Event(31), {{"TakeOSClipboard", 0}}},
      {"update timer", Event(32, 18), {{"HandleUpdateQueueTimer", 18}}},
      {"remote panel timer", Event(32, 19), {{"FPPTimer", 19}}},
      {"animation timer", Event(32, 21), {{"HandleAnimationTimer", 21}}},
      {"timer 23", Event(32, 23), {}},
      {"blink timer", Event(32, 200), {{"HandleBlinkEvent", 200}}},
      {"an unknown kind", Event(77), {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Route(c.event), c.expected);
  }
}

TEST_F(MainEventProcTest, AnUnknownTimerIsLogged) {
  std::string log = CaptureDebugOutput([&] { EXPECT_EQ(Route(Event(32, 201)), Seen{}); });
  EXPECT_NE(log.find("invalid timerID in ZRMainEventProc: 201"), std::string::npos) << log;
  log = CaptureDebugOutput([&] { (void)Route(Event(32, 200)); });
  EXPECT_EQ(log.find("invalid timerID"), std::string::npos) << "200 blinks";
}

TEST_F(MainEventProcTest, EverySubCodeReachesItsOwner) {
  struct Case {
    int32 code;
    Seen expected;
  };
  std::vector<Case> cases = {
      {3, {{"RunPostedFileIOProc", 3}}},
      {5, {{"RunDiagnosticCommand", 5}}},
      {12, {{"ProcessUpdateQueue", 12}}},
      {15, {{"RTReadNextHeader", 15}}},
      {23, {{"CloseAllDisposableVIs", 0}, {"HandlePostedVIPurge", 23}, {"CloseAllDisposableVIs", 1}}},
      {25, {}},  // no VI: nothing runs
      {33, {{"FPPReadPendingMsgsForConnection", 33}}},
      {34, {{"FPPWritePendingMsges", 34}}},
      {35, {{"FPPRemoteVIEvent", 35}}},
      {38, {{"FPPNotify", 38}}},
      {39, {{"FPCloseClientInstance", 39}}},
      {41, {{"ShowVIErrorDialog", 41}}},
      {1, {}},   // no VI: no panel to open
      {2, {}},   // no VI: no panel to close
      {8, {}},   // no execution record: nothing to report
      {9, {{"CallRunStateOnUI", 9}}},
      {18, {{"ExecIsVIActive", 18}}},
      {45, {}},  // no VI: nothing to close
      {46, {{"FPClientHandOver", 46}}},
      {47, {{"FPClientHandOver", 47}}},
      {49, {{"SetVIWindowMenuBar", 49}}},
      {99, {}},
  };
  for (int32 code : {6, 7, 11, 22}) cases.push_back({code, {{"HandleRunCode", code}}});
  for (int32 code : {16, 17, 19, 26, 27, 29, 30, 31, 32, 40}) cases.push_back({code, {{"RTProtocolStep", code}}});
  for (int32 kind : {-1000, 1000}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::to_string(kind) + " sub-code " + std::to_string(c.code));
      EXPECT_EQ(Route(Event(kind, c.code)), c.expected);
    }
  }
}

// Sub-codes 46 and 47 carry a pointer block holding a DS handle: it goes
// whether or not the client still exists (none does here).
TEST_F(MainEventProcTest, AHandOverToAGoneClientIsLoggedAndItsDataDisposed) {
  SetMainEventSeam(nullptr);  // the owners run
  auto handOver = [](int32 code) {
    UHandle data = DSNewHClr(16);
    ASSERT_NE(data, nullptr);
    UPtr block = DSNewPClr(sizeof data);
    ASSERT_NE(block, nullptr);
    std::memcpy(block, &data, sizeof data);
    WEventRec event = Event(-1000, code);
    event.SetPtr(kVIEventSecond, block);
    (void)ZRMainEventProc(&event, 0);
  };
  for (int32 code : {46, 47}) {
    SCOPED_TRACE(code);
    const std::string log = CaptureDebugOutput([&] { handOver(code); });
    EXPECT_NE(log.find("FPClient has been deleted!"), std::string::npos) << log;
    ExpectNoLeak("hand-over", [&] { handOver(code); });
  }
}

// Sub-codes 1 and 45 name the call they belong to by its serial: a
// notification for an older call leaves the caller element as it was.
TEST_F(MainEventProcTest, StaleSerialsAreIgnored) {
  SetMainEventSeam(RecordOnly);  // the owners run
  alignas(16) uInt8 ds[336] = {};
  const int32 serial = 5;
  std::memcpy(ds + ZR_DS_RUN_COUNT, &serial, 4);
  VI vi;
  QE caller{};
  caller.state = 3;  // waiting for the callee's panel to open
  WEventRec open = Event(-1000, 1);
  open.SetPtr(kVIEventObject, &vi);
  open.SetPtr(kVIEventSecond, &caller);
  open.SetPtr(kVIEventDataSpace, ds);
  open.SetI32(kVIEventSerial, serial - 1);
  (void)ZRMainEventProc(&open, 0);
  EXPECT_EQ(caller.state, 3) << "still suspended";
  caller.state = 2;  // current serial, but not waiting for the panel
  open.SetI32(kVIEventSerial, serial);
  (void)ZRMainEventProc(&open, 0);
  EXPECT_EQ(caller.state, 2);

  // Sub-code 45 closes the panel for the current call or the one before.
  SetMainEventSeam(RecordAndTake);
  alignas(8) uInt8 viBytes[sizeof(void *)] = {};  // stands for a VI record: only its address travels
  struct Case {
    int32 serial;
    bool closes;
  } cases[] = {{serial, true}, {serial + 1, true}, {serial - 1, false}, {serial + 2, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.serial);
    WEventRec later = Event(-1000, 45);
    later.SetPtr(kVIEventObject, viBytes);
    later.SetPtr(kVIEventDataSpace, ds);
    later.SetI32(kVIEventSerial, c.serial);
    gSeen.clear();
    (void)ZRMainEventProc(&later, 0);
    const bool closed = gSeen.size() == 2 && gSeen[1].first == "CloseSubVIPanel";
    EXPECT_EQ(closed, c.closes);
  }
}
// Sub-codes 1 and 2 with the words a run posts: first the VI, second the
// parked caller element, then the data space, the serial and the flag.
class SubVIPanelTest : public MainEventProcTest {
 protected:
  void SetUp() override {
    MainEventProcTest::SetUp();
    vi_ = std::make_unique<VI>();  // once the memory manager is up
    std::memcpy(ds_ + ZR_DS_RUN_COUNT, &kSerial, 4);
  }
  WEventRec Notification(int32 code, int32 serial, int32 flag) {
    WEventRec event = Event(-1000, code);
    event.SetPtr(kVIEventObject, vi_.get());
    event.SetPtr(kVIEventSecond, &caller_);
    event.SetPtr(kVIEventDataSpace, ds_);
    event.SetI32(kVIEventSerial, serial);
    event.SetI32(kVIEventFlag, flag);
    return event;
  }
  std::vector<std::string> Actions(WEventRec event) {
    std::vector<std::string> names;
    for (const auto &seen : Route(event)) names.push_back(seen.first);
    return names;
  }
  static constexpr int32 kSerial = 5;
  alignas(16) uInt8 ds_[336] = {};
  std::unique_ptr<VI> vi_;
  QE caller_{};
};

TEST_F(SubVIPanelTest, OpeningThePanelForACallClearsIndicatorsWhenAskedAndResumesTheCaller) {
  using Names = std::vector<std::string>;
  const Names shown = {"OpenFrontPanel", "WUpdate", "WEndTrack", "SchedQE"};
  const struct {
    const char *what;
    uInt32 viFlags2;
    uInt8 callOptions;
    uInt8 kind;  // of the caller element
    int32 serial, flag;
    uInt8 stateBefore, stateAfter;
    Names actions;
  } cases[] = {
      {"plain call", 0, 0, 0, kSerial, 0, 3, 1, shown},
      {"clears its indicators", kVI2ClearIndicatorsWhenCalled, 4, 0, kSerial, 0, 3, 1,
       {"OpenFrontPanel", "ClearIndicators", "WUpdate", "WEndTrack", "SchedQE"}},
      {"data space told otherwise", kVI2ClearIndicatorsWhenCalled, 0, 0, kSerial, 0, 3, 1, shown},
      {"only the data space asks", 0, 4, 0, kSerial, 0, 3, 1, shown},
      {"the flag brings the application forward", 0, 0, 0, kSerial, 1, 3, 1,
       {"OpenFrontPanel", "WUpdate", "WEndTrack", "WActivateApp", "SchedQE"}},
      {"an element being reset opens nothing", 0, 0, kQEKindResetting, kSerial, 0, 3, 1, {"SchedQE"}},
      {"an older call", 0, 0, 0, kSerial - 1, 0, 3, 3, {}},
      {"not waiting for the panel to open", 0, 0, 0, kSerial, 0, 4, 4, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    vi_->viFlags2 = c.viFlags2;
    ds_[ZR_DS_PANEL_CALL_OPTIONS] = c.callOptions;
    ds_[ZR_DS_OPENED_FOR_CALL] = 0;
    caller_.kind = c.kind;
    caller_.state = c.stateBefore;
    EXPECT_EQ(Actions(Notification(1, c.serial, c.flag)), c.actions);
    EXPECT_EQ(caller_.state, c.stateAfter);
    EXPECT_EQ(ds_[ZR_DS_OPENED_FOR_CALL], c.actions.empty() ? 0 : 1) << "marked opened by the call";
  }
}

int32 TakeAllButThePost(const char *action, const WEventRec *, intptr_t detail) {
  gSeen.emplace_back(action, detail);
  return std::string(action) != "WPostVIEvent";
}

// At the root level the panel closes and the caller resumes; inside a
// nested loop the panel is recorded closed, sub-code 45 is posted for the
// next serial and the caller resumes at once.
TEST_F(SubVIPanelTest, ClosingThePanelAfterACallInsideANestedLoopPostsTheLaterClose) {
  caller_.state = 4;
  EXPECT_EQ(Actions(Notification(2, kSerial, 0)), (std::vector<std::string>{"CloseSubVIPanel", "SchedQE"}));
  EXPECT_EQ(caller_.state, 1);

  caller_.state = 4;
  EXPECT_TRUE(Actions(Notification(2, kSerial + 1, 0)).empty()) << "another call";
  EXPECT_EQ(caller_.state, 4);

  SetMainEventSeam(TakeAllButThePost);
  vi_->panelWindow = 7;  // open
  WChangeNestingDepth(2);
  EXPECT_EQ(Actions(Notification(2, kSerial, 0)),
            (std::vector<std::string>{"DSSetPanelOpen", "WPostVIEvent", "SchedQE"}));
  WChangeNestingDepth(-2);
  vi_->panelWindow = 0;
  EXPECT_EQ(caller_.state, 1);
  WEventRec later;
  ASSERT_TRUE(WGetNextEvent(&later));
  EXPECT_EQ(later.kind, -1000);
  EXPECT_EQ(later.GetI32(kVIEventCode), 45);
  EXPECT_EQ(later.GetPtr(kVIEventObject), vi_.get());
  EXPECT_EQ(later.GetI32(kVIEventSecond), 1) << "notify";
  EXPECT_EQ(later.GetPtr(kVIEventDataSpace), ds_);
  EXPECT_EQ(later.GetI32(kVIEventSerial), kSerial + 1);
  EXPECT_FALSE(WGetNextEvent(&later));
}

}  // namespace
