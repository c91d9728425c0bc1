// The application's start through the launcher with the engine's resource
// file beside the engine: a token key named by the file is read and
// written back; a file made for another version and a start stopped by a
// failing step end the run with their status and write nothing back.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/rsrc_builder.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_home.h"

namespace {
const std::string kBin = ZR_BIN_DIR;
const std::string kSection = "[BrakonRT]\nallowMultipleInstances=True\n";

class AppStartTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    home_.emplace(folder_);
    prefs_ = folder_ + "/prefs.ini";
  }
  void TearDown() override {
    home_.reset();
    std::filesystem::remove_all(folder_);
  }

  // The launcher and the engine copied into a folder of their own, with
  // the given resource file beside them.
  std::string CopyEngine(const Bytes &resources) {
    namespace fs = std::filesystem;
    const std::string engine = folder_ + "/engine";
    fs::create_directories(engine);
    fs::copy_file(kBin + "/zrlaunch", engine + "/zrlaunch");
    fs::copy_file(kBin + "/libzrcore.so", engine + "/libzrcore.so");
    WriteFile(engine + "/zrapp.rsc", std::string(resources.begin(), resources.end()));
    return engine + "/zrlaunch";
  }

  int Run(const std::string &launcher, std::string *output) {
    return RunChild(launcher, {"-pref", prefs_}, output);
  }

  std::string folder_, prefs_;
  std::optional<ScratchHome> home_;
};

// A version record: the word, region 0, a short and a long text.
Bytes VersionRecord(uint32_t word) {
  Bytes record(6, 0);
  PutBig32(record, 0, word);
  for (int i = 0; i < 2; ++i) {
    record.push_back(3);
    record.insert(record.end(), {'6', '.', '0'});
  }
  return record;
}
}  // namespace

TEST_F(AppStartTest, ATokenKeyNamedByTheFileIsWrittenBackOnlyWhereTheFileLacksIt) {
  // Token 251's key as the delivered file names it: a file that holds it,
  // in its own form, is left as it is; one without it gets the value in
  // the engine's form.
  WriteFile(prefs_, kSection + "preallocShell=yes\n");
  std::string output;
  EXPECT_EQ(Run(kBin + "/zrlaunch", &output), 0) << output;
  EXPECT_EQ(ReadFile(prefs_), kSection + "preallocShell=yes\n") << output;

  WriteFile(prefs_, kSection);
  EXPECT_EQ(Run(kBin + "/zrlaunch", &output), 0) << output;
  EXPECT_NE(ReadFile(prefs_).find("preallocShell=False"), std::string::npos) << ReadFile(prefs_) << output;
}

TEST_F(AppStartTest, AFileOfAnotherVersionNamesBothVersionsAndEndsWithOne) {
  RsrcBuilder builder;
  for (int id = 1; id <= 5; ++id) builder.Add("vers", id, VersionRecord(id == 1 ? 0x06008000 : 0x04000000));
  const std::string launcher = CopyEngine(builder.Build());
  WriteFile(prefs_, kSection + "preallocShell=yes\n");
  std::string output;
  EXPECT_EQ(Run(launcher, &output), 1) << output;
  EXPECT_NE(output.find("Executable version (7.1.5) doesn't match resource file (6.0)."), std::string::npos)
      << output;
  EXPECT_EQ(ReadFile(prefs_), kSection + "preallocShell=yes\n");
}

TEST_F(AppStartTest, AStartStoppedByTheDiskSpaceCheckWritesNothingBack) {
  // 2^30 KB: more than the volume has free, 0 when taken in 32 bits.
  const std::string before = kSection + "checkDiskSpace=True\nabortMin=1073741824\npreallocShell=yes\n";
  WriteFile(prefs_, before);
  std::string output;
  EXPECT_EQ(Run(kBin + "/zrlaunch", &output), 9) << output;
  EXPECT_NE(output.find("Not enough free disk space"), std::string::npos) << output;
  EXPECT_EQ(ReadFile(prefs_), before);
}

TEST_F(AppStartTest, WithoutTheResourceFileTheStartFails) {
  namespace fs = std::filesystem;
  const std::string launcher = CopyEngine({});
  fs::remove(folder_ + "/engine/zrapp.rsc");
  WriteFile(prefs_, kSection);
  std::string output;
  EXPECT_NE(Run(launcher, &output), 0) << output;
  EXPECT_NE(output.find("Unable to open resource files."), std::string::npos) << output;
}
