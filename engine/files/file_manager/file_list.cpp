// Folder listings: a names list {i32 count, Pascal strings} and an optional
// types list of {u32 flags, u32 type} entries, sorted by name ignoring
// case. The computer level lists the drive letters of the volume table.
// Entries whose names cannot be written in the engine's code page, or are
// longer than 255 bytes, cannot be named by a path and are left out.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/file_manager/native_name_buffer.h"
#include "files/paths/path_internal.h"
#include "platform/files/file_names.h"
#include "platform/files/file_system.h"
#include "zr/files.h"
#include "zr/memory.h"
#include "zr/shortcuts.h"
#include "zr/strings.h"

namespace {
struct Listed {
  uInt8 name[256];
  uInt32 flags;
  uInt32 type;
};

MgErr Store(std::vector<Listed> &listed, UHandle names, UHandle types) {
  std::stable_sort(listed.begin(), listed.end(),
                   [](const Listed &a, const Listed &b) { return PStrCaseCmp(a.name, b.name) < 0; });
  int32 size = 4;
  for (const Listed &l : listed) size += 1 + l.name[0];
  if (MgErr err = AZSetHandleSize(names, size)) return err;
  const int32 count = int32(listed.size());
  std::memcpy(*names, &count, 4);
  uInt8 *p = *names + 4;
  for (const Listed &l : listed) {
    std::memcpy(p, l.name, size_t(l.name[0]) + 1);
    p += 1 + l.name[0];
  }
  if (!types) return kErrNone;
  if (MgErr err = AZSetHandleSize(types, count * 8)) return err;
  for (int32 i = 0; i < count; ++i) {
    std::memcpy(*types + i * 8, &listed[i].flags, 4);
    std::memcpy(*types + i * 8 + 4, &listed[i].type, 4);
  }
  return kErrNone;
}

// A shortcut entry is listed as its target, flagged 0x04: a file with its
// type, a folder, or a volume root with its kind. False when the entry is
// not a shortcut that resolves.
bool DescribeShortcut(const std::string &folderText, const std::string &entry, Listed *l) {
  if (!EndsWithShortcutSuffix(entry.data(), entry.size())) return false;
  if (folderText.size() + 1 + entry.size() >= size_t(kShortcutPathMax)) return false;
  char text[kShortcutPathMax];
  const std::string joined = (folderText == "/" ? "" : folderText) + "/" + entry;
  std::memcpy(text, joined.c_str(), joined.size() + 1);
  if (!Win32ResolveShortCut(text)) return false;
  Path target = nullptr;
  NativeName name;
  uInt8 targetName[256] = {0};
  // A target whose name cannot be had is listed like one that does not
  // resolve to a name.
  const bool named = FTextToPath(reinterpret_cast<const uInt8 *>(text), int32(strlen(text)), &target) == kErrNone &&
                     name.From(target, false) == kErrNone && FNamePtr(target, targetName) == kErrNone;
  const int32 depth = named ? FDepth(target) : 0;
  FDestroyPath(&target);
  platform::FileStatus status;
  if (!named || name.StatusFollowingLinks(&status) != 0) {
    l->flags = kListShortcut | kListIsFile | kListUnreadable;
  } else if (!status.folder) {
    l->flags = kListShortcut | kListIsFile;
    l->type = PStrHasRezExt(targetName);
    if (l->type) l->flags |= kListTypeValid;
  } else if (depth == 1) {
    l->flags = kListShortcut | kListTypeValid;
    l->type = kVolumeFixedDisk;
  } else {
    l->flags = kListShortcut;
  }
  return true;
}
}  // namespace

MgErr FListDir(Path folder, UHandle names, UHandle types) {
  if (!names || !FIsAbsPath(folder)) return kErrArg;
  return zr_path::Guarded([&]() -> MgErr {
    std::vector<Listed> listed;
    if (FIsEmptyPath(folder)) {
      char letters[32];
      const int32 n = FMappedDriveLetters(letters, sizeof letters);
      for (int32 i = 0; i < n; ++i) listed.push_back({{1, uInt8(letters[i])}, kListTypeValid, kVolumeFixedDisk});
      return Store(listed, names, types);
    }
    NativeName name;
    if (MgErr err = name.From(folder)) return err;
    char folderText[kShortcutPathMax];
    FPathToCText(folder, folderText, sizeof folderText);
    std::vector<platform::FolderEntry> entries;
    if (int error = platform::ListFolder(name.text, &entries)) return FErrnoToMgErr(error, 0);
    for (const platform::FolderEntry &e : entries) {
      std::string text;
      if (!platform::FileNameFromSystem(e.name, &text) || text.size() > 255) continue;
      Listed l{};
      BytesToPStr(text.data(), text.size(), l.name);
      if (e.unreadable) {
        l.flags = kListIsFile | kListUnreadable;
      } else if (!e.folder && !DescribeShortcut(folderText, text, &l)) {
        l.flags = kListIsFile;
        l.type = PStrHasRezExt(l.name);
        if (l.type) l.flags |= kListTypeValid;
      }
      listed.push_back(l);
    }
    return Store(listed, names, types);
  });
}
