// The path primitives (slots 387, 388, 395, 402 to 404, 406, 407, 426)
// and the exports that build paths from name arrays and split them back.
#include <cstring>

#include "exec/files/file_prims_internal.h"
#include "zr/data_copy.h"
#include "zr/file_prims.h"
#include "zr/memory.h"
#include "zr/special_folders.h"

namespace {
// Makes *out a path when it is null: 0, or 2.
MgErr EnsurePath(Path *out) {
  if (!*out) *out = FNotAPath(nullptr);
  return *out ? kErrNone : kErrMemFull;
}

// The string array's names, each as a Pascal string (longer names are 1).
MgErr NamesOf(UHandle names, std::vector<std::string> *out) {
  if (!names || !*names) return kErrNone;
  int32 count = 0;
  std::memcpy(&count, *names, 4);
  // The count is checked against the handle's size in 64 bits, so that a huge count cannot wrap: 3
  // names need 4 + 12 = 16 bytes.
  if (count < 0 || int64(4) + 4 * int64(count) > DSGetHandleSize(names)) return kErrArg;
  for (int32 i = 0; i < count; ++i) {
    LStrHandle name = nullptr;
    std::memcpy(&name, *names + 4 + 4 * i, 4);
    const int32 length = name ? (*name)->cnt : 0;
    if (length < 0 || length > 255) return kErrArg;
    out->emplace_back(reinterpret_cast<const char *>(name ? LStrBuf(*name) : nullptr), size_t(length));
  }
  return kErrNone;
}

MgErr StripLastName(Path path) {
  // The parent is made in a path of its own and then copied back, so the caller keeps the same
  // path handle.
  OwnedPath parent(FEmptyPath(nullptr));
  if (!parent.get()) return kErrMemFull;
  if (MgErr err = FDirName(path, parent.get())) return err;
  return FPathCpy(path, parent.get());
}

// Resets path, then appends or strips one level per name: absolute C, a, empty, b gives C, then C
// and a, then C again, then C and b. Names must be at most 255 bytes, as NamesOf ensures, because
// each is copied into a 256-byte Pascal string.
MgErr BuildFromNames(const std::vector<std::string> &names, Bool32 relative, Path path) {
  if (!FEmptyPath(path)) return kErrMemFull;
  if (MgErr err = FSetPathType(path, relative ? kPathRelative : kPathAbsolute)) return err;
  for (const std::string &name : names) {
    uInt8 p[256] = {0};
    p[0] = uInt8(name.size());
    std::memcpy(p + 1, name.data(), name.size());
    uInt8 last[256] = {0};
    // An empty name strips a level only when there is a non-empty last name; otherwise it is
    // appended as an empty name.
    const bool lastIsName = FDepth(path) > 0 && FNamePtr(path, last) == kErrNone && last[0] > 0;
    if (name.empty() && lastIsName) {
      if (MgErr err = StripLastName(path)) return err;  // an empty name goes up one level
    } else if (MgErr err = FAppendName(path, p)) {
      return err;
    }
  }
  if (MgErr err = FNormalizePath(path)) return err;
  // An absolute path that has any names needs a non-empty first one, the volume; a path of depth 0
  // passes.
  if (!relative && FDepth(path) > 0) {
    uInt8 volume[256] = {0};
    if (FNthName(path, 0, volume) != kErrNone || volume[0] == 0) return kErrArg;
  }
  return kErrNone;
}

MgErr SetText(LStrHandle *text, const uInt8 *bytes, int32 n) {
  UHandle h = reinterpret_cast<UHandle>(*text);
  if (MgErr err = DSSetHandleSizeOrNew(&h, n + 4)) return err;
  *text = reinterpret_cast<LStrHandle>(h);
  (**text)->cnt = n;
  if (n) std::memcpy(LStrBuf(**text), bytes, size_t(n));
  return kErrNone;
}

// The name input of slot 388 as a path of its own.
MgErr NameAsPath(const void *name, int32 nameCode, Path *out) {
  // On success the caller owns *out and must free it; RTBuildPath does so through its holder.
  switch (nameCode) {
    case TypeCode::String:
      return FStringToPath(*static_cast<const LStrHandle *>(name), out);
    case TypeCode::Path:
      *out = OwnedPath::Copy(*static_cast<const Path *>(name));
      return *out ? kErrNone : kErrArg;
    case TypeCode::SubString: {
      LStrHandle text = nullptr;
      MgErr err = LStrFromSubString(static_cast<const ZRSubStringRef *>(name), &text);
      if (err == kErrNone) err = FTextToPath(text ? LStrBuf(*text) : nullptr, text ? (*text)->cnt : 0, out);
      if (text) DSDisposeHandle(reinterpret_cast<UHandle>(text));
      return err;
    }
    default:
      return kErrArg;
  }
}

// get fills an existing path, so one is made first; if get fails, the output is turned into
// not-a-path and not left half filled.
MgErr FolderOutput(Path *path, MgErr (*get)(Path)) {
  if (!path) return kErrArg;
  if (MgErr err = EnsurePath(path)) return err;
  const MgErr err = get(*path);
  if (err != kErrNone) (void)FNotAPath(*path);
  return err;
}
}  // namespace

MgErr FArrToPath(UHandle names, Bool32 relative, Path path) {
  if (!path) return kErrArg;
  std::vector<std::string> list;
  MgErr err = NamesOf(names, &list);
  if (err == kErrNone) err = BuildFromNames(list, relative, path);
  if (err != kErrNone) (void)FNotAPath(path);
  return err;
}

