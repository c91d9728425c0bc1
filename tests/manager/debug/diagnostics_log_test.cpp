// The debug log: which reports reach it, its limits and skip lists, its
// rotation at start, and the fatal end of a DAbort.
#include <sys/stat.h>

#include "tests/manager/debug/diagnostics_fixture.h"

#include "tests/support/debug_capture.h"
#include "tests/support/env_overrides.h"

namespace {

TEST_F(DiagnosticsTest, GateAndLimitTable) {
  struct Case {
    const char *name;
    std::string lines;
    DbgFlags flags;
    std::function<void()> body;
    std::vector<std::pair<std::string, int>> expected;  // text and times it is in the log
  };
  DbgFlags defaults;
  DbgFlags printfs;
  printfs.dPrintfLogging = true;
  DbgFlags noWarnings;
  noWarnings.dWarnLogging = false;
  const Case cases[] = {
      {"defaults", "", defaults,
       [] {
         DPrintf("trace line");
         DWarn("warned %d", 1);
       },
       {{"trace line", 0}, {": DWarn: warned 1\n", 1}}},
      {"DWarn limit", "MaxDWarnsLogged=2\n", defaults,
       [] {
         for (int i = 0; i < 3; ++i) DWarn("repeated");
       },
       {{": DWarn: repeated\n", 2}}},
      {"DWarn logging off", "", noWarnings, [] { DWarn("quiet"); }, {{"quiet", 0}}},
      {"DPrintf limit", "MaxDPrintfsLogged=1\n", printfs,
       [] {
         DPrintf("first trace");
         DPrintf("second trace");
       },
       {{"first trace\n", 1}, {"second trace", 0}}},
      {"log skip list", "DebugLogSkipList=\"MEMORY;elsewhere\"\n", printfs,
       [] {
         DWarn("memory is short");
         DWarn("disk is fine");
         DPrintf("Memory trace");
       },
       {{"memory is short", 0}, {"disk is fine", 1}, {"Memory trace", 0}}},
      {"internal warnings promoted", "promoteDWarnInternals=True\n", defaults,
       [] { DInternalWarn("internal one"); },
       {{": DWarn: internal one\n", 1}}},
      {"internal warnings as traces", "promoteDWarnInternals=false\n", printfs,
       [] { DInternalWarn("internal two"); },
       {{"\ninternal two\n", 1}, {"DWarn: internal two", 0}}},
      {"long message cut", "", defaults, [] { DWarn("%s", std::string(300, 'x').c_str()); },
       {{std::string(255, 'x') + "\n", 1}, {std::string(256, 'x'), 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(RunStarted(c.lines, c.flags, c.body), 0);
    const std::string log = CurrentLog();
    EXPECT_EQ(log.rfind("####\n#Date: ", 0), 0u) << log;
    for (const auto &[text, times] : c.expected) EXPECT_EQ(CountOf(log, text), times) << text << "\n" << log;
  }
}

TEST_F(DiagnosticsTest, SecondStartMovesTheLogAside) {
  ASSERT_EQ(RunStarted("", DbgFlags(), [] {
              DWarn("first run");
              DbgReleaseSettings();
              EXPECT_EQ(DbgInit(), kErrNone);
              DWarn("second run");
            }),
            0);
  const std::string previous = ReadFile(LogName("log.txt"));
  const std::string current = CurrentLog();
  EXPECT_NE(previous.find("first run"), std::string::npos) << previous;
  EXPECT_EQ(previous.find("second run"), std::string::npos) << previous;
  EXPECT_NE(current.find("second run"), std::string::npos) << current;
  EXPECT_EQ(current.find("first run"), std::string::npos) << current;
  EXPECT_NE(current.find("#AppKind: AppLib\n"), std::string::npos) << current;
}

// The header names the engine's version, the one the log's name carries;
// the line used to stay empty while no version text was installed.
TEST_F(DiagnosticsTest, TheLogHeaderNamesTheVersionOfTheLogName) {
  struct Restore {
    char *version;
    std::string kept;
    ~Restore() { strcpy(version, kept.c_str()); }
  } restore{TheAppGlobals()->version, TheAppGlobals()->version};
  strcpy(TheAppGlobals()->version, "9.8.7");
  ASSERT_EQ(RunStarted("", DbgFlags(), [] {}), 0);
  EXPECT_NE(LogName("cur.txt").find("/diagtest_9.8.7_"), std::string::npos) << LogName("cur.txt");
  const std::string log = CurrentLog();
  EXPECT_NE(log.find("\n#AppName: diagtest\n#Version: 9.8.7\n#AppKind: AppLib\n\n\n"), std::string::npos) << log;
  // A version text the application installs is the one the header names.
  ASSERT_EQ(RunStarted("", DbgFlags(), [] {
              DbgSetVersionText("9.8.7f2");
              DbgReleaseSettings();
              EXPECT_EQ(DbgInit(), kErrNone);
            }),
            0);
  EXPECT_NE(CurrentLog().find("\n#Version: 9.8.7f2\n"), std::string::npos) << CurrentLog();
}

// Each run is its own process: the log of the run before is kept.
TEST_F(DiagnosticsTest, TheNextRunFindsThePreviousLog) {
  ASSERT_EQ(RunStarted("", DbgFlags(), [] { DWarn("earlier process"); }), 0);
  ASSERT_EQ(RunStarted("", DbgFlags(), [] { DWarn("later process"); }), 0);
  EXPECT_NE(ReadFile(LogName("log.txt")).find("earlier process"), std::string::npos);
  EXPECT_NE(CurrentLog().find("later process"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(logs_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A state folder that does not exist yet is made, and every folder made on
// the way is the user's alone.
TEST_F(DiagnosticsTest, MissingLogFoldersAreMadePrivate) {
  const std::string state = folder_ + "/fresh/state";
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  logs_ = state + "/zr";
  ASSERT_EQ(RunStarted("", DbgFlags(), [] { DWarn("into a new folder"); }), 0);
  EXPECT_NE(CurrentLog().find("into a new folder"), std::string::npos);
  for (const std::string &made : {folder_ + "/fresh", state, logs_}) {
    struct stat st {};
    ASSERT_EQ(stat(made.c_str(), &st), 0) << made;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
  }
}

// Without a state folder (here a file stands where it would be made) the
// log goes into the run's private temporary folder, which the run holds
// locked: choosing the log there must not wait for that lock.
TEST_F(DiagnosticsTest, WithoutAStateFolderTheLogGoesIntoTheRunsTemporaryFolder) {
  const std::string blocked = folder_ + "/not-a-folder";
  WriteFile(blocked, "");
  setenv("XDG_STATE_HOME", blocked.c_str(), 1);
  const std::string temp = folder_ + "/tmp";
  ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);
  EnvOverrides env;
  env.Set("TMPDIR", temp);
  // The child's exit code: 0 when its log is in its temporary folder and
  // holds its line, 4 when not.
  const int status = RunStarted("", DbgFlags(), [] {
    DWarn("into the temporary folder");
    DbgFinish();
    std::string own;
    if (platform::PrivateTempFolder(&own) != 0) _exit(4);
    strcpy(TheAppGlobals()->shortName, "diagtest");
    const std::string name = own + "/" + dbg::LogNamePrefix() + "cur.txt";
    const std::string log = ReadFile(name);
    unlink(name.c_str());
    _exit(log.find("into the temporary folder") != std::string::npos ? 0 : 4);
  });
  EXPECT_EQ(status, 0) << "-1: the run hung or was killed; 4: no log in its temporary folder";
}

extern "C" __attribute__((noinline)) void AbortingTestSite() {
  DAbort("fatal at the test site");
  // Not reached: the report ends the process.
  _exit(3);
}

TEST_F(DiagnosticsTest, DAbortEndsTheChildWithItsSiteAndStackInTheLog) {
  DbgFlags flags;
  EXPECT_EQ(RunStarted("MaxDWarnsLogged=0\n", flags, [] { AbortingTestSite(); }), 1);
  const std::string log = CurrentLog();
  EXPECT_NE(log.find("diagnostics_log_test.cpp("), std::string::npos) << log;
  EXPECT_NE(log.find(") : DAbort: fatal at the test site\n"), std::string::npos) << log;
  EXPECT_NE(log.find("AbortingTestSite"), std::string::npos) << log;
}

TEST_F(DiagnosticsTest, TraceLinesReachTheDebuggerOutputOnlyWhenDebugging) {
  EXPECT_EQ(CaptureDebugOutput([] { EXPECT_GT(DBPrintf("debugger line %d", 5), 0); }), "debugger line 5\n");
  platform::DebugOutputSetVerbose(false);
  testing::internal::CaptureStderr();
  EXPECT_EQ(DBPrintf("hidden"), 0);
  DPrintf("hidden too");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const std::string dev = CaptureDebugOutput([] { DevAssert("dev.cpp", "", 12, 0).Printf("odd %d", 4); });
  EXPECT_EQ(dev, "DevAssert \"dev.cpp\" line 12: odd 4\n");
}

TEST_F(DiagnosticsTest, WarningAlertsShowOncePerSiteUnlessAskedForMore) {
  DbgFlags flags;
  flags.dWarnDialog = true;
  // The child's standard error is the parent's: count the alerts there.
  testing::internal::CaptureStderr();
  ASSERT_EQ(RunStarted("", flags, [] {
              for (int i = 0; i < 2; ++i) DWarn("alerting");
            }),
            0);
  EXPECT_EQ(CountOf(testing::internal::GetCapturedStderr(), "WAlert: Internal Error : \"diagnostics_log_test.cpp\""), 1);
  flags.dWarnDialogMultiples = true;
  testing::internal::CaptureStderr();
  ASSERT_EQ(RunStarted("", flags, [] {
              for (int i = 0; i < 2; ++i) DWarn("alerting");
            }),
            0);
  EXPECT_EQ(CountOf(testing::internal::GetCapturedStderr(), "WAlert: Internal Error"), 2);
  testing::internal::CaptureStderr();
  ASSERT_EQ(RunStarted("DebugDlgSkipList=diagnostics_log\n", flags, [] { DWarn("alerting"); }), 0);
  EXPECT_EQ(CountOf(testing::internal::GetCapturedStderr(), "WAlert:"), 0);
}

}  // namespace

namespace {
TEST_F(DiagnosticsTest, TheApplicationReadsTheReportSwitchesAtItsStart) {
  ASSERT_EQ(RunStarted("DWarnDialog=yes\nDWarnLogging=off\nDPrintfLogging=True\nDWarnDialogMultiples=on\n", DbgFlags(),
                       [] {
                         ZRReadDebugPrefs();
                         const DbgFlags flags = DbgGetFlags();
                         if (!flags.dWarnDialog || flags.dWarnLogging || !flags.dPrintfLogging || !flags.dWarnDialogMultiples) _exit(7);
                         DPrintf("trace after the start");
                         DWarn("warning after the start");
                       }),
            0);
  const std::string log = CurrentLog();
  EXPECT_NE(log.find("\ntrace after the start\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("warning after the start"), std::string::npos) << log;
}
}  // namespace
