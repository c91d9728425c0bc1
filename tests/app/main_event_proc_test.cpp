// The main event procedure's routing: every kind, timer and VI
// notification sub-code reaches the owner's routine (seen through the
// recording seam, which takes the action so that no owner runs), and the
// sub-codes whose owners are not built dispose what the event carries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "tests/support/leak_check.h"
#include "zr/app.h"
#include "zr/events.h"
#include "zr/exec_abi.h"
#include "zr/memory.h"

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
    WFinishWindowSystem();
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
      {45, {}},  // no VI: nothing to close
      {46, {{"FPClientHandOver", 46}}},
      {47, {{"FPClientHandOver", 47}}},
      {49, {{"SetVIWindowMenuBar", 49}}},
      {99, {}},
  };
  for (int32 code : {1, 2, 6, 7, 8, 9, 11, 18, 22}) cases.push_back({code, {{"HandleRunCode", code}}});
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
  SetMainEventSeam(RecordOnly);  // the execution engine's handler runs
  alignas(16) uInt8 ds[336] = {};
  const int32 serial = 5;
  std::memcpy(ds + ZR_DS_RUN_COUNT, &serial, 4);
  QE caller{};
  caller.state = 3;  // waiting for the callee's panel to open
  WEventRec open = Event(-1000, 1);
  open.SetPtr(kVIEventObject, ds);
  open.SetPtr(kVIEventSecond, &caller);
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
}  // namespace
