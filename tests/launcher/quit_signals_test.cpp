// A signal that asks the application to end, while a VI runs: the quit
// sequence runs (the running VI is aborted, every VI closed), the exit
// status is 128 + the signal's number, and nothing is left: no temporary
// file, and with the hand-over asked for no socket in the runtime folder
// and no single-instance record.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "fixtures/print_vis.h"
#include "manager/startup/startup_internal.h"
#include "platform/instance_record.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_home.h"

namespace {
namespace fs = std::filesystem;

class QuitSignalsTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string made = MakeTempFolder();
    ASSERT_FALSE(made.empty());
    folder_ = fs::canonical(made).string();
    home_.emplace(folder_);
    home_->Set("TMPDIR", folder_ + "/tmp");
    home_->Set("XDG_RUNTIME_DIR", folder_ + "/run");
    // A launcher of its own, so that its single-instance record is its own.
    for (const char *file : {"zrlaunch", "libzrcore.so", "zrapp.rsc"})
      fs::copy_file(std::string(ZR_BIN_DIR) + "/" + file, folder_ + "/" + file);
    char resolved[PATH_MAX];
    ASSERT_NE(realpath((folder_ + "/zrlaunch").c_str(), resolved), nullptr);
    launcher_ = resolved;
    handOverPrefs_ = folder_ + "/hand-over.ini";
    WriteFile(handOverPrefs_, "[BrakonRT]\nallowMultipleInstances=False\n");
  }
  void TearDown() override {
    home_.reset();
    fs::remove_all(folder_);
  }
  std::string Put(const std::string &name, const Bytes &bytes) {
    const std::string path = folder_ + "/" + name;
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
  }
  void FreshFolders() {
    for (const char *name : {"/tmp", "/run"}) {
      fs::remove_all(folder_ + name);
      fs::create_directories(folder_ + name);
      fs::permissions(folder_ + name, fs::perms::owner_all, fs::perm_options::replace);
    }
  }
  bool RecordExists() const {
    const std::string name = "/" + platform::KeyedName("zr", MgInstanceKeyFor(launcher_.c_str(), "ZR7.1.5"));
    const int fd = shm_open(name.c_str(), O_RDONLY, 0);
    if (fd >= 0) close(fd);
    return fd >= 0;
  }

  std::string folder_;
  std::string launcher_;
  std::string handOverPrefs_;
  std::optional<ScratchHome> home_;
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
      EXPECT_TRUE(fs::is_empty(folder_ + "/tmp"));
      EXPECT_TRUE(fs::is_empty(folder_ + "/run"));
      EXPECT_FALSE(RecordExists());
    }
  }
}

}  // namespace
