#include "platform/process/quit_signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "platform/threads/os_thread.h"

namespace platform {
namespace {
constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kWatcherStack = 1 << 20;
// A handler call only posts work to another thread: it ends long before.
constexpr int32_t kWatcherJoinMs = 10000;

sigset_t gBlocked;
sigset_t gSavedMask;
bool gBlocking;

// The watcher reads the signals from a signal descriptor, and stops when
// the stop pipe is written or closed.
int gSignals = -1;
int gStop[2] = {-1, -1};
QuitSignalHandler gHandler;
OsThreadHandle gWatcher;
bool gInstalled;

sigset_t QuitSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kQuitSignals) sigaddset(&set, signal);
  return set;
}

// A second signal ends the process as the signal's default does: the
// watcher lets it through to itself.
[[noreturn]] void EndBySignal(int signal) {
  ::signal(signal, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(signal);
  _exit(128 + signal);
}

// The next signal read, 0 when the watcher must stop.
int NextSignal() {
  pollfd fds[2] = {{gSignals, POLLIN, 0}, {gStop[0], POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    if (fds[1].revents) return 0;
    signalfd_siginfo info;
    const ssize_t got = read(gSignals, &info, sizeof info);
    if (got == ssize_t(sizeof info)) return int(info.ssi_signo);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return 0;
  }
}

void *Watch(void *) {
  bool signalled = false;
  while (const int signal = NextSignal()) {
    if (signalled) EndBySignal(signal);
    signalled = true;
    gHandler(signal);
  }
  return nullptr;
}

void CloseAll() {
  for (int *fd : {&gSignals, &gStop[0], &gStop[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}
}  // namespace

void BlockQuitSignals() {
  if (gBlocking) return;
  gBlocked = QuitSignalSet();
  gBlocking = pthread_sigmask(SIG_BLOCK, &gBlocked, &gSavedMask) == 0;
}

bool InstallQuitSignals(QuitSignalHandler handler) {
  if (gInstalled || !gBlocking || !handler) return false;
  gSignals = signalfd(-1, &gBlocked, SFD_CLOEXEC | SFD_NONBLOCK);
  if (gSignals < 0 || pipe2(gStop, O_CLOEXEC) != 0) {
    CloseAll();
    return false;
  }
  gHandler = handler;
  if (OsThreadStart(Watch, nullptr, kWatcherStack, &gWatcher) != 0) {
    CloseAll();
    return false;
  }
  gInstalled = true;
  return true;
}

void EndQuitSignalWatch() {
  if (!gInstalled || gStop[1] < 0) return;
  close(gStop[1]);
  gStop[1] = -1;
}

void RemoveQuitSignals() {
  if (!gInstalled) return;
  EndQuitSignalWatch();
  if (OsThreadJoin(gWatcher, kWatcherJoinMs) != 0) (void)OsThreadDetach(gWatcher);
  CloseAll();
  gInstalled = false;
}

void UnblockQuitSignals() {
  if (gBlocking) pthread_sigmask(SIG_SETMASK, &gSavedMask, nullptr);
  gBlocking = false;
}

void IgnoreBrokenPipe() { signal(SIGPIPE, SIG_IGN); }
}  // namespace platform
