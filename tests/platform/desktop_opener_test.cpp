// The desktop's opener, found on PATH: a stand-in script writes the
// arguments it was given, one a line, into a FIFO the test reads, so a
// path full of shell syntax is seen to arrive as one argument, untouched.
#include "platform/process/desktop_opener.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/env_overrides.h"

namespace desktop_opener_test {

class DesktopOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zr-opener-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    env_.Restore();
    for (const char *name : {"/xdg-open", "/arguments"}) (void)unlink((folder_ + name).c_str());
    (void)rmdir(folder_.c_str());
  }
  std::string folder_;
  EnvOverrides env_;
};

TEST_F(DesktopOpenerTest, ThePathArrivesAsTheOpenersOneArgument) {
  const std::string fifo = folder_ + "/arguments";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string script = folder_ + "/xdg-open";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << fifo << "'\n";
  }
  ASSERT_EQ(chmod(script.c_str(), 0700), 0);
  env_.Set("PATH", folder_);
  const char kPath[] = "/opt/zr help/a;b $(echo x) `y` 'z'.html";
  ASSERT_TRUE(platform::OpenWithDesktop(kPath));
  std::string got;
  const int fd = open(fifo.c_str(), O_RDONLY);  // waits for the script to open it
  ASSERT_GE(fd, 0);
  char buffer[256];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, size_t(n));
  close(fd);
  EXPECT_EQ(got, std::string(kPath) + "\n");
}

TEST_F(DesktopOpenerTest, AnOpenerThatCannotStartOrATextItWouldMisreadFails) {
  env_.Set("PATH", folder_);  // holds no opener
  EXPECT_FALSE(platform::OpenWithDesktop("/opt/help.html"));
  EXPECT_FALSE(platform::OpenWithDesktop(nullptr));
  // Refused before any opener is asked, the recording one included.
  const platform::DesktopOpener previous = platform::SetDesktopOpener([](const char *) { return true; });
  EXPECT_FALSE(platform::OpenWithDesktop(""));
  EXPECT_FALSE(platform::OpenWithDesktop("--help"));
  EXPECT_TRUE(platform::OpenWithDesktop("help.html"));
  platform::SetDesktopOpener(previous);
}

}  // namespace desktop_opener_test
