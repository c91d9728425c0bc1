// A file's stamp is the same however it is read: by name, by an open
// descriptor, or with the file's other status, and it names the file as
// stat does (device and inode), so that stamps taken in different ways can
// be compared. A link seen without following it is told apart.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/file_stamp.h"
#include "platform/files/file_system.h"

namespace {
class FileStampTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *base = getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] == '/' ? base : "/tmp") + "/zrstamp-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    file_ = root_ + "/file";
    std::ofstream(file_, std::ios::binary) << "seven b";
    ASSERT_EQ(symlink(file_.c_str(), (root_ + "/link").c_str()), 0);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string root_, file_;
};

TEST_F(FileStampTest, EveryWayOfReadingGivesTheStampStatGives) {
  struct stat st {};
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  platform::FileStamp byName, byDescriptor;
  ASSERT_TRUE(platform::ReadFileStamp(file_, &byName));
  const int fd = open(file_.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(platform::ReadDescriptorStamp(fd, &byDescriptor));
  close(fd);
  platform::FileStatus followed, notFollowed, link;
  ASSERT_EQ(platform::FileStatusOf(file_.c_str(), true, &followed), 0);
  ASSERT_EQ(platform::FileStatusOf(file_.c_str(), false, &notFollowed), 0);
  ASSERT_EQ(platform::FileStatusOf((root_ + "/link").c_str(), true, &link), 0);

  EXPECT_EQ(byName.device, uint64_t(st.st_dev));
  EXPECT_EQ(byName.inode, uint64_t(st.st_ino));
  EXPECT_EQ(byName.size, 7);
  EXPECT_EQ(byName.modifiedSeconds, int64_t(st.st_mtim.tv_sec));
  EXPECT_EQ(byName.modifiedNanoseconds, int64_t(st.st_mtim.tv_nsec));
  EXPECT_EQ(byName.changedSeconds, int64_t(st.st_ctim.tv_sec));
  EXPECT_EQ(byName.changedNanoseconds, int64_t(st.st_ctim.tv_nsec));
  EXPECT_EQ(byDescriptor, byName);
  EXPECT_EQ(followed.stamp, byName);
  EXPECT_EQ(notFollowed.stamp, byName);
  EXPECT_EQ(link.stamp, byName);  // followed to the file
  EXPECT_FALSE(followed.link);
  EXPECT_FALSE(notFollowed.link);
  EXPECT_FALSE(link.link);
}

TEST_F(FileStampTest, ALinkNotFollowedIsSeenAsALink) {
  platform::FileStatus status;
  ASSERT_EQ(platform::FileStatusOf((root_ + "/link").c_str(), false, &status), 0);
  EXPECT_TRUE(status.link);
  EXPECT_FALSE(status.regular);
  EXPECT_FALSE(status.folder);
  platform::FileStamp target;
  ASSERT_TRUE(platform::ReadFileStamp(file_, &target));
  EXPECT_NE(status.stamp.inode, target.inode);  // the link's own
}
}  // namespace
