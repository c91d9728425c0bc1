// The launcher: finds the engine library, loads it, copies the engine's
// compatibility routine table into its own exported table, and hands the
// engine the command line; the engine's result is the exit code. When the
// engine cannot be found, loaded or bound, one error box names the failure
// and the launcher exits with its code. The engine is never unloaded.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "launcher/command_line.h"
#include "launcher/engine_search.h"
#include "launcher/launch_error.h"
#include "launcher/launch_messages.h"
#include "platform/modules/library.h"

// The launcher's copy of the first 1731 words of the engine's table,
// exported from the program so that libraries loaded later bind it.
constexpr int kLauncherTableWords = 1731;
extern "C" [[gnu::visibility("default")]] uint32_t ZRCORETable[kLauncherTableWords];
uint32_t ZRCORETable[kLauncherTableWords];

namespace {
typedef int (*EntryPoint)(void *instance, const char *commandLine);

// The standard entry of the system the launcher comes from: the command
// line without the program's own name.
int WinMain(const char *commandLine) {
  EngineLoad load;
  int result = FindEngineLibrary(kEngineFileName, &load);
  if (result == kLaunchErrModNotFound) {
    ShowLaunchError(kLaunchMsgNotFound, load, result);
    return result;
  }
  if (result != 0) {
    ShowLaunchError(kLaunchMsgLoadFailed, load, result);
    return result;
  }
  auto entry = reinterpret_cast<EntryPoint>(platform::LibSymbol(load.module, "DLLWinMain"));
  auto table = static_cast<const volatile uint32_t *>(platform::LibSymbol(load.module, "ZRCORETable"));
  if (!entry || !table) {
    ShowLaunchError(kLaunchMsgIncompatible, load, kLaunchErrProcNotFound);
    return kLaunchErrProcNotFound;
  }
  for (int i = 0; i < kLauncherTableWords; ++i) ZRCORETable[i] = table[i];
  return entry(nullptr, commandLine);
}
}  // namespace

int main(int argc, char **argv) {
  std::string bad;
  const std::optional<std::string> commandLine = JoinCommandLine(argc, argv, &bad);
  if (!commandLine) {
    fprintf(stderr, "%s: the argument %s holds a double quote and cannot be passed to the engine\n", argv[0],
            bad.c_str());
    return 1;
  }
  return WinMain(commandLine->c_str());
}
