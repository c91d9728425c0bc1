/*
 * Picks the output descriptor at the first line and keeps it; the verbose switch is only stored
 * here and holds no line back.
 */
#include "platform/process/debug_output.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace platform {
namespace {
int OutputFd() {
  static const int fd = [] {
    const char *named = getenv("ZR_DEBUG_FD");
    if (named && *named) {
      char *end = nullptr;
      long value = strtol(named, &end, 10);
      // "5" gives descriptor 5; "5x" leaves end at the x and falls back to standard error.
      if (*end == '\0' && value >= 0 && value < 65536) return int(value);
    }
    return STDERR_FILENO;
  }();
  return fd;
}

std::atomic<bool> verbose{false};
}  // namespace

void DebugOutputLine(const char *text) {
  // One write per line so that lines of concurrent threads do not mix.
  size_t length = strlen(text);
  char buffer[4098];
  // A text of 5000 bytes is cut to 4096; the newline makes 4097.
  if (length > sizeof buffer - 2) length = sizeof buffer - 2;
  memcpy(buffer, text, length);
  buffer[length] = '\n';
  ssize_t ignored = write(OutputFd(), buffer, length + 1);
  (void)ignored;
}

bool DebugOutputVerbose() { return verbose.load(std::memory_order_relaxed); }

void DebugOutputSetVerbose(bool on) { verbose.store(on, std::memory_order_relaxed); }
}  // namespace platform
