// The demo application "zrdemo" that the build writes, run as a user runs
// it with its standard output on a pipe (a file that cannot seek): it
// prints n and the n-th Fibonacci number for n = 1 to 20 and exits with 0.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scratch_home.h"

extern char **environ;

namespace {
const std::string kDemo = std::string(ZR_BIN_DIR) + "/zrdemo";
const std::string kDemoAppLauncher = std::string(ZR_BIN_DIR) + "/zrlaunch";
// Only a demo that never closes its output runs into this bound.
constexpr int kMostSilentSeconds = 300;

// A run of the program with its standard output on a pipe and its
// standard error in a file of the folder.
struct PipedRun {
  int status = -1;  // the exit code; -1 when it did not exit by itself
  bool outputEnded = false;
  std::string output, errors;
};

PipedRun RunOnPipe(const std::string &program, const std::vector<std::string> &args, const std::string &folder) {
  PipedRun run;
  const std::string errorFile = folder + "/errors.txt";
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return run;
  std::vector<char *> argv{const_cast<char *>(program.c_str())};
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const bool started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (!started) {
    close(ends[0]);
    return run;
  }
  for (int silent = 0; silent < kMostSilentSeconds;) {
    pollfd ready{ends[0], POLLIN, 0};
    const int n = poll(&ready, 1, 1000);
    if (n == 0) {
      ++silent;
      continue;
    }
    char buffer[4096];
    const ssize_t got = n < 0 ? -1 : read(ends[0], buffer, sizeof buffer);
    if (got <= 0) {
      run.outputEnded = got == 0;
      break;
    }
    run.output.append(buffer, size_t(got));
  }
  close(ends[0]);
  if (!run.outputEnded) kill(pid, SIGKILL);
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.errors = ReadFile(errorFile);
  return run;
}

TEST(DemoAppTest, IsTheLauncherWithTheLibraryAndTheTrailerOfADeliveredApplication) {
  const std::string launcher = ReadFile(kDemoAppLauncher), demo = ReadFile(kDemo);
  ASSERT_FALSE(launcher.empty());
  ASSERT_GT(demo.size(), launcher.size() + 16);
  EXPECT_EQ(demo.compare(0, launcher.size(), launcher), 0) << "the launcher's bytes come first";
  EXPECT_EQ(demo.compare(launcher.size(), 4, "RSRC"), 0) << "then the library, a resource file";
  EXPECT_EQ(demo.compare(launcher.size() + 8, 8, "ZRARZORL"), 0) << "of type 'ZRAR' and creator 'ZORL'";
  const size_t n = launcher.size();
  const std::string trailer{'A',  'P',  'P',  'B',  0, 0, 0, 4, 0, 0, 0, 5, char(n >> 24), char(n >> 16),
                            char(n >> 8), char(n)};
  EXPECT_EQ(demo.substr(demo.size() - 16), trailer) << "\"APPB\", version 4, flags 5, the library's offset";
}

TEST(DemoAppTest, PrintsTwentyFibonacciLinesToAPipeAndExitsWithZero) {
  const std::string folder = MakeTempFolder();
  ASSERT_FALSE(folder.empty());
  std::optional<ScratchHome> home(std::in_place, folder);
  const std::string prefs = folder + "/prefs.ini";
  WriteFile(prefs, "[zrdemo]\nallowMultipleInstances=True\n");
  const PipedRun run = RunOnPipe(kDemo, {"-pref", prefs}, folder);
  EXPECT_TRUE(run.outputEnded) << "the demo kept its output open";
  EXPECT_EQ(run.output,
            "1 1\n2 1\n3 2\n4 3\n5 5\n6 8\n7 13\n8 21\n9 34\n10 55\n11 89\n12 144\n13 233\n14 377\n15 610\n"
            "16 987\n17 1597\n18 2584\n19 4181\n20 6765\n")
      << run.errors;
  EXPECT_EQ(run.status, 0) << run.errors;
  home.reset();
  std::filesystem::remove_all(folder);
}
}  // namespace
