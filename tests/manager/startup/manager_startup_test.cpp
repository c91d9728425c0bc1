// Manager start-up and shutdown: the order of the steps, nesting, and the
// document requests posted from the launch arguments.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "manager/startup/startup_internal.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_home.h"
#include "zr/events.h"
#include "zr/manager.h"
#include "zr/memory.h"
#include "zr/path.h"

namespace {
// Real manager starts and stops run here, and the tests check the steps reported, the nesting
// count and the events that launch arguments leave in the queue. The fixture installs RecordStep
// as the observer, which appends each step name to gSteps; the vector is file-wide because a plain
// function has no state of its own. Tests clear it between phases so that start and shutdown are
// compared separately. Each successful MgInit needs its own MgShutdown, as the manager's state
// outlives the fixture.
std::vector<std::string> gSteps;
void RecordStep(const char *name) { gSteps.emplace_back(name); }

class ManagerStartupTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    home_.emplace(folder_);  // the start writes its debug log below the user's state folder
    gSteps.clear();
    MgSetStepObserver(RecordStep);
  }
  // The observer goes first, so nothing is recorded after the test. The scratch home is given up
  // before the folder it was built on is deleted.
  void TearDown() override {
    MgSetStepObserver(nullptr);
    home_.reset();
    std::filesystem::remove_all(folder_);
  }
  std::string folder_;
  // Optional because it can be built only once SetUp knows the folder.
  std::optional<ScratchHome> home_;
};

TEST_F(ManagerStartupTest, StartsAndStopsInTheFixedOrder) {
  int32 first = -1;
  ASSERT_EQ(MgInit(0, nullptr, &first), kErrNone);
  // The outermost start reports 1 here; the -1 set above shows that the value was really written.
  EXPECT_EQ(first, 1);
  const std::vector<std::string> started = {
      "MgKeepVIArgs",     "defaults record", "CfgSetPrefsPath",   "MgSingleInstance",
      "memory options",   "DbgInit",         "ThInit",            "OleStartup",
      "SupportInit",      "resource manager", "file manager",     "archive module",     "OccurInit",
      "WTimerInit",       "DDEServerInit",   "device manager",    "WInitWindowSystem",
      "single-instance window", "WWakeMainLoop", "DInitDrawMgr",      "IInitImages",
      "window-system image", "network connections", "GetLaunchArgs"};
  // Comparing whole vectors makes a missing, extra or swapped step fail.
  EXPECT_EQ(gSteps, started);

  gSteps.clear();
  EXPECT_EQ(MgShutdown(), 0);
  // Shutdown is not the start list reversed. The device manager, for example, starts before the
  // network connections and is also stopped before them, and the window system goes last although
  // other parts start after it.
  const std::vector<std::string> finished = {
      "CleanUpArchive",     "PrintBuffersFinish", "IShutdownImages", "TTermTextManager", "TXFinishFonts", "DDisposeDrawMgr",
      "device manager",     "network connections", "DDEServerTerm", "resource manager",
      "CDMgrFinish",        "WTimerTerm",      "occurrence timer", "file manager",  "EndOccurrences",
      "support",            "DbgFinish",       "OleFinish",       "ThFinish",
      "WTermWindowSystem"};
  EXPECT_EQ(gSteps, finished);
  EXPECT_FALSE(MemZonesUp());
  EXPECT_FALSE(MgEarlyInitDone());
}

