// Facts about the system and the own process, each against what the system
// says when asked directly: the operating system's name and release, the
// version start-up records, and the file names of the program and of a
// loaded shared object.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zr/manager.h"
#include "zr/ui_services.h"

namespace {
std::string Text(ConstPStr p) { return std::string(reinterpret_cast<const char *>(p + 1), p[0]); }

// Name and release must not trade places, and the version start-up
// records is the release's first two numbers.
TEST(SystemFactsTest, OperatingSystemNameReleaseAndVersion) {
  struct utsname names {};
  ASSERT_EQ(uname(&names), 0);
  uInt8 name[256], release[256];
  WGetOSName(name);
  WGetOSVersion(release);
  EXPECT_EQ(Text(name), names.sysname);
  EXPECT_EQ(Text(release), names.release);

  int major = -1, minor = -1;
  ASSERT_EQ(sscanf(names.release, "%d.%d", &major, &minor), 2);
  EXPECT_TRUE(MgCheckOS());
  EXPECT_EQ(MgOSMajorVersion(), major);
  EXPECT_EQ(MgOSMinorVersion(), minor);
}

TEST(SystemFactsTest, ProgramFileNameAndItsCutToTheBuffer) {
  char expected[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", expected, sizeof expected - 1);
  ASSERT_GT(n, 1);
  expected[n] = '\0';
  char name[PATH_MAX];
  EXPECT_EQ(GetLongModuleFileName(nullptr, name, sizeof name), int32(n));
  EXPECT_STREQ(name, expected);
  // The program's name is cut to a buffer too small for it.
  char small[5];
  EXPECT_EQ(GetLongModuleFileName(nullptr, small, sizeof small), 4);
  EXPECT_EQ(std::string(small), std::string(expected, 4));
}

// A shared object is named by its real file, the C library's as well as
// the engine's own (whose name is kept once found), each time it is asked;
// one whose name does not fit gives nothing rather than a cut name.
TEST(SystemFactsTest, SharedObjectFileNameWithLinksResolved) {
  const struct {
    const char *module;
    const void *address;
  } cases[] = {
      {"the C library", reinterpret_cast<const void *>(&strlen)},
      {"the engine", reinterpret_cast<const void *>(&GetLongModuleFileName)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.module);
    Dl_info info{};
    ASSERT_NE(dladdr(c.address, &info), 0);
    char *resolved = realpath(info.dli_fname, nullptr);
    ASSERT_NE(resolved, nullptr);
    const std::string expected = resolved;
    free(resolved);
    for (int ask = 0; ask < 2; ++ask) {
      char name[PATH_MAX];
      EXPECT_EQ(GetLongModuleFileName(c.address, name, sizeof name), int32(expected.size()));
      EXPECT_EQ(name, expected);
    }
    char small[4] = "xyz";
    EXPECT_EQ(GetLongModuleFileName(c.address, small, sizeof small), 0);
    EXPECT_EQ(small[0], '\0');
  }
}
}  // namespace
