// The desktop's opener, found on PATH and started with posix_spawn so that
// no shell reads the path. The program is looked up here rather than by
// posix_spawnp: where the spawn is emulated as a fork, a program that cannot
// be run would be reported only by the child's exit, after the caller was
// told it had started. A thread of its own waits for the opener, so that it
// never lingers as a zombie.
#include "platform/process/desktop_opener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

extern char **environ;

namespace platform {
namespace {
std::atomic<DesktopOpener> gOpener{nullptr};

constexpr char kOpenerName[] = "xdg-open";

// The first executable file of that name in the folders of PATH (an empty
// entry is the working folder, as the shell takes it); empty when none.
std::string FindOpener() {
  const char *path = std::getenv("PATH");
  std::string_view folders = path ? path : "";
  while (true) {
    const size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    std::string candidate = folder.empty() ? std::string(".") : std::string(folder);
    candidate.append("/").append(kOpenerName);
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return {};
    folders.remove_prefix(colon + 1);
  }
}

bool SpawnDesktopOpener(const char *target) {
  std::string program = FindOpener();
  if (program.empty()) return false;
  char *const argv[] = {const_cast<char *>(kOpenerName), const_cast<char *>(target), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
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
