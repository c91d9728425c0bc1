// A path's system file name. The volume is replaced by its folder from the
// volume table, every further component must pass the file-name check, and
// the text is converted to UTF-8. When the name does not exist as written,
// each component that is missing in exact case is looked up once more in
// its folder ignoring case, so names written on a system that ignores case
// still find their files. What the look at the name as written found is
// handed back, so that a caller asking for the file's status need not look
// again.
//
// A name ending in ".lnk" has its shortcut files replaced by their targets
// when asked. Resolving reads the shortcut files through the file manager,
// which asks for their system names again: those inner requests do not
// resolve, so a shortcut is never followed from inside its own reading.
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/file_manager/folder_listing_kept.h"
#include "files/file_manager/native_name_buffer.h"
#include "files/paths/path_internal.h"
#include "files/volumes/volume_table.h"
#include "platform/files/file_names.h"
#include "platform/files/file_system.h"
#include "zr/files.h"
#include "zr/shortcuts.h"
#include "zr/strings.h"

using namespace zr_path;

namespace {
thread_local bool tResolving = false;

// The target's path when the engine text names shortcut files, else NULL.
Path ResolvedTarget(const std::string &engineText) {
  if (tResolving || !EndsWithShortcutSuffix(engineText.data(), engineText.size()) || engineText.size() >= size_t(kShortcutPathMax)) return nullptr;
  char text[kShortcutPathMax];
  std::memcpy(text, engineText.c_str(), engineText.size() + 1);
  tResolving = true;
  const bool replaced = ResolveShortcutsInPath(text);
  tResolving = false;
  Path target = nullptr;
  if (!replaced || FTextToPath(reinterpret_cast<const uInt8 *>(text), int32(std::strlen(text)), &target) != kErrNone)
    FDestroyPath(&target);
  return target;
}

// The system name of the first count names of a path ("" for none).
std::string JoinedNames(const std::vector<std::string> &names, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += "/" + names[i];
  return text;
}

bool Exists(const std::string &name) {
  platform::FileStatus status;
  return platform::FileStatusOf(name.c_str(), false, &status) == 0;
}

// The entry of the folder whose name matches ignoring case, or "".
std::string MatchIgnoringCase(const std::string &folder, const std::string &engineName) {
  const std::shared_ptr<const FolderListing> listing = ListFolderKept(folder);
  if (!listing) return "";
  uInt8 wanted[256];
  BytesToPStr(engineName.data(), engineName.size(), wanted);
  // An entry without an engine name matches nothing.
  for (const FolderListingEntry &entry : *listing)
    if (entry.engineName[0] && PStrCaseEqual(wanted, entry.engineName)) return entry.systemName;
  return "";
}
}  // namespace

MgErr FPathToNativeText(Path path, char *name, int32 size, Bool32 resolveShortcuts) {
  platform::FileStatus seen;
  bool found = false;
  return FPathToNativeTextSeen(path, name, size, resolveShortcuts, &seen, &found);
}

MgErr FPathToNativeTextSeen(Path path, char *name, int32 size, Bool32 resolveShortcuts, platform::FileStatus *seen,
                            bool *found) {
  *found = false;
  if (!name || size <= 0) return kErrArg;
  name[0] = '\0';
  return Guarded([&]() -> MgErr {
    PathParts parts;
    if (!FIsAbsPath(path) || !ReadParts(path, &parts) || parts.names.empty()) return kErrArg;
    const std::string &volume = parts.names[0];
    if (parts.kind == kPathAbsolute &&
        (volume.size() != 1 || !((volume[0] >= 'A' && volume[0] <= 'Z') || (volume[0] >= 'a' && volume[0] <= 'z'))))
      return kErrArg;
    std::vector<std::string> folder;
    if (!VolumeFolder(volume, &folder)) return kErrNotFound;
    std::vector<std::string> system;
    for (const std::string &f : folder) {
      system.emplace_back();
      if (!platform::FileNameToSystem(f, &system.back())) return kErrArg;
    }
    const size_t folderCount = system.size();
    for (size_t i = 1; i < parts.names.size(); ++i) {
      uInt8 component[256];
      BytesToPStr(parts.names[i].data(), parts.names[i].size(), component);
      if (FileNameChk(component, nullptr, 0, nullptr) != 0) return kErrArg;
      system.emplace_back();
      if (!platform::FileNameToSystem(parts.names[i], &system.back())) return kErrArg;
    }
    if (resolveShortcuts) {
      std::string engineText;
      for (const std::string &f : folder) engineText += "/" + f;
      for (size_t i = 1; i < parts.names.size(); ++i) engineText += "/" + parts.names[i];
      if (Path target = ResolvedTarget(engineText)) {
        const MgErr err = FPathToNativeTextSeen(target, name, size, 0, seen, found);
        FDestroyPath(&target);
        return err;
      }
    }
    std::string text = JoinedNames(system, system.size());
    if (text.empty()) text.push_back('/');
    *found = platform::FileStatusOf(text.c_str(), false, seen) == 0;
    if (!*found && system.size() > folderCount) {
      // Retry the components below the volume's folder ignoring case. A
      // folder above an existing one exists as written, so the search
      // starts below the deepest folder that exists, found from the name
      // up; the component below it is known to be missing.
      size_t start = system.size() - 1;
      while (start > folderCount && !Exists(JoinedNames(system, start))) --start;
      std::string built = JoinedNames(system, start);
      for (size_t i = start; i < system.size(); ++i) {
        std::string next = built + "/" + system[i];
        if (i == start || !Exists(next)) {
          const std::string match = MatchIgnoringCase(built, parts.names[i - folderCount + 1]);
          if (match.empty()) break;
          system[i] = match;
          next = built + "/" + match;
        }
        built = next;
      }
      text = JoinedNames(system, system.size());
    }
    // The file-name limit of this system.
    if (text.size() >= size_t(PATH_MAX) || text.size() >= size_t(size)) {
      *found = false;
      return kErrArg;
    }
    std::memcpy(name, text.c_str(), text.size() + 1);
    return kErrNone;
  });
}
