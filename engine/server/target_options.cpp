// The target options of the command line, kept for the connection to an
// execution target.
#include <cstdlib>
#include <cstring>
#include <string>

#include "zr/server.h"
#include "zr/strings.h"

namespace {
TargetOptions gOptions;
std::string gPassword;  // held in memory only: never logged or shown
}  // namespace

void ReadTargetOptions(int32 argc, char **argv) {
  gOptions = TargetOptions{};
  gPassword.clear();
  for (int32 i = 0; i < argc; ++i) {
    const char *a = argv[i];
    if (strcmp(a, "--") == 0) break;
    const bool hasValue = i + 1 < argc;
    if (StrCaseCmp(a, "-target") == 0 && hasValue) {
      if (!gOptions.hasTarget) {
        strncpy(gOptions.target, argv[i + 1], sizeof gOptions.target - 1);
        gOptions.hasTarget = true;
      }
      ++i;
    } else if (StrCaseCmp(a, "-password") == 0 && hasValue) {
      gPassword = argv[++i];
    } else if (StrCaseCmp(a, "-port") == 0 && hasValue) {
      gOptions.port = int32(strtol(argv[++i], nullptr, 10));
      gOptions.hasPort = true;
    } else if (StrCaseCmp(a, "-reset") == 0) {
      gOptions.reset = true;
    } else if (StrCaseCmp(a, "-quithost") == 0) {
      gOptions.quitHost = true;
    }
  }
}

const TargetOptions *GetTargetOptions(void) { return &gOptions; }
bool TargetPasswordGiven(void) { return !gPassword.empty(); }
