// Copying, moving and deleting files and folder trees (slots 390, 391 and
// 398) and making folders (slot 400). A folder is copied entry by entry;
// a folder move copies the whole tree first and deletes the source only
// when every entry was copied, so a failed move leaves the source as it
// was.
#include <algorithm>
#include <cstring>
#include <string>

#include "exec/files/file_prims_internal.h"
#include "zr/file_prims.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace {
void ToPStr(const std::string &name, uInt8 *p) {
  p[0] = uInt8(name.size());
  std::memcpy(p + 1, name.data(), name.size());
}

// folder + name as a new path, or null.
Path Child(Path folder, const std::string &name) {
  Path child = OwnedPath::Copy(folder);
  uInt8 p[256];
  ToPStr(name, p);
  if (child && FAppendName(child, p) != kErrNone) FDestroyPath(&child);
  return child;
}

MgErr CopyTree(Path source, Path target, int32 permissions) {
  FolderListing listing;
  if (MgErr err = ListFolderEntries(source, &listing)) return err;
  if (MgErr err = FNewDir(target, permissions)) return err;
  for (size_t i = 0; i < listing.names.size(); ++i) {
    OwnedPath from(Child(source, listing.names[i])), to(Child(target, listing.names[i]));
    if (!from.get() || !to.get()) return kErrMemFull;
    MgErr err = kErrNone;
    if (listing.flags[i] & kListIsFile) {
      err = FCopy(from.get(), to.get());
    } else {
      FileInfo info{};
      err = FGetInfo(from.get(), &info);
      if (err == kErrNone) err = CopyTree(from.get(), to.get(), info.permissions);
    }
    if (err != kErrNone) return err;
  }
  return kErrNone;
}

// Every entry depth first, then the folder.
MgErr DeleteTree(Path folder) {
  FolderListing listing;
  if (MgErr err = ListFolderEntries(folder, &listing)) return err;
  for (size_t i = 0; i < listing.names.size(); ++i) {
    OwnedPath entry(Child(folder, listing.names[i]));
    if (!entry.get()) return kErrMemFull;
    const MgErr err = (listing.flags[i] & kListIsFile) ? FRemove(entry.get()) : DeleteTree(entry.get());
    if (err != kErrNone) return err;
  }
  return FRemove(folder);
}

// True when inner lies in outer or below it.
bool IsInside(Path inner, Path outer) {
  const int32 outerDepth = FDepth(outer);
  if (FDepth(inner) < outerDepth) return false;
  const int32 first = FPathCmp(inner, outer);
  return first == 0 || first == outerDepth + 1;
}

bool LastNamesDifferInCase(Path a, Path b) {
  uInt8 na[256] = {0}, nb[256] = {0};
  if (FNamePtr(a, na) != kErrNone || FNamePtr(b, nb) != kErrNone) return false;
  return na[0] != nb[0] || std::memcmp(na + 1, nb + 1, na[0]) != 0;
}

// The target the source goes to: the target itself when missing, or the
// source's name inside a target folder; 10 when that exists.
MgErr ResolveTarget(Path source, Path target, OwnedPath *resolved) {
  const int32 exists = FExists(target);
  if (exists == 1) return kErrExists;
  if (exists == 2) {
    uInt8 name[256] = {0};
    if (MgErr err = FNamePtr(source, name)) return err;
    Path inside = OwnedPath::Copy(target);
    if (!inside) return kErrMemFull;
    if (MgErr err = FAppendName(inside, name)) {
      FDestroyPath(&inside);
      return err;
    }
    resolved->reset(inside);
    return FExists(inside) ? kErrExists : kErrNone;
  }
  OwnedPath parent(FEmptyPath(nullptr));
  if (!parent.get()) return kErrMemFull;
  if (MgErr err = FDirName(target, parent.get())) return err;
  const int32 parentExists = FExists(parent.get());
  if (parentExists == 1) return kErrArg;
  if (parentExists == 0) {
    FileInfo info{};
    const MgErr err = FGetInfo(parent.get(), &info);
    return err ? err : kErrNotFound;
  }
  return kErrNone;
}

// Renames to a name that differs only in case. Names are looked up again
// ignoring case, so the target seems to exist until the source is gone:
// the rename goes through a free name beside it.
MgErr RenameCase(Path source, Path target) {
  uInt8 name[256] = {0};
  if (MgErr err = FNamePtr(source, name)) return err;
  for (int32 n = 0; n < 100; ++n) {
    const std::string aside = std::string(reinterpret_cast<const char *>(name + 1), name[0]).substr(0, 240) +
                              ".rename" + std::to_string(n);
    OwnedPath parent(FEmptyPath(nullptr));
    if (!parent.get()) return kErrMemFull;
    if (MgErr err = FDirName(source, parent.get())) return err;
    OwnedPath between(Child(parent.get(), aside));
    if (!between.get()) return kErrMemFull;
    if (FExists(between.get())) continue;
    if (MgErr err = FMove(source, between.get())) return err;
    const MgErr err = FMove(between.get(), target);
    if (err != kErrNone) (void)FMove(between.get(), source);  // back to where it was
    return err;
  }
  return kErrExists;
}

