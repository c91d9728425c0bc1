// Fuzzes the reader of shell-link files: the input is a shortcut file. Its
// target is read from the bytes in memory, then the same bytes are put in a
// file "link.lnk" and resolved as the engine resolves a path naming a
// shortcut, alone and as a folder level inside a longer path. Every input
// must be refused or read without a crash, a sanitizer report or a leak;
// the target text lies inside the input, and a resolved path fits its
// buffer and is the text of the path the target names.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "fuzz/support/scratch_folder.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/shortcuts.h"

namespace {

// Drive C stands for the scratch folder, so that the targets the inputs
// name are looked for there and not in the system's own folders (a name
// missing in exact case lists its whole folder, /tmp or /usr/share, say).
bool Started() {
  static const bool started = MemInit() == kErrNone && !ScratchFolder().empty() &&
                              FSetVolumeFolder(reinterpret_cast<ConstPStr>("\001C"), ScratchFolder().c_str()) ==
                                  kErrNone;
  return started;
}

bool WriteLink(const std::string &name, const uint8_t *bytes, size_t size) {
  FILE *file = std::fopen(name.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

// What resolving the shortcut must give: the text of the absolute path the
// target names, when it fits the caller's buffer; empty otherwise.
std::string ExpectedResolution(const std::string &target) {
  if (target.empty()) return {};
  Path path = nullptr;
  std::string text;
  if (FTextToPath(reinterpret_cast<const uInt8 *>(target.data()), int32(target.size()), &path) == kErrNone &&
      FIsAbsPath(path)) {
    char buffer[kShortcutPathMax + 1];
    const int32 length = FPathToCText(path, buffer, int32(sizeof buffer));
    if (length > 0 && length < kShortcutPathMax) text.assign(buffer, size_t(length));
  }
  FDestroyPath(&path);
  return text;
}

void CheckFits(const char *buffer, const char *what) {
  if (strnlen(buffer, kShortcutPathMax) >= size_t(kShortcutPathMax))
    CheckFailed("resolved path overruns its buffer", what);
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started()) CheckFailed("no folder for the shortcut could be made", "");
  if (size > 0x10000) return;
  const std::string target = ShortcutTargetText(bytes, size);
  // The target is the base path and the suffix, each a string inside the
  // file (their offsets may name the same bytes), joined by at most one
  // backslash.
  if (!target.empty() && (target.size() > 2 * size + 1 || target.find('\0') != std::string::npos))
    CheckFailed("target text is not made of strings inside the file", target);

  const std::string link = ScratchFolder() + "/link.lnk";
  if (!WriteLink(link, bytes, size)) return;
  const std::string expected = ExpectedResolution(target);

  char buffer[kShortcutPathMax];
  std::memset(buffer, 0, sizeof buffer);
  std::memcpy(buffer, link.c_str(), link.size() + 1);
  const bool resolved = Win32ResolveShortCut(buffer);
  CheckFits(buffer, "Win32ResolveShortCut");
  if (resolved != !expected.empty() || (resolved && expected != buffer))
    CheckFailed("resolved path is not the target's", std::string(buffer) + " for " + target);

  // The shortcut as a folder level: only its part of the path is replaced.
  const std::string inner = ScratchFolder() + "/link.lnk/inner.vi";
  std::memcpy(buffer, inner.c_str(), inner.size() + 1);
  (void)ResolveShortcutsInPath(buffer);
  CheckFits(buffer, "ResolveShortcutsInPath");
  unlink(link.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
