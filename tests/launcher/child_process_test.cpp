// The child-process helpers the launcher tests run programs with: exit
// codes pass through, a child ended by a signal answers -1, and a child
// that hangs is killed when the wait gives up, instead of outliving the
// test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/child_process.h"

namespace {

class ChildProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_;
};

TEST_F(ChildProcessTest, ExitCodesAndOutputPassThroughAndASignalIsMinusOne) {
  struct Case {
    const char *script;
    int code;
    const char *output;
  };
  const Case cases[] = {
      {"echo out; echo err >&2; exit 0", 0, "out\nerr\n"},
      {"exit 7", 7, ""},
      {"kill -KILL $$", -1, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.script);
    std::string output;
    EXPECT_EQ(RunChild("/bin/sh", {"-c", c.script}, &output), c.code);
    EXPECT_EQ(output, c.output);
  }
}

TEST_F(ChildProcessTest, AChildThatHangsIsKilledWhenTheWaitGivesUp) {
  ChildProcess child = StartChild("/bin/sh", {"-c", "exec sleep 600"});
  ASSERT_GT(child.pid, 0);
  const pid_t pid = child.pid;
  EXPECT_EQ(WaitChild(child, true), -2);  // still running
  EXPECT_EQ(WaitChild(child, false, 1), kChildHung);
  EXPECT_EQ(child.pid, -1);
  EXPECT_TRUE(ProcessGone(pid)) << "killed and reaped";
}

}  // namespace
