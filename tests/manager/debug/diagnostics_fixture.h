// Runs diagnostics scenarios in a child process (the settings, counts and
// log files are process-wide) with a configuration file of given lines,
// and reads the log files the child wrote into the test's state folder.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "manager/debug/debug_internal.h"
#include "platform/files/file_system.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_setup.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/debug.h"

class DiagnosticsTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    // The logs go to the user's state folder: a private one per test.
    setenv("XDG_STATE_HOME", (folder_ + "/state").c_str(), 1);
    logs_ = folder_ + "/state/zr";
    ASSERT_EQ(mkdir((folder_ + "/state").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(logs_.c_str(), 0700), 0);
  }

  // Runs body in a child after starting the diagnostics with the
  // configuration lines and flags; returns the child's exit code.
  int RunStarted(const std::string &lines, const DbgFlags &flags, const std::function<void()> &body) {
    return WaitRun(StartRun(lines, flags, body));
  }

  // The same run in a child that goes on while the caller does; its pid.
  pid_t StartRun(const std::string &lines, const DbgFlags &flags, const std::function<void()> &body) {
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      // A run that hangs ends, and fails its test.
      alarm(120);
      strcpy(TheAppGlobals()->shortName, "diagtest");
      const std::string ini = folder_ + "/diagtest.ini";
      WriteFile(ini, "[diagtest]\n" + lines);
      std::string app = "app", pref = "-pref", file = ini;
      char *argv[] = {app.data(), pref.data(), file.data()};
      CfgSetPrefsPath(3, argv);
      EXPECT_EQ(DbgInit(), kErrNone);
      DbgSetFlags(flags);
      body();
      DbgFinish();
      DbgReleaseSettings();
      _exit(0);
    }
    return pid;
  }

  // The exit code of a run StartRun started; -1 when it did not exit.
  static int WaitRun(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string LogName(const char *suffix) {
    strcpy(TheAppGlobals()->shortName, "diagtest");
    return logs_ + "/" + dbg::LogNamePrefix() + suffix;
  }
  std::string CurrentLog() { return ReadFile(LogName("cur.txt")); }

  std::string logs_;
  std::string folder_;
};

inline int CountOf(const std::string &text, const std::string &part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}
