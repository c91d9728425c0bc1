// The demo's whole run, from its start to its exit, against a program that
// only loads the engine library and returns, each run as a child of this
// program with its output thrown away. Goal: at most 2.0.
//
// The machine may be busy: beside the real times the program prints the
// processor time the children used (user and system, from their resource
// use), whose ratio a loaded machine disturbs less.
//
// Beside the times the program counts how often a run reads the demo's
// application file: the bytes the run read from that file (counted by
// libfile_read_counter.so, preloaded into one run) over the size of the
// file, and the bytes themselves. The launcher's own file holds the VI
// library, and it should be read once per run; the loader's mapping of it
// is not counted.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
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
long long gAppFileBytesRead = -1;
long long gAppFileSize = 0;

// The processor time of every timed run of one program, and their count.
struct ChildTimes {
  double seconds = 0;
  long runs = 0;
  double PerRun() const { return runs > 0 ? seconds / double(runs) : 0; }
};
ChildTimes gDemoTimes, gLoadTimes;

// Runs the program with no arguments, its output to /dev/null, and the
// environment given (this program's when null); true when it exited with 0.
// The child's processor time is added to *times when given.
bool RunChild(const std::string &program, char *const *environment = nullptr, ChildTimes *times = nullptr) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environment ? environment : environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  struct rusage use {};
  if (wait4(pid, &status, 0, &use) != pid) return false;
  if (times) {
    times->seconds +=
        double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    ++times->runs;
  }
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
    if (!RunChild(gFolder + "/zrdemo", nullptr, &gDemoTimes)) state.SkipWithError("the demo failed");
}

void EngineLoad(benchmark::State &state) {
  for (auto _ : state)
    if (!RunChild(gFolder + "/engine_load_only", nullptr, &gLoadTimes)) state.SkipWithError("the engine did not load");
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
  gAppFileBytesRead = bytesRead;
  gAppFileSize = st.st_size;
  return true;
}
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(
      argc, argv, {.setUp = SetUp, .printRatios = [](const RatioReporter &reporter) {
                     reporter.PrintRatio("demo run / engine load", "DemoRun/real_time", "EngineLoad/real_time", 2.0);
                     if (gDemoTimes.runs > 0 && gLoadTimes.PerRun() > 0)
                       printf("demo run / engine load, processor time: %.2f (%.0f ms / %.0f ms a run)\n",
                              gDemoTimes.PerRun() / gLoadTimes.PerRun(), gDemoTimes.PerRun() * 1e3,
                              gLoadTimes.PerRun() * 1e3);
                     printf("demo run, bytes read / application file: %.2f (goal: below 2.00; %lld of %lld bytes)\n",
                            double(gAppFileBytesRead) / double(gAppFileSize), gAppFileBytesRead, gAppFileSize);
                   }});
}
