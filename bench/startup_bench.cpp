// The demo's whole run, from its start to its exit, against a program that
// only loads the engine library and returns, each run as a child of this
// program with its output thrown away. Goal: at most 2.0.
//
// Beside the times the program counts how often a run reads the demo's
// application file: the bytes the run read from that file (counted by
// libfile_read_counter.so, preloaded into one run) over the size of the
// file. The launcher's own file holds the VI library, and it should be
// read once per run; the loader's mapping of it is not counted.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ratio_main.h"

extern char **environ;

namespace {
std::string gFolder;
double gAppFileReads = -1;

// Runs the program with no arguments, its output to /dev/null, and the
// environment given (this program's when null); true when it exited with 0.
bool RunChild(const std::string &program, char *const *environment = nullptr) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environment ? environment : environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The bytes one run of the demo reads from its own file; -1 when it is not
// known.
long long AppFileBytesRead(const std::string &demo) {
  char made[] = "/tmp/zrstartup-XXXXXX";
  const int fd = mkstemp(made);
  if (fd < 0) return -1;
  close(fd);
  std::vector<std::string> settings;
  for (char **e = environ; *e; ++e)
    if (strncmp(*e, "LD_PRELOAD=", 11) != 0) settings.emplace_back(*e);
  settings.push_back("LD_PRELOAD=" + gFolder + "/libfile_read_counter.so");
  settings.push_back("ZR_COUNT_READS_OF=" + demo);
  settings.push_back(std::string("ZR_COUNT_READS_TO=") + made);
  std::vector<char *> environment;
  for (std::string &setting : settings) environment.push_back(setting.data());
  environment.push_back(nullptr);
  long long bytes = -1;
  if (RunChild(demo, environment.data())) {
    std::ifstream counted(made);
    if (!(counted >> bytes)) bytes = -1;  // the counter did not start
  }
  unlink(made);
  return bytes;
}

void DemoRun(benchmark::State &state) {
  for (auto _ : state)
    if (!RunChild(gFolder + "/zrdemo")) state.SkipWithError("the demo failed");
}

void EngineLoad(benchmark::State &state) {
  for (auto _ : state)
    if (!RunChild(gFolder + "/engine_load_only")) state.SkipWithError("the engine did not load");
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
  const long long bytesRead = AppFileBytesRead(gFolder + "/zrdemo");
  if (bytesRead < 0) return false;
  gAppFileReads = double(bytesRead) / double(st.st_size);
  return true;
}
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(
      argc, argv, {.setUp = SetUp, .printRatios = [](const RatioReporter &reporter) {
                     reporter.PrintRatio("demo run / engine load", "DemoRun/real_time", "EngineLoad/real_time", 2.0);
                     printf("demo run, bytes read / application file: %.2f (goal: below 2.00)\n", gAppFileReads);
                   }});
}
