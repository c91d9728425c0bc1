// The desktop's opener, started with posix_spawnp so that no shell reads
// the path and a failed start is reported at once. A thread of its own
// waits for it, so that it never lingers as a zombie.
#include "platform/process/desktop_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <thread>

extern char **environ;

namespace platform {
namespace {
std::atomic<DesktopOpener> gOpener{nullptr};

bool SpawnDesktopOpener(const char *target) {
  char program[] = "xdg-open";
  char *const argv[] = {program, const_cast<char *>(target), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) return false;
  std::thread([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}
}  // namespace

bool OpenWithDesktop(const char *target) {
  if (!target || !target[0] || target[0] == '-') return false;
  const DesktopOpener opener = gOpener.load();
  return opener ? opener(target) : SpawnDesktopOpener(target);
}

DesktopOpener SetDesktopOpener(DesktopOpener opener) { return gOpener.exchange(opener); }

}  // namespace platform
