// A file's status asked by path comes from the one look the name's
// conversion takes, unless the name is a symbolic link: then the link is
// followed, as it always was, and the target's status is given. Every
// status query by name passes through the counter below.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "tests/files/file_manager/file_fixture.h"

namespace {
std::atomic<int> gNameStatusQueries{0};
}  // namespace

// The system library's status query, as the engine's file status and
// stamps call it.
extern "C" int statx(int folder, const char *name, int flags, unsigned int mask, struct statx *status) {
  using Query = int (*)(int, const char *, int, unsigned int, struct statx *);
  static const Query next = reinterpret_cast<Query>(dlsym(RTLD_NEXT, "statx"));
  if (name[0]) ++gNameStatusQueries;  // not a look at an open descriptor
  return next(folder, name, flags, mask, status);
}

namespace {
constexpr char kTwelveBytes[] = "hello world!";

class FileStatusOnceTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    Write("file", kTwelveBytes);
    ASSERT_EQ(mkdir(Native("folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink(Native("file").c_str(), Native("to-file").c_str()), 0);
    ASSERT_EQ(symlink(Native("folder").c_str(), Native("to-folder").c_str()), 0);
    ASSERT_EQ(symlink(Native("gone").c_str(), Native("dangling").c_str()), 0);
  }
};

TEST_F(FileStatusOnceTest, LinksAreFollowedToTheirTargets) {
  const struct {
    const char *name;
    int32 exists;
    uInt32 size;  // FGetInfo's: the bytes of a file, the entries of a folder
  } rows[] = {
      {"file", 1, 12},  {"to-file", 1, 12},  // the link's own size is its target's name
      {"folder", 2, 0}, {"to-folder", 2, 0}, {"dangling", 0, 0}, {"missing", 0, 0},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(FExists(P(row.name)), row.exists) << row.name;
    FileInfo info;
    const MgErr err = FGetInfo(P(row.name), &info);
    if (row.exists == 0) {
      EXPECT_NE(err, kErrNone) << row.name;
      continue;
    }
    ASSERT_EQ(err, kErrNone) << row.name;
    EXPECT_EQ(info.folder, row.exists == 2 ? 1 : 0) << row.name;
    EXPECT_EQ(info.size, row.size) << row.name;
  }
}

TEST_F(FileStatusOnceTest, AnExistingNameIsLookedAtOnce) {
  const std::string names[] = {"file", "folder"};
  for (const std::string &name : names) {
    int before = gNameStatusQueries;
    EXPECT_NE(FExists(P(name)), 0) << name;
    EXPECT_EQ(gNameStatusQueries - before, 1) << name;
    FileInfo info;
    before = gNameStatusQueries;
    EXPECT_EQ(FGetInfo(P(name), &info), kErrNone) << name;
    EXPECT_EQ(gNameStatusQueries - before, 1) << name;
    uInt32 modified = 0;
    before = gNameStatusQueries;
    EXPECT_EQ(FGetModDateOfFile(P(name), nullptr, &modified, nullptr), kErrNone) << name;
    EXPECT_EQ(gNameStatusQueries - before, 1) << name;
  }
  // A link is looked at, then followed.
  const int before = gNameStatusQueries;
  EXPECT_EQ(FExists(P("to-file")), 1);
  EXPECT_EQ(gNameStatusQueries - before, 2);
}
}  // namespace
