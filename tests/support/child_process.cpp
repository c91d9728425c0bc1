#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

extern char **environ;

namespace {
// The folders MakeTempFolder made, removed with what they hold when the
// process that made them exits; a forked child that exits leaves them to
// its parent.
struct MadeFolders {
  std::mutex lock;
  pid_t maker = getpid();
  std::vector<std::string> names;
};

MadeFolders &Made() {
  // Never destroyed: the removal at exit runs after the destructors of
  // statics.
  static MadeFolders *made = [] {
    auto *folders = new MadeFolders;
    atexit([] {
      MadeFolders &all = Made();
      if (getpid() != all.maker) return;
      std::error_code ignored;
      for (const std::string &name : all.names) std::filesystem::remove_all(name, ignored);
    });
    return folders;
  }();
  return *made;
}

// Starts the child with its standard output (unless outputFd is given) and
// its standard error (unless errorFile is given) on the pipe that
// WaitChild reads.
ChildProcess Start(const std::string &program, const std::vector<std::string> &args, int outputFd,
                   const std::string &errorFile) {
  ChildProcess child;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return child;
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(program.c_str()));
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output and standard error share one pipe: a pipe has no file
  // position, so what the child writes through another description of it
  // (a VI that opens "/dev/stdout") is appended like the rest, never
  // written over it.
  posix_spawn_file_actions_adddup2(&actions, outputFd < 0 ? ends[1] : outputFd, STDOUT_FILENO);
  if (errorFile.empty())
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (child.pid > 0) {
    (void)fcntl(ends[0], F_SETFL, O_NONBLOCK);
    child.outputFd = ends[0];
  } else {
    close(ends[0]);
  }
  return child;
}
}  // namespace

ChildProcess StartChild(const std::string &program, const std::vector<std::string> &args,
                        const std::string &errorFile) {
  return Start(program, args, -1, errorFile);
}

ChildProcess StartChildWritingTo(const std::string &program, const std::vector<std::string> &args, int outputFd) {
  return Start(program, args, outputFd, std::string());
}

namespace {

// Reads what the child has written so far, waiting at most waitMs for the
// first bytes; false once the pipe is closed by every writer.
bool TakeOutput(ChildProcess &child, int waitMs) {
  if (child.outputFd < 0) return false;
  pollfd ready{child.outputFd, POLLIN, 0};
  if (poll(&ready, 1, waitMs) <= 0) return true;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(child.outputFd, buffer, sizeof buffer);
    if (n > 0) {
      child.output.append(buffer, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    close(child.outputFd);
    child.outputFd = -1;
    return false;
  }
}

// After the child's end: the rest of its output. Something the child
// started may still hold the pipe; a second of silence ends the reading.
void TakeRemainingOutput(ChildProcess &child) {
  while (child.outputFd >= 0) {
    const size_t before = child.output.size();
    if (!TakeOutput(child, 1000)) break;
    if (child.output.size() == before) {
      close(child.outputFd);
      child.outputFd = -1;
    }
  }
}

}  // namespace

int WaitChild(ChildProcess &child, bool noHang, int hangSeconds) {
  if (child.pid <= 0) return -1;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(hangSeconds);
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child.pid, &status, WNOHANG);
    if (done < 0 && errno == EINTR) continue;
    if (done != 0) {
      child.pid = -1;
      TakeRemainingOutput(child);
      if (done < 0 || !WIFEXITED(status)) return -1;
      return WEXITSTATUS(status);
    }
    if (noHang) {
      (void)TakeOutput(child, 0);
      return -2;
    }
    if (std::chrono::steady_clock::now() >= giveUp) break;
    // Polled: the child's end raises no event this process could wait on
    // without owning SIGCHLD for every test. Its output is read meanwhile,
    // so a full pipe never holds it up.
    if (!TakeOutput(child, 10)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(child.pid, SIGKILL);
  while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  child.pid = -1;
  TakeRemainingOutput(child);
  return kChildHung;
}

bool ProcessGone(pid_t pid) {
  errno = 0;
  return kill(pid, 0) == -1 && errno == ESRCH;
}

int RunChild(const std::string &program, const std::vector<std::string> &args, std::string *output,
             const std::string &errorFile) {
  ChildProcess child = StartChild(program, args, errorFile);
  const int code = WaitChild(child);
  if (output) *output = child.output;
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
  if (!mkdtemp(pattern.data())) return std::string();
  MadeFolders &made = Made();
  const std::lock_guard<std::mutex> hold(made.lock);
  made.names.push_back(pattern);
  return pattern;
}

void WriteFile(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}
