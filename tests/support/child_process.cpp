#include "tests/support/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char **environ;

ChildProcess StartChild(const std::string &program, const std::vector<std::string> &args, const std::string &folder) {
  static int counter = 0;
  ChildProcess child;
  child.outputFile = folder + "/output-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".txt";
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(program.c_str()));
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Appending: what the child writes through another description of the
  // same file (a VI that opens its standard output) is not overwritten.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, child.outputFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  if (posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

int WaitChild(ChildProcess &child, bool noHang, int hangSeconds) {
  if (child.pid <= 0) return -1;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(hangSeconds);
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child.pid, &status, WNOHANG);
    if (done < 0 && errno == EINTR) continue;
    if (done != 0) {
      child.pid = -1;
      if (done < 0 || !WIFEXITED(status)) return -1;
      return WEXITSTATUS(status);
    }
    if (noHang) return -2;
    if (std::chrono::steady_clock::now() >= giveUp) break;
    // Polled: the child's end raises no event this process could wait on
    // without owning SIGCHLD for every test.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(child.pid, SIGKILL);
  while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  child.pid = -1;
  return kChildHung;
}

int RunChild(const std::string &program, const std::vector<std::string> &args, const std::string &folder,
             std::string *output) {
  ChildProcess child = StartChild(program, args, folder);
  const int code = WaitChild(child);
  if (output) *output = ReadFile(child.outputFile);
  return code;
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string MakeTempFolder() {
  const char *base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zrtest-XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

void WriteFile(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}
