// A signal that asks the application to end, while a VI runs: the quit
// sequence runs (the running VI is aborted, every VI closed), the exit
// status is 128 + the signal's number, and nothing is left: no temporary
// file, and with the hand-over asked for no socket in the runtime folder
// and no single-instance record.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

#include "fixtures/print_vis.h"
#include "manager/startup/startup_internal.h"
#include "platform/process/instance_record.h"
#include "tests/launcher/scratch_run_fixture.h"

namespace {

class QuitSignalsTest : public ScratchRunTest {
 protected:
  void SetUp() override {
    ScratchRunTest::SetUp();
    // A launcher of its own, so that its single-instance record is its own.
    launcher_ = LauncherCopy("app");
    ASSERT_FALSE(launcher_.empty());
    handOverPrefs_ = HandOverPrefs();
  }
  bool RecordExists() const {
    const std::string name = "/" + platform::KeyedName("zr", MgInstanceKeyFor(launcher_.c_str(), "ZR7.1.5"));
    const int fd = shm_open(name.c_str(), O_RDONLY, 0);
    if (fd >= 0) close(fd);
    return fd >= 0;
  }

  std::string launcher_;
  std::string handOverPrefs_;
};

TEST_F(QuitSignalsTest, ASignalDuringARunQuitsWithItsStatusAndLeavesNothingBehind) {
  const std::string vi = Put("on.vi", vifix::PrintingVIThatRunsOn("on.vi", "on.vi runs"));
  for (bool handOver : {false, true}) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(strsignal(signal)) + (handOver ? ", hand-over asked for" : ""));
      FreshFolders();
      // The VI prints its line, then runs until it is aborted.
      ChildProcess child = handOver ? StartChild(launcher_, {"-pref", handOverPrefs_, vi}) : StartChild(launcher_, {vi});
      ASSERT_GT(child.pid, 0);
      int status = -2;
      while (child.output.find("on.vi runs") == std::string::npos && (status = WaitChild(child, true)) == -2) {
      }
      ASSERT_EQ(status, -2) << "the run ended before the signal: " << child.output;
      if (handOver) {
        EXPECT_TRUE(RecordExists());
      }
      ASSERT_EQ(kill(child.pid, signal), 0);
      EXPECT_EQ(WaitChild(child, false, 60), 128 + signal) << child.output;
      EXPECT_TRUE(LeftNothing());
      EXPECT_FALSE(RecordExists());
    }
  }
}

}  // namespace