// Three starts need three shutdowns. Each MgShutdown returns the number of starts still open, here
// 2, 1 and 0, and only the one that reaches 0 runs the steps and takes the memory zones down.
TEST_F(ManagerStartupTest, NestedStartsAndStopsOnlyCount) {
  int32 first = -1;
  ASSERT_EQ(MgInit(0, nullptr, &first), kErrNone);
  ASSERT_EQ(first, 1);
  gSteps.clear();
  EXPECT_EQ(MgInit(0, nullptr, &first), kErrNone);
  EXPECT_EQ(first, 0);
  // The out parameter is optional: a null pointer is accepted.
  EXPECT_EQ(MgInit(0, nullptr, nullptr), kErrNone);
  EXPECT_TRUE(gSteps.empty());

  EXPECT_EQ(MgShutdown(), 2);
  EXPECT_EQ(MgShutdown(), 1);
  EXPECT_TRUE(gSteps.empty());
  EXPECT_TRUE(MemZonesUp());
  EXPECT_EQ(MgShutdown(), 0);
  EXPECT_FALSE(gSteps.empty());
  EXPECT_FALSE(MemZonesUp());
  // A shutdown without a start changes nothing.
  EXPECT_EQ(MgShutdown(), 0);
}

// For events other than open requests, path stays empty and mode stays 0.
struct PostedRequest {
  int32 kind;
  std::string path;
  int16 mode;
};

// Takes every queued event; open requests give their path text and mode.
std::vector<PostedRequest> TakeRequests() {
  std::vector<PostedRequest> requests;
  WEventRec event;
  while (WGetNextEvent(&event)) {
    PostedRequest r{event.kind, "", 0};
    if (event.kind == kEvtOpenDocument) {
      // The event carries the path as a pointer, and whoever takes the event must dispose of it.
      // The text is therefore copied out before FDestroyPath.
      Path path = static_cast<Path>(event.GetPtr(kOpenDocPathOffset));
      char text[512];
      FPathToCText(path, text, sizeof text);
      r.path = text;
      r.mode = event.GetI16(kOpenDocModeOffset);
      EXPECT_EQ(event.GetI32(22), kRootWindow);
      FDestroyPath(&path);
    }
    requests.push_back(r);
  }
  return requests;
}

// Options and their values post nothing, so /tmp/x.ini, host2 and secret do not turn up as
// documents. -n applies to the next document alone: /docs/new.vi gets the new mode and rel/b.vi is
// back to open. The walk ends at "--".
TEST_F(ManagerStartupTest, LaunchArgumentsBecomeOpenRequests) {
  const char *args[] = {"app",       "/docs/a.vi", "-pref",   "/tmp/x.ini", "-target", "host2",
                        "-password", "secret",     "-reset",  "-n",         "/docs/new.vi",
                        "/RegServer", "rel/b.vi",  "/docs/caf\xc3\xa9.vi", "--", "/docs/after.vi"};
  ASSERT_EQ(MgInit(int32(sizeof args / sizeof args[0]), const_cast<char **>(args), nullptr), kErrNone);
  const std::vector<PostedRequest> requests = TakeRequests();
  // Four documents plus the closing event. This is an assertion because the lines below index up
  // to 4.
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(int32(requests[0].kind), kEvtOpenDocument);
  EXPECT_EQ(requests[0].path, "/docs/a.vi");
  EXPECT_EQ(requests[0].mode, kOpenDocModeOpen);
  EXPECT_EQ(requests[1].path, "/docs/new.vi");
  EXPECT_EQ(requests[1].mode, kOpenDocModeNew);
  // A relative argument names a file in the current folder.
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(requests[2].path, std::string(cwd) + "/rel/b.vi");
  EXPECT_EQ(requests[2].mode, kOpenDocModeOpen);
  // Arguments are UTF-8; paths hold the engine's code page.
  EXPECT_EQ(requests[3].path, "/docs/caf\xe9.vi");
  // The closing event is queued after the last document, so a reader that meets it has already
  // seen every open request.
  EXPECT_EQ(int32(requests[4].kind), kEvtLaunchArgsDone);

  // The VIs keep the program name and what follows "--".
  int32 count = 0;
  char **vector = nullptr;
  MgGetVIArgs(&count, &vector);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(vector[1], "/docs/after.vi");
  EXPECT_EQ(MgShutdown(), 0);
}
}  // namespace
