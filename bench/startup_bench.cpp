// The demo's whole run, from its start to its exit, against a program that
// only loads the engine library and returns, each run as a child of this
// program with its output thrown away. Goal: at most 2.0.
//
// Beside the times the program counts how often a run reads the demo's
// application file: the bytes the run read from files (the system's count
// for the child) over the size of the file. The launcher's own file holds
// the VI library, and it should be read once per run; the loader's reads of
// the engine library and the small files of the start stay far below one
// more copy.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/ratio_main.h"

extern char **environ;

namespace {
std::string gFolder;
double gAppFileReads = -1;

// Runs the program with no arguments, its output to /dev/null; true when it
// exited with 0. *bytesRead (when not null) receives the bytes it read,
// taken before the child is reaped.
bool RunChild(const std::string &program, long long *bytesRead) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  siginfo_t info{};
  if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0) return false;
  if (bytesRead) {
    *bytesRead = -1;
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
      if (key == "rchar:") *bytesRead = value;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void DemoRun(benchmark::State &state) {
  for (auto _ : state)
    if (!RunChild(gFolder + "/zrdemo", nullptr)) state.SkipWithError("the demo failed");
}

void EngineLoad(benchmark::State &state) {
  for (auto _ : state)
    if (!RunChild(gFolder + "/engine_load_only", nullptr)) state.SkipWithError("the engine did not load");
}

BENCHMARK(DemoRun)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EngineLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

bool SetUp() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  self[n] = '\0';
  gFolder = self;
  gFolder.erase(gFolder.rfind('/'));
  struct stat st {};
  if (stat((gFolder + "/zrdemo").c_str(), &st) != 0) return false;
  long long bytesRead = -1;
  if (!RunChild(gFolder + "/zrdemo", &bytesRead) || bytesRead < 0) return false;
  gAppFileReads = double(bytesRead) / double(st.st_size);
  return true;
}
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp = SetUp,
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                reporter.PrintRatio("demo run / engine load", "DemoRun/real_time",
                                                    "EngineLoad/real_time", 2.0);
                                printf("demo run, bytes read / application file: %.2f (goal: below 2.00)\n",
                                       gAppFileReads);
                              }});
}
