// The engine's private log files and their folder. The folder and the
// missing folders above it are made with mode 0700, one already there is
// kept as it is, and a folder that others may write to (also reached
// through a link) or a file in the folder's place is never called private.
// A log file opened to be started afresh holds only what is written now,
// one opened to be added to keeps what it held, and a second name of a
// file is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/private_file.h"
#include "tests/support/child_process.h"

namespace {
namespace fs = std::filesystem;

mode_t ModeOf(const std::string &path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(PrivateFolderTest, MakesMissingFoldersAndJudgesThoseThere) {
  const std::string base = fs::canonical(MakeTempFolder()).string();
  // A private folder with a file in it, kept as it is.
  fs::create_directories(base + "/kept");
  chmod((base + "/kept").c_str(), 0700);
  std::ofstream(base + "/kept/log.txt") << "kept";
  // Folders that others may write to, a link to one, and a file.
  for (const char *name : {"/shared-group", "/shared-all"}) fs::create_directories(base + name);
  chmod((base + "/shared-group").c_str(), 0770);
  chmod((base + "/shared-all").c_str(), 0777);
  std::ofstream(base + "/a-file") << "not a folder";
  fs::create_directory_symlink(base + "/shared-all", base + "/link-to-shared");

  const struct {
    const char *folder;
    bool isPrivate;
  } cases[] = {
      {"/new/below/zr", true}, {"/kept", true},           {"/shared-group", false},
      {"/shared-all", false},  {"/a-file", false},        {"/link-to-shared", false},
      {"/a-file/zr", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string folder = base + c.folder;
    EXPECT_EQ(platform::MakePrivateFolder(folder.c_str()), c.isPrivate);
    // Asked again, as the next start does, the answer is the same.
    EXPECT_EQ(platform::MakePrivateFolder(folder.c_str()), c.isPrivate);
    EXPECT_EQ(platform::IsPrivateFolder(folder.c_str()), c.isPrivate);
  }
  for (const char *made : {"/new", "/new/below", "/new/below/zr"}) EXPECT_EQ(ModeOf(base + made), 0700u) << made;
  EXPECT_TRUE(fs::exists(base + "/kept/log.txt"));
  EXPECT_EQ(ModeOf(base + "/shared-all"), 0777u);
}
TEST(PrivateFileTest, StartsAfreshOrAddsAndRefusesSecondNames) {
  const std::string folder = fs::canonical(MakeTempFolder()).string();
  ASSERT_TRUE(platform::MakePrivateFolder(folder.c_str()));
  using platform::PrivateFileMode;
  const struct {
    const char *name;
    const char *before;  // null: no file there
    PrivateFileMode mode;
    const char *after;
  } cases[] = {
      {"new.txt", nullptr, PrivateFileMode::kTruncate, "now"},
      {"empty.txt", "", PrivateFileMode::kTruncate, "now"},
      {"full.txt", "the run before", PrivateFileMode::kTruncate, "now"},
      {"added.txt", "the run before;", PrivateFileMode::kAppend, "the run before;now"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = folder + "/" + c.name;
    if (c.before) WriteFile(name, c.before);
    FILE *stream = platform::OpenPrivateFile(name.c_str(), c.mode);
    ASSERT_NE(stream, nullptr);
    EXPECT_GE(fputs("now", stream), 0);
    EXPECT_EQ(fclose(stream), 0);
    EXPECT_EQ(ReadFile(name), c.after);
  }
  EXPECT_EQ(ModeOf(folder + "/new.txt"), 0600u);
  // A file with a second name is neither opened nor cut.
  WriteFile(folder + "/linked.txt", "kept");
  ASSERT_EQ(link((folder + "/linked.txt").c_str(), (folder + "/other-name.txt").c_str()), 0);
  errno = 0;
  EXPECT_EQ(platform::OpenPrivateFile((folder + "/linked.txt").c_str(), PrivateFileMode::kTruncate), nullptr);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(ReadFile(folder + "/other-name.txt"), "kept");
}
}  // namespace
