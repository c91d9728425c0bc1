// A signal that asks the application to end, while a VI runs: the quit
// sequence runs (the running VI is aborted, every VI closed), the exit
// status is 128 + the signal's number, and no temporary file is left.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "fixtures/print_vis.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_home.h"

namespace {
const std::string kLauncher = std::string(ZR_BIN_DIR) + "/zrlaunch";

class QuitSignalsTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    folder_ = std::filesystem::canonical(folder_).string();
    home_.emplace(folder_);
    std::filesystem::create_directories(folder_ + "/tmp");
    home_->Set("TMPDIR", folder_ + "/tmp");
  }
  void TearDown() override {
    home_.reset();
    std::filesystem::remove_all(folder_);
  }
  std::string Put(const std::string &name, const Bytes &bytes) {
    const std::string path = folder_ + "/" + name;
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
  }
  bool TempFolderEmpty() const { return std::filesystem::is_empty(folder_ + "/tmp"); }
  void EmptyTempFolder() {
    std::filesystem::remove_all(folder_ + "/tmp");
    std::filesystem::create_directories(folder_ + "/tmp");
  }

  std::string folder_;
  std::optional<ScratchHome> home_;
};

TEST_F(QuitSignalsTest, ASignalDuringARunQuitsWithItsStatusAndLeavesNothingBehind) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    // The VI prints its line, then runs until it is aborted.
    const std::string vi = Put("on.vi", vifix::PrintingVIThatRunsOn("on.vi", "on.vi runs"));
    ChildProcess child = StartChild(kLauncher, {vi});
    ASSERT_GT(child.pid, 0);
    int status = -2;
    while (child.output.find("on.vi runs") == std::string::npos && (status = WaitChild(child, true)) == -2) {
    }
    ASSERT_EQ(status, -2) << "the run ended before the signal: " << child.output;
    ASSERT_EQ(kill(child.pid, signal), 0);
    EXPECT_EQ(WaitChild(child, false, 30), 128 + signal) << child.output;
    EXPECT_TRUE(TempFolderEmpty());
    EmptyTempFolder();
  }
}

}  // namespace
