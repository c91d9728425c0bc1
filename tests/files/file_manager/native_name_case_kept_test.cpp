// Names found ignoring case in a folder whose listing is kept between
// look-ups: every change of the folder's entries is seen at the next
// look-up, even when the folder's modification time is put back as it was
// (its change time cannot be), and when the folder is replaced by another
// of the same name.
#include <sys/stat.h>

#include <cstdio>
#include <functional>

#include "files/file_manager/native_name_buffer.h"
#include "tests/files/file_manager/file_fixture.h"

namespace {
class NativeNameCaseKeptTest : public FileTest {
 protected:
  // The system name the engine gives the entry of the scratch folder.
  std::string SystemName(const std::string &name) {
    NativeName native;
    EXPECT_EQ(native.From(P(name), false), 0) << name;
    return native.text;
  }
  // Gives the folder a modification time an hour old: its listing is kept.
  void Settle(const std::string &folder) {
    const struct timespec old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Native(folder).c_str(), old, 0), 0);
  }
  // The folder's modification time.
  struct timespec Modified(const std::string &folder) {
    struct stat st {};
    EXPECT_EQ(stat(Native(folder).c_str(), &st), 0);
    return st.st_mtim;
  }
  void PutBack(const std::string &folder, const struct timespec &modified) {
    const struct timespec times[2] = {modified, modified};
    ASSERT_EQ(utimensat(AT_FDCWD, Native(folder).c_str(), times, 0), 0);
  }
};

TEST_F(NativeNameCaseKeptTest, ChangedFolderIsListedAgain) {
  struct Case {
    const char *what;
    std::function<void()> change;
    const char *asked;
    const char *found;  // the entry found, relative to the scratch folder
  };
  const Case cases[] = {
      {"an entry added", [this] { Write("Dir/Beta.txt", "b"); }, "dir/beta.TXT",
       "Dir/Beta.txt"},
      {"an entry renamed away",
       [this] {
         ASSERT_EQ(rename(Native("Dir/Alpha.txt").c_str(), Native("Dir/Other.txt").c_str()), 0);
       },
       "dir/ALPHA.txt", "Dir/ALPHA.txt"},
      {"an entry renamed to the name asked",
       [this] {
         ASSERT_EQ(rename(Native("Dir/Alpha.txt").c_str(), Native("Dir/Gamma.txt").c_str()), 0);
       },
       "dir/gamma.txt", "Dir/Gamma.txt"},
      {"the folder replaced",
       [this] {
         ASSERT_EQ(rename(Native("Dir").c_str(), Native("Old").c_str()), 0);
         ASSERT_EQ(FNewDir(P("Dir"), 0), 0);
         Write("Dir/Delta.txt", "d");
       },
       "dir/DELTA.txt", "Dir/Delta.txt"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    std::filesystem::remove_all(Native("Dir"), ignored);
    std::filesystem::remove_all(Native("Old"), ignored);
    ASSERT_EQ(FNewDir(P("Dir"), 0), 0);
    Write("Dir/Alpha.txt", "a");
    Settle("Dir");
    // Listed once and kept: found again from the kept listing.
    EXPECT_EQ(SystemName("dir/alpha.txt"), Native("Dir/Alpha.txt"));
    EXPECT_EQ(SystemName("dir/ALPHA.TXT"), Native("Dir/Alpha.txt"));
    const struct timespec modified = Modified("Dir");
    c.change();
    PutBack("Dir", modified);
    EXPECT_EQ(SystemName(c.asked), Native(c.found));
  }
}
}  // namespace
