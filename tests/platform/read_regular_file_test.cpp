// Reading a whole named regular file: its bytes up to the limit, EFBIG for
// a larger file, and the refusals of a FIFO, a folder and a missing name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/file.h"

namespace {
TEST(ReadRegularFileTest, ReadsUpToTheLimitAndRefusesTheRest) {
  const char *base = getenv("TMPDIR");
  std::string root = std::string(base && base[0] == '/' ? base : "/tmp") + "/zrreadreg-XXXXXX";
  ASSERT_NE(mkdtemp(root.data()), nullptr);
  std::ofstream(root + "/ten", std::ios::binary) << "0123456789";
  std::ofstream(root + "/empty", std::ios::binary);
  ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((root + "/folder").c_str(), 0700), 0);
  const struct {
    const char *name;
    size_t limit;
    int error;
    const char *bytes;
  } rows[] = {
      {"ten", 10, 0, "0123456789"}, {"ten", 100, 0, "0123456789"}, {"ten", 9, EFBIG, ""},
      {"empty", 0, 0, ""},          {"fifo", 100, EINVAL, ""},     {"folder", 100, EISDIR, ""},
      {"missing", 100, ENOENT, ""},
  };
  for (const auto &row : rows) {
    std::string bytes;
    EXPECT_EQ(platform::ReadRegularFile((root + "/" + row.name).c_str(), row.limit, &bytes), row.error)
        << row.name << " " << row.limit;
    if (row.error == 0) {
      EXPECT_EQ(bytes, row.bytes) << row.name << " " << row.limit;
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}
}  // namespace
