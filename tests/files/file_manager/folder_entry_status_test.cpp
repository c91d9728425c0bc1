// Looking up a name ignoring case and counting a folder's entries read the
// folder's names only: no status query per entry. Every status query of
// an entry relative to an open folder passes through the counter below.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <string>

#include "tests/files/file_manager/file_fixture.h"
#include "zr/memory.h"

namespace {
std::atomic<int> gEntryStatusQueries{0};
}  // namespace

// The system library's status query of a name relative to a folder, as the
// engine's folder listings call it in this build.
extern "C" int __fstatat64_time64(int folder, const char *name, struct stat *status, int flags) {
  using Query = int (*)(int, const char *, struct stat *, int);
  static const Query next = reinterpret_cast<Query>(dlsym(RTLD_NEXT, "__fstatat64_time64"));
  if (folder != AT_FDCWD) ++gEntryStatusQueries;
  return next(folder, name, status, flags);
}

namespace {
constexpr int kEntries = 40;

class FolderEntryStatusTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    for (int i = 0; i < kEntries; ++i) Write("entry" + std::to_string(i), "");
    Write("MixedCase.txt", "x");
  }
};

TEST_F(FolderEntryStatusTest, ListingWithKindsQueriesEachEntry) {
  // The counter sees the engine's queries: a listing that reports kinds
  // asks for each entry's status.
  const int before = gEntryStatusQueries;
  UHandle names = AZNewHandle(0), types = AZNewHandle(0);
  ASSERT_EQ(FListDir(P(), names, types), 0);
  EXPECT_GE(gEntryStatusQueries - before, kEntries + 1);
  AZDisposeHandle(names);
  AZDisposeHandle(types);
}

TEST_F(FolderEntryStatusTest, NameFoundIgnoringCaseWithoutEntryStatus) {
  char name[4096];
  const int before = gEntryStatusQueries;
  ASSERT_EQ(FPathToNativeText(P("mixedcase.TXT"), name, sizeof name, 0), 0);
  EXPECT_EQ(std::string(name), Native("MixedCase.txt"));
  EXPECT_EQ(FExists(P("MIXEDCASE.txt")), 1);
  EXPECT_EQ(FExists(P("missing")), 0);
  EXPECT_EQ(gEntryStatusQueries - before, 0);
}

TEST_F(FolderEntryStatusTest, FolderSizeCountsEntriesWithoutTheirStatus) {
  FileInfo info;
  const int before = gEntryStatusQueries;
  ASSERT_EQ(FGetInfo(P(), &info), 0);
  EXPECT_EQ(info.folder, 1);
  EXPECT_EQ(info.size, uInt32(kEntries + 1));
  EXPECT_EQ(gEntryStatusQueries - before, 0);
}
}  // namespace
