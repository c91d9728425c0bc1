// The private temporary folder: made as "zr-run-" and six characters under
// $TMPDIR, locked while the process lives; making it removes the folders
// of runs that ended (nobody holds their lock) and nothing else.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/file_system.h"
#include "tests/support/child_process.h"
#include "tests/support/env_overrides.h"

namespace {
namespace fs = std::filesystem;

void Touch(const std::string &path) { std::ofstream(path) << "left"; }

TEST(PrivateTempFolderTest, MakingItRemovesTheFoldersOfEndedRunsOnly) {
  const std::string base = fs::canonical(MakeTempFolder()).string();
  EnvOverrides env;
  env.Set("TMPDIR", base);
  // A folder made earlier in this process would be kept: start afresh.
  platform::ReleasePrivateTempFolder();

  // An ended run: files left, nobody holds the lock.
  fs::create_directories(base + "/zr-run-ended1/sub");
  Touch(base + "/zr-run-ended1/zrtl1234.rsc");
  Touch(base + "/zr-run-ended1/sub/LoadTrace.txt");
  // A run that still lives holds its lock.
  fs::create_directories(base + "/zr-run-alive1");
  Touch(base + "/zr-run-alive1/zrtl5678.rsc");
  const int alive = open((base + "/zr-run-alive1").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(alive, 0);
  ASSERT_EQ(flock(alive, LOCK_EX | LOCK_NB), 0);
  // A link named like a run folder is not followed, and other names are
  // none of the sweep's business.
  fs::create_directories(base + "/elsewhere");
  Touch(base + "/elsewhere/keep.txt");
  fs::create_directory_symlink(base + "/elsewhere", base + "/zr-run-link01");
  fs::create_directories(base + "/zr-ABCDEF");
  Touch(base + "/zr-ABCDEF/other.txt");

  std::string made;
  ASSERT_EQ(platform::PrivateTempFolder(&made), 0);
  EXPECT_EQ(made.rfind(base + "/zr-run-", 0), 0u) << made;
  EXPECT_EQ(fs::path(made).filename().string().size(), 13u) << made;

  EXPECT_FALSE(fs::exists(base + "/zr-run-ended1"));
  EXPECT_TRUE(fs::exists(base + "/zr-run-alive1/zrtl5678.rsc"));
  EXPECT_TRUE(fs::is_symlink(base + "/zr-run-link01"));
  EXPECT_TRUE(fs::exists(base + "/elsewhere/keep.txt"));
  EXPECT_TRUE(fs::exists(base + "/zr-ABCDEF/other.txt"));

  // The new folder is locked from birth: another sweep leaves it alone.
  const int probe = open(made.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0);
  close(probe);

  // Released empty, it is gone and its lock with it.
  platform::ReleasePrivateTempFolder();
  EXPECT_FALSE(fs::exists(made));
  close(alive);
  fs::remove_all(base);
}

}  // namespace
