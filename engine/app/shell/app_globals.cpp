// The application globals: the names under which the application runs, its
// version and its main event procedure; filling them installs the
// application's filter over the event queue.
#include <cstdio>
#include <cstring>

#include "zr/app.h"
#include "zr/app_file.h"
#include "zr/debug.h"
#include "zr/manager.h"

namespace {
// The single instance that TheAppGlobals hands out; MGInitAppGlobals fills whichever record it is
// given.
AppGlobals gAppGlobals;

constexpr const char *kEngineVersion = "7.1.5";
constexpr const char *kProductName = "Keplo Brakon ZEK";
constexpr const char *kRunTimeName = "Brakon";
constexpr uInt32 kKeepAllArgumentsFlag = 1u << 2;

void CopyName(char (&to)[256], const char *from) {
  // strncpy leaves no terminator when the name has 255 bytes or more, so the last byte is set by
  // hand and longer names are cut.
  strncpy(to, from, sizeof to - 1);
  to[sizeof to - 1] = '\0';
}
}  // namespace

AppGlobals *TheAppGlobals(void) { return &gAppGlobals; }

void MGInitAppGlobals(AppGlobals *globals, const char *appName) {
  if (!appName || !*appName) DAbort("Empty appFileName sent to MGInitAppGlobals.");
  AppFileTrailer trailer{};
  // The flag counts only when the trailer could be read; otherwise the setting is turned off.
  MgSetKeepAllArguments(ReadAppFileTrailer(&trailer) == kErrNone && (trailer.flags & kKeepAllArgumentsFlag) != 0);
  globals->resChain = EngineResChainVariable();
  globals->eventProc = ZRMainEventProc;
  WSetEventFilter(ZRMainEventFilter);
  // Only a built application started by the launcher runs under its own name; in every other case
  // the fixed run-time names are used.
  if (MgStartedByLauncher() && IsBuiltApp()) {
    CopyName(globals->longName, appName);
    CopyName(globals->runTimeName, appName);
    CopyName(globals->shortName, appName);
  } else {
    snprintf(globals->longName, sizeof globals->longName, "%s Runtime", kProductName);
    snprintf(globals->runTimeName, sizeof globals->runTimeName, "%sRT", kRunTimeName);
    snprintf(globals->shortName, sizeof globals->shortName, "%sRT", kRunTimeName);
  }
  // The same version with a prefix, here "ZR7.1.5".
  snprintf(globals->versionTag, sizeof globals->versionTag, "ZR%s", kEngineVersion);
  snprintf(globals->version, sizeof globals->version, "%s", kEngineVersion);
}
