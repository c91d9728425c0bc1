// Fatal reports and the failure log.
#include "tests/manager/debug/diagnostics_fixture.h"

namespace {
// The name has no version or application part, so runs that share a folder append to one file. The
// tests therefore remove it before they start and again when they are done.
std::string FailureLogName(const std::string &temp) { return temp + "/Zorrel_Failure_Log.txt"; }

// It keeps a frame of its own under an unmangled name, because the test looks for that name in the
// logged stack. Inlined, it would vanish into the calling lambda.
extern "C" __attribute__((noinline)) void FailingTestSite() {
  DBMgErr("/src/failing_site.cpp", 77, 42, "bad thing", "rev 9");
  // Not reached: the report ends the process.
  _exit(3);
}

TEST_F(DiagnosticsTest, DBMgErrWritesAFailureLogEntryAndEndsTheProcess) {
  unlink(FailureLogName(logs_).c_str());
  // The 1 comes from the report itself; 3 would mean that DBMgErr returned.
  EXPECT_EQ(RunStarted("", DbgFlags(), [] { FailingTestSite(); }), 1);
  const std::string log = ReadFile(FailureLogName(logs_));
  EXPECT_EQ(log.rfind("\n\n####\n#Date: ", 0), 0u) << log;
  // The path is cut to its last part: "/src/failing_site.cpp" is logged as "failing_site.cpp".
  EXPECT_NE(log.find("#Desc: Error #42: bad thing \"failing_site.cpp\" line 77\n\nFor assistance"), std::string::npos)
      << log;
  EXPECT_NE(log.find("#RCS: rev 9\n#OSName: Linux\n#OSVers: "), std::string::npos) << log;
  EXPECT_NE(log.find("#AppName: diagtest\n#Version: "), std::string::npos) << log;
  EXPECT_NE(log.find("#AppKind: AppLib\n0x"), std::string::npos) << log;
  EXPECT_NE(log.find("FailingTestSite"), std::string::npos) << log;

  // A second failure appends its entry.
  EXPECT_EQ(RunStarted("", DbgFlags(), [] { DBAssert("/src/other.cpp", 5, nullptr, nullptr); }), 1);
  const std::string both = ReadFile(FailureLogName(logs_));
  // The whole first log must be the start of the new one, so an overwritten or reordered entry
  // fails here.
  EXPECT_EQ(both.rfind(log, 0), 0u);
  // A null message leaves nothing between the colon and the file name, and a null revision is
  // written as "unspecified".
  EXPECT_NE(both.find("#Desc: Failure : \"other.cpp\" line 5\n"), std::string::npos) << both;
  EXPECT_NE(both.find("#RCS: unspecified\n"), std::string::npos) << both;
  unlink(FailureLogName(logs_).c_str());
}

TEST_F(DiagnosticsTest, FatalReportsAndTheDebugStopFlag) {
  // Error 0 is no failure.
  unlink(FailureLogName(logs_).c_str());
  // This runs in the test process itself, which works only because error 0 returns instead of
  // ending it.
  EXPECT_EQ(DBMgErr("x.cpp", 1, 0, "nothing", nullptr), 0);
  EXPECT_NE(access(FailureLogName(logs_).c_str(), F_OK), 0);
  // With the debug-stop flag the process goes on.
  EXPECT_EQ(RunStarted("", DbgFlags(), [] {
              // Set in the child, the flag ends with it. Exit codes 4 and 5 tell which of the two
              // calls returned the wrong value.
              DbgSetDebugStop(true);
              if (DBAssert("y.cpp", 2, "kept going", nullptr) != 0) _exit(4);
              if (DBMgErr("y.cpp", 3, 8, "still going", nullptr) != 1) _exit(5);
            }),
            0);
  EXPECT_NE(ReadFile(FailureLogName(logs_)).find("#Desc: Error #8: still going"), std::string::npos);
  unlink(FailureLogName(logs_).c_str());
}

TEST_F(DiagnosticsTest, FailureLogNeverFollowsAPlantedLink) {
  // The target exists and has text, so either appending through the link or truncating it would
  // show.
  const std::string target = folder_ + "/elsewhere.txt";
  WriteFile(target, "untouched");
  unlink(FailureLogName(logs_).c_str());
  ASSERT_EQ(symlink(target.c_str(), FailureLogName(logs_).c_str()), 0);
  EXPECT_EQ(RunStarted("", DbgFlags(), [] { DBAssert("z.cpp", 1, "planted", nullptr); }), 1);
  EXPECT_EQ(ReadFile(target), "untouched");
  unlink(FailureLogName(logs_).c_str());
}
}  // namespace