MgErr CopyOrMove(Path source, Path target, bool move, OwnedPath *done) {
  if (!FIsAPath(source) || !FIsAPath(target) || FIsEmptyPath(source)) return kErrArg;
  FileInfo info{};
  if (MgErr err = FGetInfo(source, &info)) return err;
  if (FPathCmp(source, target) == 0) {
    // The same path apart from case: a move renames, anything else is 10.
    if (!move || !LastNamesDifferInCase(source, target)) return kErrExists;
    done->reset(OwnedPath::Copy(target));
    return done->get() ? RenameCase(source, target) : kErrMemFull;
  }
  if (MgErr err = ResolveTarget(source, target, done)) return err;
  if (!done->get()) {
    done->reset(OwnedPath::Copy(target));
    if (!done->get()) return kErrMemFull;
  }
  Path to = done->get();
  if (!info.folder) return move ? FMove(source, to) : FCopy(source, to);
  // A tree copied into itself would take in its own copy.
  if (IsInside(to, source)) return kErrArg;
  if (MgErr err = CopyTree(source, to, info.permissions)) return err;
  return move ? DeleteTree(source) : kErrNone;
}

MgErr CopyOrMoveSlot(Path source, Path target, Path *newPath, bool move) {
  OwnedPath done;
  const MgErr err = CopyOrMove(source, target, move, &done);
  if (newPath) {
    const MgErr set = SetPathOutput(newPath, err == kErrNone ? done.get() : nullptr);
    if (err == kErrNone) return set;
  }
  return err;
}
}  // namespace

Path OwnedPath::Copy(Path source) {
  Path copy = FEmptyPath(nullptr);
  if (copy && FPathCpy(copy, source) != kErrNone) FDestroyPath(&copy);
  return copy;
}

MgErr SetPathOutput(Path *out, Path path) {
  if (!out) return kErrNone;
  if (!*out && !(*out = FNotAPath(nullptr))) return kErrMemFull;
  const MgErr err = path ? FPathCpy(*out, path) : kErrNone;
  if (!path || err != kErrNone) (void)FNotAPath(*out);
  return err;
}

MgErr ListFolderEntries(Path folder, FolderListing *listing) {
  UHandle names = AZNewHClr(4), types = AZNewHClr(0);
  MgErr err = names && types ? FListDir(folder, names, types) : kErrMemFull;
  if (err == kErrNone) err = ParseListing(names, types, listing);
  if (names) AZDisposeHandle(names);
  if (types) AZDisposeHandle(types);
  return err;
}

MgErr ParseListing(UHandle names, UHandle types, FolderListing *listing) {
  const int32 namesSize = AZGetHandleSize(names), typesSize = AZGetHandleSize(types);
  if (namesSize < 4) return kErrBadData;
  int32 count = 0;
  std::memcpy(&count, *names, 4);
  for (int32 i = 0, offset = 4; i < count; ++i) {
    if (offset >= namesSize || offset + 1 + (*names)[offset] > namesSize || 8 * (int64(i) + 1) > typesSize)
      return kErrBadData;
    listing->names.emplace_back(reinterpret_cast<const char *>(*names + offset + 1), (*names)[offset]);
    offset += 1 + (*names)[offset];
    uInt32 flags = 0;
    std::memcpy(&flags, *types + 8 * i, 4);
    listing->flags.push_back(flags);
  }
  return kErrNone;
}

MgErr RTFileCopy(Path source, Path target, Path *newPath) { return CopyOrMoveSlot(source, target, newPath, false); }

MgErr RTFileMove(Path source, Path target, Path *newPath) { return CopyOrMoveSlot(source, target, newPath, true); }

MgErr RTFileDelete(Path path) {
  if (!FIsAPath(path)) return kErrArg;
  if (FExists(path) != 2) return FRemove(path);
  FolderListing listing;
  const MgErr err = ListFolderEntries(path, &listing);
  if (err == kErrDenied) return FRemove(path);  // an unreadable folder is still removed
  if (err != kErrNone) return err;
  return listing.names.empty() ? FRemove(path) : kErrIO;
}

MgErr RTNewFolder(Path path, LStrHandle group, const int16 *permissions) {
  if (!FIsAPath(path) || (group && (*group)->cnt < 0)) return kErrArg;
  if (MgErr err = FNewDir(path, permissions ? *permissions : FGetDefPerm(0777))) return err;
  if (!group && !permissions) return kErrNone;
  // The file manager makes folders with its default rights: given ones are
  // applied afterwards.
  uInt8 name[256] = {0};
  if (group) {
    name[0] = uInt8(std::min<int32>((*group)->cnt, 255));
    std::memcpy(name + 1, LStrBuf(*group), name[0]);
  }
  return FSetAccessRights(path, nullptr, group ? name : nullptr, permissions);
}
