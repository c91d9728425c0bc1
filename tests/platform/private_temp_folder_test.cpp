// The private temporary folder: made as "zr-run-" and six characters in
// the user's folder "zr-<uid>" under $TMPDIR (in $TMPDIR itself when that
// folder is not the user's alone), locked while the process lives; making
// it removes the folders of runs that ended (nobody holds their lock) and
// nothing else.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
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

std::string UserFolder(const std::string &base) { return base + "/zr-" + std::to_string(geteuid()); }

// The sweep and the making in one folder of run folders, the user's or
// the base; `base` holds the other names the sweep must leave alone.
void ExpectSweepsAndMakesIn(const std::string &base, const std::string &runs) {
  // A folder made earlier in this process would be kept: start afresh.
  platform::ReleasePrivateTempFolder();

  // An ended run: files left, nobody holds the lock.
  fs::create_directories(runs + "/zr-run-ended1/sub");
  Touch(runs + "/zr-run-ended1/zrtl1234.rsc");
  Touch(runs + "/zr-run-ended1/sub/LoadTrace.txt");
  // A run that still lives holds its lock.
  fs::create_directories(runs + "/zr-run-alive1");
  Touch(runs + "/zr-run-alive1/zrtl5678.rsc");
  const int alive = open((runs + "/zr-run-alive1").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(alive, 0);
  ASSERT_EQ(flock(alive, LOCK_EX | LOCK_NB), 0);
  // A link named like a run folder is not followed, and other names are
  // none of the sweep's business.
  fs::create_directories(base + "/elsewhere");
  Touch(base + "/elsewhere/keep.txt");
  fs::create_directory_symlink(base + "/elsewhere", runs + "/zr-run-link01");
  fs::create_directories(runs + "/zr-ABCDEF");
  Touch(runs + "/zr-ABCDEF/other.txt");

  std::string made;
  ASSERT_EQ(platform::PrivateTempFolder(&made), 0);
  EXPECT_EQ(made.rfind(runs + "/zr-run-", 0), 0u) << made;
  EXPECT_EQ(fs::path(made).filename().string().size(), 13u) << made;
  EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;

  EXPECT_FALSE(fs::exists(runs + "/zr-run-ended1"));
  EXPECT_TRUE(fs::exists(runs + "/zr-run-alive1/zrtl5678.rsc"));
  EXPECT_TRUE(fs::is_symlink(runs + "/zr-run-link01"));
  EXPECT_TRUE(fs::exists(base + "/elsewhere/keep.txt"));
  EXPECT_TRUE(fs::exists(runs + "/zr-ABCDEF/other.txt"));

  // The new folder is locked from birth: another sweep leaves it alone.
  const int probe = open(made.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0);
  close(probe);

  // Released empty, it is gone and its lock with it; the folder that
  // holds it stays while other runs' folders are in it.
  platform::ReleasePrivateTempFolder();
  EXPECT_FALSE(fs::exists(made));
  EXPECT_TRUE(fs::exists(runs));
  close(alive);
}

TEST(PrivateTempFolderTest, MakingItRemovesTheFoldersOfEndedRunsOnly) {
  const std::string base = fs::canonical(MakeTempFolder()).string();
  EnvOverrides env;
  env.Set("TMPDIR", base);
  // As an earlier run made it.
  fs::create_directory(UserFolder(base));
  fs::permissions(UserFolder(base), fs::perms::owner_all, fs::perm_options::replace);
  ExpectSweepsAndMakesIn(base, UserFolder(base));
  EXPECT_EQ(fs::status(UserFolder(base)).permissions() & fs::perms::all, fs::perms::owner_all);
  fs::remove_all(base);
}

// The user's folder, made by the first run, is removed by the last one
// that leaves it empty; the next start makes it again.
TEST(PrivateTempFolderTest, TheUsersFolderGoesWithTheLastRunFolder) {
  const std::string base = fs::canonical(MakeTempFolder()).string();
  EnvOverrides env;
  env.Set("TMPDIR", base);
  platform::ReleasePrivateTempFolder();
  for (int run = 0; run < 2; ++run) {
    std::string made;
    ASSERT_EQ(platform::PrivateTempFolder(&made), 0);
    EXPECT_EQ(fs::path(made).parent_path().string(), UserFolder(base));
    platform::ReleasePrivateTempFolder();
    EXPECT_TRUE(fs::is_empty(base)) << "run " << run;
  }
  fs::remove_all(base);
}

// A "zr-<uid>" that is not this user's alone (a link, a folder others may
// enter, a file) is never used: the run folders go in the base, as before
// the user's folder existed, and what stands there is left as it is.
TEST(PrivateTempFolderTest, AUsersFolderThatIsNotPrivateIsPassedBy) {
  struct Case {
    const char *what;
    void (*make)(const std::string &name, const std::string &base);
  };
  const Case cases[] = {
      {"a link to a folder",
       [](const std::string &name, const std::string &base) {
         fs::create_directories(base + "/target");
         fs::create_directory_symlink(base + "/target", name);
       }},
      {"a folder others may enter",
       [](const std::string &name, const std::string &) {
         fs::create_directories(name);
         fs::permissions(name, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                         fs::perm_options::replace);
       }},
      {"a file", [](const std::string &name, const std::string &) { Touch(name); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string base = fs::canonical(MakeTempFolder()).string();
    EnvOverrides env;
    env.Set("TMPDIR", base);
    c.make(UserFolder(base), base);
    const auto before = fs::symlink_status(UserFolder(base));
    ExpectSweepsAndMakesIn(base, base);
    const auto after = fs::symlink_status(UserFolder(base));
    EXPECT_EQ(after.type(), before.type());
    EXPECT_EQ(after.permissions(), before.permissions());
    if (fs::is_symlink(UserFolder(base))) {
      EXPECT_TRUE(fs::is_empty(base + "/target"));
    }
    fs::remove_all(base);
  }
}

// A forked child shares its parent's folder: its release leaves the folder
// and its lock to the parent, and its next request makes a folder of its
// own. The parent's folder still counts as a living run's.
TEST(PrivateTempFolderTest, AForkedChildsReleaseLeavesTheParentsFolder) {
  const std::string base = fs::canonical(MakeTempFolder()).string();
  EnvOverrides env;
  env.Set("TMPDIR", base);
  platform::ReleasePrivateTempFolder();
  std::string parents;
  ASSERT_EQ(platform::PrivateTempFolder(&parents), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::ReleasePrivateTempFolder();
    std::string own;
    const bool fresh = platform::PrivateTempFolder(&own) == 0 && own != parents && fs::exists(own);
    platform::ReleasePrivateTempFolder();
    _exit(fresh && fs::exists(parents) && !fs::exists(own) ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(fs::exists(parents));
  const int probe = open(parents.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0);
  close(probe);
  std::string again;
  ASSERT_EQ(platform::PrivateTempFolder(&again), 0);
  EXPECT_EQ(again, parents);
  platform::ReleasePrivateTempFolder();
  EXPECT_FALSE(fs::exists(parents));
  fs::remove_all(base);
}

}  // namespace
