// Fuzzes the readers of the command line: the input up to its first NUL is
// the line the launcher hands over. It is split into arguments, which go
// through the run mode, the engine and target options, the arguments kept
// for VIs and the open requests posted for documents. Every input must be
// read without a crash, a sanitizer report or a leak. The arguments,
// written back as a line (quoted where they hold blanks), split into the
// same arguments; the VIs keep those after "--"; the posted requests end
// with the end-of-arguments event.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "zr/events.h"
#include "zr/manager.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/server.h"
#include "zr/thread.h"

namespace {

bool Started() {
  static const bool started = [] {
    if (MemInit() != kErrNone) return false;
    ThInit();
    return WEventQueueInit(1) == kErrNone && WInitWindowSystem() == kErrNone;
  }();
  return started;
}

std::vector<std::string> Split(const std::string &line) {
  int32 argc = 0;
  char **argv = nullptr;
  MgGetArgv(line.c_str(), &argc, &argv);
  if (!argv || argc < 1 || std::strcmp(argv[0], MgAppName()) != 0) CheckFailed("no argument vector", line);
  std::vector<std::string> words(argv + 1, argv + argc);
  DSDisposePtr(reinterpret_cast<UPtr>(argv));
  return words;
}

// The words as a line that splits into them again: a word that is empty or
// holds a blank is quoted (a quoted word never holds a quote, and an
// unquoted one never starts with one).
std::string Joined(const std::vector<std::string> &words) {
  std::string line;
  for (const std::string &word : words) {
    const bool blank = word.empty() || word.find_first_of(" \t") != std::string::npos;
    if ((blank && word.find('"') != std::string::npos) || (!word.empty() && word[0] == '"'))
      CheckFailed("an argument no line can give", word);
    if (!line.empty()) line += ' ';
    line += blank ? '"' + word + '"' : word;
  }
  return line;
}

void CheckKeptForVIs(int32 argc, char **argv) {
  MgKeepVIArgs(argc, argv);
  int32 count = 0;
  char **kept = nullptr;
  MgGetVIArgs(&count, &kept);
  int32 first = argc;
  for (int32 i = 0; i < argc; ++i)
    if (std::strcmp(argv[i], "--") == 0) {
      first = i + 1;
      break;
    }
  const int32 expected = 1 + argc - first;
  bool same = kept && count == expected && std::strcmp(kept[0], argv[0]) == 0;
  for (int32 i = 1; same && i < count; ++i) same = std::strcmp(kept[i], argv[first + i - 1]) == 0;
  if (!same) CheckFailed("the VIs keep other arguments than those after \"--\"", std::to_string(count));
  MgDisposeVIArgs();
}

void CheckLaunchRequests(int32 argc, char **argv) {
  (void)GetLaunchArgs(argc, argv);
  WEventRec event;
  int32 taken = 0, last = kEvtNull;
  while (WGetNextEvent(&event)) {
    ++taken;
    last = event.kind;
    if (event.kind == kEvtOpenDocument) {
      Path path = static_cast<Path>(event.GetPtr(kOpenDocPathOffset));
      if (!FIsAbsPath(path)) CheckFailed("an open request names no absolute path", "");
      FDestroyPath(&path);
    }
  }
  if (last != kEvtLaunchArgsDone || taken > argc) CheckFailed("the launch requests do not end as they should", "");
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started() || size > 0x10000) return;
  const std::string line(reinterpret_cast<const char *>(bytes), strnlen(reinterpret_cast<const char *>(bytes), size));
  const std::vector<std::string> words = Split(line);
  if (Split(Joined(words)) != words) CheckFailed("arguments written as a line split differently", line);

  int32 argc = 0;
  char **argv = nullptr;
  MgGetArgv(line.c_str(), &argc, &argv);
  (void)MgGetRunMode(argc, argv);
  for (int32 i = 1; i < argc; ++i) {
    const int32 skip = SkipEngineOption(argc, argv, i);
    if (skip < 0 || skip > 2 || i + skip > argc) CheckFailed("an option skips past the arguments", argv[i]);
  }
  ReadTargetOptions(argc, argv);
  CheckKeptForVIs(argc, argv);
  CheckLaunchRequests(argc, argv);
  DSDisposePtr(reinterpret_cast<UPtr>(argv));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
