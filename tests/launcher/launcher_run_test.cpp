// The launcher and the engine library as the user runs them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch_home.h"

namespace {
const std::string kLauncherRunLauncher = std::string(ZR_BIN_DIR) + "/zrlaunch";

class LauncherRunTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    home_.emplace(folder_);
    // Each run is a further instance: no hand-over to another test's engine.
    prefs_ = folder_ + "/prefs.ini";
    WriteFile(prefs_, "[BrakonRT]\nallowMultipleInstances=True\ndebugging=True\n");
  }
  void TearDown() override {
    home_.reset();
    std::filesystem::remove_all(folder_);
  }

  int Run(std::vector<std::string> args, std::string *output) {
    args.insert(args.begin(), {"-pref", prefs_});
    return RunChild(kLauncherRunLauncher, args, output);
  }

  std::string folder_;
  std::string prefs_;
  std::optional<ScratchHome> home_;
};

TEST_F(LauncherRunTest, StartsHandlesTheStartEventAndQuitsCleanly) {
  std::string output;
  EXPECT_EQ(Run({}, &output), 0) << output;
  EXPECT_EQ(output.find("DAbort"), std::string::npos) << output;
  EXPECT_EQ(output.find("DWarn"), std::string::npos) << output;
}

// The bare launcher tells how it is used: asked, on standard output with
// status 0; started with nothing to open, on standard error with status 2.
TEST_F(LauncherRunTest, TheUsageLine) {
  const std::string usage = "usage: zrlaunch [-pref <settings file>] [[-n] <VI, library or document>]...\n";
  // Run through the shell, so that one of the two outputs can be dropped.
  const struct {
    const char *arguments;
    int status;
    bool printed;  // the usage line is in what was kept
  } cases[] = {
      {"--help 2>/dev/null", 0, true}, {"--help >/dev/null", 0, false},
      {"2>/dev/null", 2, false},       {">/dev/null", 2, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.arguments);
    std::string output;
    EXPECT_EQ(RunChild("/bin/sh", {"-c", "exec \"$0\" " + std::string(c.arguments), kLauncherRunLauncher}, &output), c.status);
    EXPECT_EQ(output, c.printed ? usage : "");
  }
}

TEST_F(LauncherRunTest, DocumentsReachTheApplicationAndTheTargetPasswordIsNotLogged) {
  std::string output;
  // Documents that cannot be opened end the run with status 1.
  EXPECT_EQ(Run({"-password", "s3cr3t-word", "-target", "host2", "/docs/first.vi", "-n", "/docs/new.vi"}, &output), 1);
  EXPECT_NE(output.find("cannot open \"/docs/first.vi\""), std::string::npos) << output;
  EXPECT_NE(output.find("cannot open \"/docs/new.vi\""), std::string::npos) << output;
  EXPECT_EQ(output.find("s3cr3t-word"), std::string::npos) << output;
  EXPECT_EQ(output.find("host2"), std::string::npos) << output;
}

TEST_F(LauncherRunTest, RegistrationRunsInsteadOfTheApplication) {
  std::string output;
  // There is no automation system here: registration reports "not supported".
  EXPECT_EQ(Run({"/RegServer", "/docs/first.vi"}, &output), 53) << output;
  EXPECT_EQ(output.find("cannot open"), std::string::npos) << output;
}

// A drive-table entry whose folder is missing ends the start with 7; the
// message must say which entry, or the user cannot tell what to mend.
TEST_F(LauncherRunTest, ADriveTableEntryWithoutItsFolderIsNamed) {
  WriteFile(prefs_, "[BrakonRT]\nallowMultipleInstances=True\ndriveTable=\"C:=" + folder_ + "/missing\"\n");
  std::string output;
  EXPECT_EQ(Run({}, &output), 7) << output;
  EXPECT_NE(output.find("driveTable: \"C:=" + folder_ + "/missing\": folder does not exist"), std::string::npos)
      << output;
}

TEST_F(LauncherRunTest, ReportsAnArgumentTheEngineCannotReceive) {
  std::string output;
  EXPECT_EQ(RunChild(kLauncherRunLauncher, {"\"quoted"}, &output), 1);
  EXPECT_NE(output.find("cannot be passed to the engine"), std::string::npos) << output;
}
}  // namespace
