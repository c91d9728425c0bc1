/*
 * Looks for a nonzero TracerPid in /proc/self/status, unless an override of 0 or 1 answers first,
 * and raises SIGTRAP on a yes.
 */
#include "platform/process/debugger.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {
std::atomic<int> gOverride{-1};
}  // namespace

// Folds to three states: -7 is stored as -1, 5 as 1.
void SetDebuggerAttachedOverride(int attached) { gOverride.store(attached < 0 ? -1 : attached != 0); }

bool DebuggerAttached() {
  if (const int attached = gOverride.load(); attached >= 0) return attached != 0;
  FILE *status = fopen("/proc/self/status", "re");
  if (!status) return false;
  char line[256];
  long tracer = 0;
  while (fgets(line, sizeof line, status))
    if (strncmp(line, "TracerPid:", 10) == 0) {
      tracer = strtol(line + 10, nullptr, 10);
      break;
    }
  fclose(status);
  return tracer != 0;
}

void BreakIntoDebugger() {
  // With no tracer, SIGTRAP's default action would end the process.
  if (DebuggerAttached()) raise(SIGTRAP);
}
}  // namespace platform
