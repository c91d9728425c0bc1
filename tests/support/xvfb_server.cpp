/*
 * Runs the X server as a child process, learns its display number through a pipe and ends it
 * again. Start stops an earlier server, sends the new one's output to a log file, hands it the
 * pipe's write end and blocks until a line of digits comes back. Failures in Start go through
 * Fail, which calls Stop first, so they leave pid_ at -1 and the display name empty. A pid_ above
 * 0 means Stop still has a child to end.
 */
#include "tests/support/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include "tests/support/child_process.h"

extern char **environ;

namespace {
constexpr const char *kXvfb = "/usr/bin/Xvfb";
// The server is a native program and answers within a second; the bound
// only ends a wait for a server that will never answer.
constexpr int kStartSeconds = 30;
constexpr int kStopSeconds = 10;

// waitpid gives 0 only while the child still runs under WNOHANG. The pid and an error such as "no
// such child" both count as gone, so a caller's loop cannot wait for a child that was already
// collected.
bool Reaped(pid_t pid, bool wait) {
  int status;
  for (;;) {
    const pid_t done = waitpid(pid, &status, wait ? 0 : WNOHANG);
    if (done < 0 && errno == EINTR) continue;
    return done != 0;
  }
}

// Reads the display number the server writes to the pipe, a line of
// digits; empty when the pipe closes first or the time runs out.
std::string ReadDisplayNumber(int fd, pid_t server) {
  std::string text;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
  while (std::chrono::steady_clock::now() < giveUp) {
    pollfd ready{fd, POLLIN, 0};
    // Short slices of 100 ms let the loop look at the deadline and at the server's life between
    // waits.
    const int n = poll(&ready, 1, 100);
    if (n < 0 && errno != EINTR) return std::string();
    if (n > 0) {
      char buffer[32];
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return std::string();
      // The line may come in pieces: "1" and then "02\n" give 102, so only the newline ends the
      // number.
      text.append(buffer, size_t(got));
      const size_t end = text.find('\n');
      if (end != std::string::npos) {
        text.resize(end);
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::string();
        return text;
      }
    } else if (kill(server, 0) != 0 || Reaped(server, false)) {
      return std::string();
    }
  }
  return std::string();
}
}  // namespace

bool XvfbServer::Fail(const std::string &why) {
  // The server is ended before its log is read, so what it wrote while stopping is included.
  Stop();
  error_ = why;
  if (!logFile_.empty()) error_ += "; the server wrote: " + ReadFile(logFile_);
  return false;
}

bool XvfbServer::Start(const std::vector<std::string> &extraArgs) {
  Stop();
  error_.clear();
  const std::string folder = MakeTempFolder();
  if (folder.empty()) return Fail("no temporary folder for the server's log");
  logFile_ = folder + "/xvfb.log";
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return Fail("no pipe for the display number");
  // The child's own descriptor for -displayfd; dup2 onto another number
  // clears close-on-exec there.
  const int childFd = ends[1] == 3 ? 4 : 3;
  const std::string fdText = std::to_string(childFd);
  std::vector<std::string> args{kXvfb,         "-displayfd", fdText, "-screen", "0",
                                "1024x768x24", "-nolisten",  "tcp",  "-noreset"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  // These pointers lead into the strings of args, which must not change until the spawn is done.
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Must follow the opening of standard output, whose log file it shares.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ends[1], childFd);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, kXvfb, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this end open, a server that died would never give end of file on the
  // pipe.
  close(ends[1]);
  if (spawned != 0) {
    close(ends[0]);
    return Fail(std::string("cannot start ") + kXvfb + ": " + strerror(spawned));
  }
  // Set before the wait, so that Fail can end a server that names no display.
  pid_ = pid;
  const std::string number = ReadDisplayNumber(ends[0], pid_);
  close(ends[0]);
  if (number.empty()) return Fail(std::string(kXvfb) + " named no display");
  display_ = ":" + number;
  return true;
}

void XvfbServer::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(kStopSeconds);
    bool gone = Reaped(pid_, false);
    while (!gone && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      gone = Reaped(pid_, false);
    }
    if (!gone) {
      kill(pid_, SIGKILL);
      // SIGKILL cannot be caught, so this wait may block.
      Reaped(pid_, true);
    }
  }
  pid_ = -1;
  display_.clear();
}
