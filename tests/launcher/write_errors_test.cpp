// The demo application writing where its lines cannot go: a full disk, or
// a pipe whose reader went away (as "zrdemo | head -3" leaves it). The
// failed write ends the run with the write's error: one line on standard
// error naming the VI, the error and its text, exit status 1, and nothing
// left in the temporary or runtime folder. A run that hung instead (a
// loop writing into the closed pipe, a quit that never comes) is caught
// by the child's hang bound.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "tests/launcher/scratch_run_fixture.h"

namespace {
const std::string kDemo = std::string(ZR_BIN_DIR) + "/zrdemo";

using WriteErrorsTest = ScratchRunTest;

// The output of each case: opened by the test and handed to the child as
// its standard output.
int FullDisk() { return open("/dev/full", O_WRONLY | O_CLOEXEC); }
int PipeWithoutReader() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return -1;
  close(ends[0]);
  return ends[1];
}

TEST_F(WriteErrorsTest, AFailedWriteEndsTheRunWithItsErrorOnOneLineAndStatusOne) {
  const struct {
    const char *what;
    int (*output)();
    int error;
  } cases[] = {
      {"a full disk", FullDisk, 9},
      {"a pipe whose reader went away", PipeWithoutReader, 6},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int output = c.output();
    ASSERT_GE(output, 0);
    ChildProcess child = StartChildWritingTo(kDemo, {}, output);
    close(output);
    ASSERT_GT(child.pid, 0);
    EXPECT_EQ(WaitChild(child), 1) << child.output;
    // Standard error holds the report alone, one line.
    const std::string report = "\"Demo.vi\" stopped with error " + std::to_string(c.error) + " (";
    EXPECT_EQ(child.output.compare(0, report.size(), report), 0) << child.output;
    EXPECT_NE(child.output.find(") at a node of its diagram (run of \"Demo.vi\").\n"), std::string::npos)
        << child.output;
    EXPECT_EQ(child.output.find('\n'), child.output.size() - 1) << child.output;
    EXPECT_TRUE(LeftNothing());
  }
}

}  // namespace
