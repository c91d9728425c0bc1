// Runs at once each keep a debug log of their own: a run takes the first
// log name that no running process writes, and the start of a run never
// moves or removes the log of a run that still runs.
#include <signal.h>
#include <unistd.h>

#include <vector>

#include "zr/memory.h"
#include "zr/path.h"
#include "zr/strings.h"

#include "tests/manager/debug/diagnostics_fixture.h"

namespace {

// Holds runs at a point until the test lets them go on: each run says it
// got there on one pipe and waits for the other pipe to close.
class Gate {
 public:
  Gate() {
    if (pipe(arrived_) != 0 || pipe(open_) != 0) ADD_FAILURE() << "no pipes";
  }
  ~Gate() {
    for (int fd : {arrived_[0], arrived_[1], open_[0], open_[1]})
      if (fd >= 0) close(fd);
  }
  // In a run: says it got here and waits until the test opens the gate.
  void Wait() {
    close(open_[1]);
    char byte = 1;
    if (write(arrived_[1], &byte, 1) != 1) _exit(5);
    while (read(open_[0], &byte, 1) > 0) {
    }
  }
  // In the test: waits until n runs got to the gate.
  bool Arrived(int n) {
    for (char byte; n > 0; --n)
      if (read(arrived_[0], &byte, 1) != 1) return false;
    return true;
  }
  void Open() {
    close(open_[1]);
    open_[1] = -1;
  }

 private:
  int arrived_[2] = {-1, -1};
  int open_[2] = {-1, -1};
};

// The parts of a log: the header once, the run's own lines, and no line of
// another run.
void ExpectLogOf(const std::string &log, const std::string &run, const std::vector<std::string> &others) {
  EXPECT_EQ(log.rfind("####\n#Date: ", 0), 0u) << log;
  EXPECT_EQ(CountOf(log, "#AppKind: AppLib\n"), 1) << log;
  EXPECT_EQ(CountOf(log, ": DWarn: " + run + " started\n"), 1) << log;
  EXPECT_EQ(CountOf(log, ": DWarn: " + run + " ending\n"), 1) << log;
  for (const std::string &other : others) EXPECT_EQ(log.find(other + " "), std::string::npos) << other << "\n" << log;
}

std::function<void()> HeldRun(Gate *gate, const char *name) {
  return [gate, name] {
    DWarn("%s started", name);
    gate->Wait();
    DWarn("%s ending", name);
  };
}

std::function<void()> QuickRun(const char *name) {
  return [name] {
    DWarn("%s started", name);
    DWarn("%s ending", name);
  };
}

TEST_F(DiagnosticsTest, RunsAtOnceWriteALogEach) {
  Gate gate;
  const char *runs[] = {"run-a", "run-b", "run-c"};
  std::vector<pid_t> pids;
  // One after the other reaches the gate, so that each one's name is known.
  for (const char *run : runs) {
    pids.push_back(StartRun("", DbgFlags(), HeldRun(&gate, run)));
    ASSERT_TRUE(gate.Arrived(1));
  }
  gate.Open();
  for (pid_t pid : pids) EXPECT_EQ(WaitRun(pid), 0);
  ExpectLogOf(ReadFile(LogName("cur.txt")), "run-a", {"run-b", "run-c"});
  ExpectLogOf(ReadFile(LogName("2_cur.txt")), "run-b", {"run-a", "run-c"});
  ExpectLogOf(ReadFile(LogName("3_cur.txt")), "run-c", {"run-a", "run-b"});
  EXPECT_NE(access(LogName("log.txt").c_str(), F_OK), 0) << "a running run's log was moved";

  // Alone again, the next run takes the first name and moves the log
  // found there aside; the other logs stay as they are.
  ASSERT_EQ(RunStarted("", DbgFlags(), QuickRun("run-d")), 0);
  ExpectLogOf(ReadFile(LogName("cur.txt")), "run-d", {"run-a"});
  ExpectLogOf(ReadFile(LogName("log.txt")), "run-a", {"run-d"});
  ExpectLogOf(ReadFile(LogName("2_cur.txt")), "run-b", {"run-d"});
}

// Runs that start and end while another one runs rotate the next log name
// among themselves and leave the running one's log in place; a run that
// was killed holds its log no longer.
TEST_F(DiagnosticsTest, ShortRunsBesideALongOneLeaveItsLogInPlace) {
  Gate gate;
  const pid_t longRun = StartRun("", DbgFlags(), HeldRun(&gate, "long"));
  ASSERT_TRUE(gate.Arrived(1));
  ASSERT_EQ(RunStarted("", DbgFlags(), QuickRun("short-1")), 0);
  ASSERT_EQ(RunStarted("", DbgFlags(), QuickRun("short-2")), 0);
  gate.Open();
  ASSERT_EQ(WaitRun(longRun), 0);
  ExpectLogOf(ReadFile(LogName("cur.txt")), "long", {"short-1", "short-2"});
  ExpectLogOf(ReadFile(LogName("2_log.txt")), "short-1", {"long", "short-2"});
  ExpectLogOf(ReadFile(LogName("2_cur.txt")), "short-2", {"long", "short-1"});

  const pid_t killed = StartRun("", DbgFlags(), [] {
    DWarn("killed started");
    DWarn("killed ending");
    kill(getpid(), SIGKILL);
  });
  EXPECT_EQ(WaitRun(killed), -1);
  ASSERT_EQ(RunStarted("", DbgFlags(), QuickRun("after")), 0);
  ExpectLogOf(ReadFile(LogName("log.txt")), "killed", {"after"});
  ExpectLogOf(ReadFile(LogName("cur.txt")), "after", {"killed"});
}

// The previous log a run names is the one of its own name.
TEST_F(DiagnosticsTest, ThePreviousLogPathIsThatOfTheRunsOwnName) {
  Gate gate;
  const pid_t holder = StartRun("", DbgFlags(), HeldRun(&gate, "holder"));
  ASSERT_TRUE(gate.Arrived(1));
  const std::string expected = LogName("2_log.txt");
  EXPECT_EQ(RunStarted("", DbgFlags(),
                       [expected] {
                         Path path = FEmptyPath(nullptr);
                         LStrHandle text = nullptr;
                         if (GetLogFilePath(path) != kErrNone || FPathToDSString(path, &text) != kErrNone) _exit(6);
                         const std::string named(reinterpret_cast<char *>(LStrBuf(*text)), size_t((*text)->cnt));
                         DSDisposeHandle(reinterpret_cast<UHandle>(text));
                         FDestroyPath(&path);
                         if (named != expected) _exit(7);
                       }),
            0);
  gate.Open();
  EXPECT_EQ(WaitRun(holder), 0);
}

}  // namespace
