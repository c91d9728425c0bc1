/*
 * Looks for a nonzero tracer process id in /proc/self/status and raises SIGTRAP only when there is
 * one.
 */
#include "platform/debugger.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
bool DebuggerAttached() {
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
  // Untraced, SIGTRAP's default action would end the process.
  if (DebuggerAttached()) raise(SIGTRAP);
}
}  // namespace platform
