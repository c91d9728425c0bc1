// The usage line of the bare launcher (no application appended to its
// file): asked with --help it goes to standard output and the run ends
// with 0; a start without any argument, which would open nothing and
// quit, prints it on standard error and ends with 2.
#include <cstdio>
#include <cstring>

#include "manager/startup/startup_internal.h"
#include "zr/app_file.h"

namespace {
constexpr int32 kUsageStatus = 2;

void PrintUsage(FILE *to) {
  fprintf(to, "usage: %s [-pref <settings file>] [[-n] <VI, library or document>]...\n",
          gManager.appName[0] ? gManager.appName : "zrlaunch");
}
}  // namespace

bool MgUsageAnswered(int32 argc, char **argv, int32 *status) {
  const bool help = argc == 2 && strcmp(argv[1], "--help") == 0;
  if (argc != 1 && !help) return false;
  if (!IsBareLauncher()) return false;  // an application, whole or damaged: its own start
  PrintUsage(help ? stdout : stderr);
  fflush(help ? stdout : stderr);
  *status = help ? 0 : kUsageStatus;
  return true;
}
