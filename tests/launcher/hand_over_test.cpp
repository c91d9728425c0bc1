// A second start of an application hands its documents to the instance
// that already runs and exits, when its configuration asks for that
// (headless, a start runs its own documents by default). This test plays
// the running instance: it holds the single-instance record and serves the
// hand-over channel under the key of a private copy of the launcher, then
// starts that copy.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "manager/startup/startup_internal.h"
#include "platform/process/instance_record.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_setup.h"
#include "tests/support/scratch_home.h"
#include "zr/app.h"
#include "zr/events.h"
#include "zr/path.h"
#include "zr/thread.h"

namespace {
struct Request {
  std::string path;
  int16 mode;
};
std::vector<Request> gRequests;

int32 RecordRequests(WEventRec *event, intptr_t) {
  if (event->kind == kEvtOpenDocument) {
    Path path = static_cast<Path>(event->GetPtr(kOpenDocPathOffset));
    char text[1024];
    FPathToCText(path, text, sizeof text);
    gRequests.push_back({text, event->GetI16(kOpenDocModeOffset)});
    FDisposePath(path);
  }
  return 0;
}

class HandOverTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    home_.emplace(folder_);
    namespace fs = std::filesystem;
    fs::copy_file(std::string(ZR_BIN_DIR) + "/zrlaunch", folder_ + "/myapp");
    fs::copy_file(std::string(ZR_BIN_DIR) + "/libzrcore.so", folder_ + "/libzrcore.so");
    fs::copy_file(std::string(ZR_BIN_DIR) + "/zrapp.rsc", folder_ + "/zrapp.rsc");  // the engine's own resources
    char resolved[PATH_MAX];
    ASSERT_NE(realpath((folder_ + "/myapp").c_str(), resolved), nullptr);
    launcher_ = resolved;
    handOverPrefs_ = folder_ + "/hand-over.ini";
    WriteFile(handOverPrefs_, "[BrakonRT]\nallowMultipleInstances=False\n");

    EnsureManagerCore();
    // The server serves the short name the later start asks for: that of
    // an engine that is no built application.
    memcpy(savedShortName_, TheAppGlobals()->shortName, sizeof savedShortName_);
    strcpy(TheAppGlobals()->shortName, "BrakonRT");
    ASSERT_EQ(WEventQueueInit(1), kErrNone);
    ASSERT_EQ(WInitWindowSystem(), kErrNone);
    WSetEventProc(kRootWindow, RecordRequests);
    gRequests.clear();
  }

  void TearDown() override {
    DDEServerTerm();
    memcpy(TheAppGlobals()->shortName, savedShortName_, sizeof savedShortName_);
    record_.Close();
    WTermWindowSystem();
    EXPECT_EQ(WEventQueueInit(0), kErrNone);
    home_.reset();
    std::filesystem::remove_all(folder_);
  }

  // Serves the channel until the child ends; returns its exit code. A
  // child still running after hangSeconds hangs: it is killed and reaped
  // (kChildHung), so that it neither holds the test nor outlives it.
  int ServeUntilExit(ChildProcess &child, int hangSeconds = kChildHangSeconds) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(hangSeconds);
    for (;;) {
      WMainLoop(0, 1);
      const int code = WaitChild(child, true);
      if (code != -2) {
        WMainLoop(0, 1);  // deliver what the last requests posted
        return code;
      }
      if (std::chrono::steady_clock::now() >= giveUp) return WaitChild(child, false, 0);
      ThEventWaitTimed(WGetWakeEvent(), 20);
    }
  }

  std::string folder_;
  std::string launcher_;
  std::string handOverPrefs_;  // a configuration that asks for the hand-over
  platform::InstanceRecord record_;
  std::optional<ScratchHome> home_;
  char savedShortName_[sizeof TheAppGlobals()->shortName];
};

TEST_F(HandOverTest, ASecondStartForwardsItsDocumentsAndExits) {
  const std::string key = MgInstanceKeyFor(launcher_.c_str(), "ZR7.1.5");
  ASSERT_EQ(record_.Open(key, 8), platform::InstanceRecord::OpenResult::kFirst);
  ASSERT_EQ(DDEServerInit(key.c_str()), kErrNone);

  // A word with blanks travels in double quotes on the engine's command
  // line, which has no escape: double quotes pass only in words without
  // blanks.
  const std::string odd = "/docs/it's (really)\nnew line.vi";
  const std::string quoted = "/docs/say\"hi\"&(x).vi";
  ChildProcess child = StartChild(launcher_,
                                  {"/docs/a.vi", "-pref", handOverPrefs_, "-target", "host2", "-password",
                                   "secret", "-reset", odd, quoted, "-n", "/docs/new.vi", "relative.vi", "--", "/docs/after.vi"});
  ASSERT_GT(child.pid, 0);
  EXPECT_EQ(ServeUntilExit(child), 0) << child.output;

  const std::string cwd = std::filesystem::current_path().string();
  ASSERT_EQ(gRequests.size(), 5u);
  EXPECT_EQ(gRequests[0].path, "/docs/a.vi");
  EXPECT_EQ(gRequests[0].mode, kOpenDocModeOpen);
  EXPECT_EQ(gRequests[1].path, odd);
  EXPECT_EQ(gRequests[2].path, quoted);
  EXPECT_EQ(gRequests[3].path, "/docs/new.vi");
  EXPECT_EQ(gRequests[3].mode, kOpenDocModeNew);
  EXPECT_EQ(gRequests[4].path, cwd + "/relative.vi");
  EXPECT_EQ(gRequests[4].mode, kOpenDocModeOpen);
}

