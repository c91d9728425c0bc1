// Replacing paths that name shell shortcuts by the shortcuts' targets.
//
// There is no shell on this platform: a shortcut is a file in the published
// shell-link format (one copied from another system, say), read here with
// checked bounds. Its target is Windows-form text, which becomes a path
// through the drive table like any other Windows-form text. Paths are at
// most kShortcutPathMax - 1 bytes long, and nothing here writes past that.
#include <climits>
#include <cstring>
#include <string>

#include "platform/files/file.h"
#include "platform/files/file_system.h"
#include "zr/files.h"
#include "zr/memory.h"
#include "zr/shortcuts.h"
#include "zr/strings.h"

namespace {

constexpr char kShortcutSuffix[] = ".lnk";
constexpr int32 kSuffixLength = 4;
// A shortcut file is small; a larger file is not read as one.
constexpr int32 kLargestShortcut = 1 << 20;

// What the path text itself names, shortcuts not followed: 0 nothing,
// 1 a file, 2 a folder.
int32 Existence(const char *text) {
  Path path = nullptr;
  if (FTextToPath(reinterpret_cast<const uInt8 *>(text), int32(strlen(text)), &path) != kErrNone) return 0;
  char name[PATH_MAX];
  const bool named = FIsAbsPath(path) && FPathToNativeText(path, name, sizeof name, false) == kErrNone;
  FDestroyPath(&path);
  platform::FileStatus status;
  if (!named || platform::FileStatusOf(name, true, &status) != 0) return 0;
  return status.folder ? 2 : 1;
}

// Reads the shortcut file itself: its system name is taken without
// resolving shortcuts, or the file manager would open the target instead.
// Anything but a regular file (a FIFO named "x.lnk", say) is not read.
bool ReadWholeFile(Path path, std::string *bytes) {
  char name[PATH_MAX];
  if (FPathToNativeText(path, name, sizeof name, false) != kErrNone) return false;
  return platform::ReadRegularFile(name, kLargestShortcut, bytes) == 0 && !bytes->empty();
}

}  // namespace

bool EndsWithShortcutSuffix(const char *text, size_t length) {
  return length >= size_t(kSuffixLength) && StrNCaseCmp(text + length - kSuffixLength, kShortcutSuffix, kSuffixLength) == 0;
}

Bool32 ResolveInApartment(ResolveRecord *record) {
  Path link = nullptr;
  if (FTextToPath(reinterpret_cast<const uInt8 *>(record->path), int32(strlen(record->path)), &link) != kErrNone)
    return false;
  std::string bytes;
  const bool read = ReadWholeFile(link, &bytes);
  FDestroyPath(&link);
  if (!read) return false;
  const std::string target = ShortcutTargetText(reinterpret_cast<const uInt8 *>(bytes.data()), bytes.size());
  if (target.empty()) return false;

  Path targetPath = nullptr;
  if (FTextToPath(reinterpret_cast<const uInt8 *>(target.data()), int32(target.size()), &targetPath) != kErrNone)
    return false;
  char text[kShortcutPathMax + 1];
  const int32 length = FIsAbsPath(targetPath) ? FPathToCText(targetPath, text, sizeof text) : 0;
  FDestroyPath(&targetPath);
  // A target that does not fit the caller's buffer is not used.
  if (length <= 0 || length >= kShortcutPathMax) return false;
  memcpy(record->path, text, size_t(length) + 1);
  return true;
}

Bool32 Win32ResolveShortCut(char *path) {
  const size_t length = strnlen(path, kShortcutPathMax);
  if (length >= size_t(kShortcutPathMax)) return false;
  if (!EndsWithShortcutSuffix(path, length)) {
    if (Existence(path) != 0) return false;
    // Try the same name with the suffix, when it still fits the buffer.
    if (length + kSuffixLength >= size_t(kShortcutPathMax)) return false;
    memcpy(path + length, kShortcutSuffix, kSuffixLength + 1);
    if (Existence(path) != 1) {
      path[length] = '\0';
      return false;
    }
  }
  ResolveRecord record{path, false};
  if (ResolveInApartment(&record)) return true;
  path[length] = '\0';  // drops a suffix this call added
  return false;
}

// Each folder level is tried in turn: a prefix that resolves is replaced
// by its target (without a trailing slash) and the search goes on after
// the replaced part. The separator is an ASCII slash, which is never the
// second byte of a double-byte character, so a plain byte search is safe.
Bool32 ResolveShortcutsInPath(char *path) {
  std::string work(path, strnlen(path, kShortcutPathMax));
  bool replaced = false;
  for (size_t slash = work.find('/', 1); slash != std::string::npos; slash = work.find('/', slash + 1)) {
    if (slash > size_t(kShortcutPathMax - 1)) break;
    char prefix[kShortcutPathMax];
    memcpy(prefix, work.data(), slash);
    prefix[slash] = '\0';
    if (!Win32ResolveShortCut(prefix)) continue;
    std::string target(prefix);
    while (target.size() > 1 && target.back() == '/') target.pop_back();
    work.replace(0, slash, target);
    slash = target.size();
    replaced = true;
  }
  if (work.size() < size_t(kShortcutPathMax)) {
    char whole[kShortcutPathMax];
    memcpy(whole, work.c_str(), work.size() + 1);
    if (Win32ResolveShortCut(whole)) {
      work = whole;
      replaced = true;
    }
  }
  if (!replaced || work.size() >= size_t(kShortcutPathMax)) return false;
  memcpy(path, work.c_str(), work.size() + 1);
  return true;
}