// A path that is not a path is no error: it gives an empty array and relative 0.
MgErr FPathToArr(Path path, uInt8 *relative, UHandle *names) {
  if (!names) return kErrArg;
  if (relative) *relative = 0;
  std::vector<std::string> list;
  MgErr err = kErrNone;
  int32 kind = kPathNotAPath;
  if (FIsAPath(path) && (err = FGetPathType(path, &kind)) == kErrNone) {
    const int32 depth = FDepth(path);
    list.resize(size_t(depth > 0 ? depth : 0));
    // Filled from the innermost name backwards.
    for (int32 i = depth - 1; i >= 0 && err == kErrNone; --i) {
      uInt8 name[256] = {0};
      err = FNthName(path, i, name);
      list[size_t(i)].assign(reinterpret_cast<const char *>(name + 1), name[0]);
    }
  }
  if (err != kErrNone) list.clear();
  // Stored even after an error, so that an old array is emptied instead of keeping its entries;
  // the earlier error is the one returned.
  const MgErr stored = StoreNameArray(names, list);
  if (err == kErrNone) err = stored;
  if (relative) *relative = err == kErrNone && kind == kPathRelative ? 1 : 0;
  return err;
}

MgErr RTArrayToPath(UHandle names, int32 relative, Path *path) {
  if (!path) return kErrArg;
  if (MgErr err = EnsurePath(path)) return err;
  return FArrToPath(names, relative, *path);
}

MgErr RTPathToArray(Path path, uInt8 *relative, UHandle *names) { return FPathToArr(path, relative, names); }

MgErr RTBuildPath(Path base, const void *name, int32 nameCode, Path *path) {
  if (!path || !name) return kErrArg;
  if (MgErr err = EnsurePath(path)) return err;
  // A null base stands for an empty path, owned here only for the call; with a real base emptyBase
  // stays null and frees nothing.
  OwnedPath emptyBase(base ? nullptr : FEmptyPath(nullptr));
  Path from = base ? base : emptyBase.get();
  Path relative = nullptr;
  MgErr err = from ? NameAsPath(name, nameCode, &relative) : kErrMemFull;
  // Takes over relative before anything else can return, so it is freed on each way out.
  OwnedPath holder(relative);
  if (err == kErrNone) err = FAddPath(from, relative, *path);
  if (err != kErrNone) (void)FNotAPath(*path);
  return err;
}

MgErr RTPathType(Path path, int16 *type) {
  if (!type) return kErrArg;
  int32 kind = kPathNotAPath;
  // A failed type query is reported as not-a-path in *type, with success as the answer; a UNC path
  // counts as absolute.
  if (!FIsAPath(path) || FGetPathType(path, &kind) != kErrNone) kind = kPathNotAPath;
  *type = int16(kind == kPathUNC ? kPathAbsolute : kind);
  return kErrNone;
}

MgErr RTRefNumToPath(FileRefNum refnum, Path *path) {
  if (!path) return kErrNone;
  if (MgErr err = EnsurePath(path)) return err;
  (void)FRefNumToPath(refnum, *path);  // a dead refnum leaves not-a-path
  return kErrNone;
}

MgErr RTStripPath(Path *path, LStrHandle *name) {
  if (!path) return kErrArg;
  uInt8 last[256] = {0};
  if (*path && FIsAPath(*path) && FDepth(*path) > 0 && FNamePtr(*path, last) == kErrNone) {
    // The name is copied out before the strip; if that fails the path is still whole.
    if (name)
      if (MgErr err = SetText(name, last + 1, last[0])) return err;
    return StripLastName(*path);
  }
  // With no name to strip, the path becomes not-a-path and the old name string is disposed and set
  // to null.
  if (MgErr err = EnsurePath(path)) return err;
  (void)FNotAPath(*path);
  if (name && *name) {
    DSDisposeHandle(reinterpret_cast<UHandle>(*name));
    *name = nullptr;
  }
  return kErrNone;
}

MgErr RTCopyPath(Path path, Path *copy) {
  if (!copy) return kErrArg;
  return SetPathOutput(copy, path);
}

MgErr RTTempDir(Path *path) { return FolderOutput(path, FGetTempDirCopy); }

MgErr RTDefaultDataDir(Path *path) { return FolderOutput(path, FGetDefaultDataDir); }

MgErr StoreNameArray(UHandle *array, const std::vector<std::string> &names) {
  int32 old = 0;
  if (*array && DSGetHandleSize(*array) >= 4) std::memcpy(&old, **array, 4);
  const int32 count = int32(names.size());
  // Surplus strings are freed before the resize, which would drop their handles: 5 old and 3 new
  // names free entries 3 and 4.
  for (int32 i = count; i < old; ++i) {
    UHandle h = nullptr;
    std::memcpy(&h, **array + 4 + 4 * i, 4);
    if (h) DSDisposeHandle(h);
  }
  UHandle h = *array;
  if (MgErr err = DSSetHandleSizeOrNew(&h, 4 + 4 * count)) return err;
  *array = h;
  // New slots must be zero, or the loop below would take leftover bytes for string handles to
  // resize.
  for (int32 i = old; i < count; ++i) std::memset(*h + 4 + 4 * i, 0, 4);
  std::memcpy(*h, &count, 4);
  for (int32 i = 0; i < count; ++i) {
    UHandle s = nullptr;
    std::memcpy(&s, *h + 4 + 4 * i, 4);
    const int32 n = int32(names[size_t(i)].size());
    if (MgErr err = DSSetHandleSizeOrNew(&s, n + 4)) {
      std::memcpy(*h, &i, 4);  // the strings made so far stay counted
      return err;
    }
    // The handle is stored back because a null slot has just been given a new string.
    std::memcpy(*h + 4 + 4 * i, &s, 4);
    std::memcpy(*s, &n, 4);
    if (n) std::memcpy(*s + 4, names[size_t(i)].data(), size_t(n));
  }
  return kErrNone;
}