TEST_F(HandOverTest, AStartWithoutDocumentsOnlyActivatesTheRunningInstance) {
  const std::string key = MgInstanceKeyFor(launcher_.c_str(), "ZR7.1.5");
  ASSERT_EQ(record_.Open(key, 8), platform::InstanceRecord::OpenResult::kFirst);
  ASSERT_EQ(DDEServerInit(key.c_str()), kErrNone);
  ChildProcess child = StartChild(launcher_, {"-pref", handOverPrefs_});
  EXPECT_EQ(ServeUntilExit(child), 0) << child.output;
  EXPECT_TRUE(gRequests.empty());
}

TEST_F(HandOverTest, AHeadlessStartRunsItsOwnDocumentsUnlessAskedToHandThemOver) {
  const std::string key = MgInstanceKeyFor(launcher_.c_str(), "ZR7.1.5");
  ASSERT_EQ(record_.Open(key, 8), platform::InstanceRecord::OpenResult::kFirst);
  ASSERT_EQ(DDEServerInit(key.c_str()), kErrNone);
  // No configuration: the start opens the document itself, and its failure
  // to do so is its own line and its own status.
  const std::string missing = folder_ + "/missing.vi";
  ChildProcess child = StartChild(launcher_, {missing});
  EXPECT_EQ(ServeUntilExit(child), 1) << child.output;
  EXPECT_TRUE(gRequests.empty());
  EXPECT_NE(child.output.find("cannot open \"" + missing + "\""), std::string::npos) << child.output;
}

// Only what the running instance acknowledged counts as handed over: a
// document it refuses (here one whose name the engine's code page cannot
// hold) is the later start's own, with its own report and status.
TEST_F(HandOverTest, ADocumentTheRunningInstanceRefusesIsRunByTheLaterStart) {
  const std::string key = MgInstanceKeyFor(launcher_.c_str(), "ZR7.1.5");
  ASSERT_EQ(record_.Open(key, 8), platform::InstanceRecord::OpenResult::kFirst);
  ASSERT_EQ(DDEServerInit(key.c_str()), kErrNone);
  const std::string refused = "/docs/caf\xff.vi";
  ChildProcess child = StartChild(launcher_, {"-pref", handOverPrefs_, "/docs/a.vi", refused});
  ASSERT_GT(child.pid, 0);
  EXPECT_EQ(ServeUntilExit(child), 1) << child.output;
  ASSERT_EQ(gRequests.size(), 1u);
  EXPECT_EQ(gRequests[0].path, "/docs/a.vi");
  EXPECT_NE(child.output.find("cannot open \"" + refused + "\""), std::string::npos) << child.output;
}

// An instance that has closed its channel to quit takes nothing: a later
// start runs its documents at once instead of waiting for it.
TEST_F(HandOverTest, AnInstanceThatQuitsLeavesTheDocumentsToTheLaterStart) {
  const std::string key = MgInstanceKeyFor(launcher_.c_str(), "ZR7.1.5");
  ASSERT_EQ(record_.Open(key, 8), platform::InstanceRecord::OpenResult::kFirst);
  const uint32_t closed = 2;  // record word 0: the channel's state
  memcpy(record_.Data(), &closed, sizeof closed);
  const std::string missing = folder_ + "/missing.vi";
  std::string output;
  EXPECT_EQ(RunChild(launcher_, {"-pref", handOverPrefs_, missing}, &output), 1) << output;
  EXPECT_NE(output.find("cannot open \"" + missing + "\""), std::string::npos) << output;
}

// An instance that has just taken the record has not sized it yet: a later
// start treats it as starting, waits its tries out, then runs its
// documents itself.
TEST_F(HandOverTest, ARecordNotYetSizedCountsAsAStartingInstance) {
  const std::string name = "/" + platform::KeyedName("zr", MgInstanceKeyFor(launcher_.c_str(), "ZR7.1.5"));
  const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  const std::string missing = folder_ + "/missing.vi";
  std::string output;
  EXPECT_EQ(RunChild(launcher_, {"-pref", handOverPrefs_, missing}, &output), 1) << output;
  EXPECT_NE(output.find("cannot open \"" + missing + "\""), std::string::npos) << output;
  shm_unlink(name.c_str());
  close(fd);
}

TEST_F(HandOverTest, AStaleRecordOfAnEndedInstanceDoesNotBlockTheStart) {
  // A crashed instance leaves its record behind but holds it no longer: the
  // start runs as first instance (and quits, having nothing to open).
  const std::string name = "/" + platform::KeyedName("zr", MgInstanceKeyFor(launcher_.c_str(), "ZR7.1.5"));
  const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 8), 0);
  close(fd);
  std::string output;
  EXPECT_EQ(RunChild(launcher_, {"-pref", handOverPrefs_}, &output), 0) << output;
  // The first instance removed its record when it ended.
  EXPECT_LT(shm_open(name.c_str(), O_RDONLY, 0), 0);
}

TEST_F(HandOverTest, AChildThatNeverEndsIsKilledWhenTheServingGivesUp) {
  ChildProcess child = StartChild("/bin/sh", {"-c", "exec sleep 600"});
  ASSERT_GT(child.pid, 0);
  const pid_t pid = child.pid;
  EXPECT_EQ(ServeUntilExit(child, 1), kChildHung);
  EXPECT_TRUE(ProcessGone(pid)) << "killed and reaped";
}

}  // namespace
