// Tests and accessors of paths: kinds, depth, names and the volume and
// parent of a path.
#include <cstring>

#include "files/paths/path_internal.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/strings.h"

using namespace zr_path;

// Tests read the kind and count straight from the handle's header once the path has proved valid.
// Accessors that need names unpack the handle into PathParts, whose names are copies, and those
// that change a path edit these parts and pack them again with WritePartsInto. Nothing is written
// to the target until the parts have been checked.
Bool32 FIsAPath(Path path) { return IsValidPath(path); }

Bool32 FIsAPathOrNotAPath(Path path) {
  if (IsValidPath(path)) return 1;
  // The size is checked before RawKind reads the header, so a handle too short to hold a kind is
  // refused.
  return path && *path && DSGetHandleSize(path) >= kHeaderSize && RawKind(path) == kPathNotAPath;
}

Bool32 FIsEmptyPath(Path path) { return IsValidPath(path) && FDepth(path) == 0; }

Bool32 FIsAbsPath(Path path) { return IsValidPath(path) && RawKind(path) != kPathRelative; }

Bool32 FIsAPathOfType(Path path, int32 kind) { return IsValidPath(path) && RawKind(path) == kind; }

MgErr FGetPathType(Path path, int32 *kind) {
  if (!kind) return kErrArg;
  if (!FIsAPathOrNotAPath(path)) {
    *kind = kPathNotAPath;
    return kErrArg;
  }
  *kind = RawKind(path);
  return kErrNone;
}

MgErr FSetPathType(Path path, int32 kind) {
  // The not-a-path kind cannot be set here; the components stay as they are under the new kind.
  if (!IsValidPath(path) || (kind != kPathAbsolute && kind != kPathRelative && kind != kPathUNC)) return kErrArg;
  const int16 k = int16(kind);
  std::memcpy(*path, &k, 2);
  return kErrNone;
}

int32 FDepth(Path path) {
  // -1 keeps an invalid path apart from an empty one, whose depth is 0.
  if (!IsValidPath(path)) return -1;
  int16 count;
  std::memcpy(&count, *path + 2, 2);
  return count;
}

MgErr FName(Path path, UHandle name) {
  return Guarded([&]() -> MgErr {
    PathParts parts;
    if (!name || !IsValidPath(path) || !ReadParts(path, &parts) || parts.names.empty()) return kErrArg;
    const std::string &last = parts.names.back();
    // One byte more than the name, for the Pascal length: "lib" needs 4.
    if (MgErr err = AZSetHandleSize(name, int32(last.size()) + 1)) return err;
    BytesToPStr(last.data(), last.size(), *name);
    return kErrNone;
  });
}

MgErr FNamePtr(Path path, PStr name) {
  // An empty path gives index -1 and an invalid one -2; FNthName refuses both and leaves name
  // empty.
  return FNthName(path, FDepth(path) - 1, name);
}

MgErr FNthName(Path path, int32 index, PStr name) {
  if (!name) return kErrArg;
  name[0] = 0;
  return Guarded([&]() -> MgErr {
    PathParts parts;
    if (!IsValidPath(path) || !ReadParts(path, &parts) || index < 0 || size_t(index) >= parts.names.size())
      return kErrArg;
    BytesToPStr(parts.names[index].data(), parts.names[index].size(), name);
    return kErrNone;
  });
}

MgErr FSetNthName(Path path, ConstPStr name, int32 index) {
  return Guarded([&]() -> MgErr {
    PathParts parts;
    // A negative index must be refused before the cast to size_t would turn it into a huge one.
    if (!name || index < 0 || !IsValidPath(path) || !ReadParts(path, &parts) || size_t(index) >= parts.names.size())
      return kErrArg;
    parts.names[index].assign(reinterpret_cast<const char *>(name + 1), name[0]);
    return WritePartsInto(path, parts);
  });
}

MgErr FVolName(Path path, Path out) {
  return Guarded([&]() -> MgErr {
    PathParts parts;
    if (!out || !FIsAbsPath(path) || !ReadParts(path, &parts) || parts.names.empty()) return kErrArg;
    // The first component alone stands for the volume: "/usr/lib" gives "/usr".
    parts.names.resize(1);
    return WritePartsInto(out, parts);
  });
}

MgErr FDirName(Path path, Path out) {
  return Guarded([&]() -> MgErr {
    PathParts parts;
    if (!out || !IsValidPath(path) || !ReadParts(path, &parts) || parts.names.empty()) return kErrArg;
    // A UNC path of one component has no parent, while an absolute one goes up to the empty
    // absolute path.
    if (parts.kind == kPathUNC && parts.names.size() == 1) return kErrArg;
    parts.names.pop_back();
    return WritePartsInto(out, parts);
  });
}

MgErr FAppendName(Path path, ConstPStr name) {
  return Guarded([&]() -> MgErr {
    PathParts parts;
    if (!IsValidPath(path) || !ReadParts(path, &parts)) return kErrArg;
    const bool empty = !name || name[0] == 0;
    // An empty or null name means one level up, which only a relative path can store as a
    // component.
    if (empty && parts.kind != kPathRelative) return kErrArg;
    parts.names.emplace_back(empty ? std::string() : std::string(reinterpret_cast<const char *>(name + 1), name[0]));
    // An appended up-level cancels the name before it.
    if (empty) NormalizeParts(&parts);
    return WritePartsInto(path, parts);
  });
}

int32 FPathBodySize(Path path) {
  PathParts parts;
  bool ok = false;
  // The result is a size, not an error code, so running out of memory is caught here and reported
  // as 0, like a bad path.
  try {
    ok = IsValidPath(path) && ReadParts(path, &parts);
  } catch (const std::bad_alloc &) {
  }
  if (!ok) {
    DWarn("bad path");
    return 0;
  }
  int32 size = kHeaderSize;
  for (const std::string &n : parts.names) size += 1 + int32(n.size());
  return size;
}

int32 FDeflatePath(Path path) {
  const int32 depth = FDepth(path);
  if (depth <= 0) return 0;
  // Measured before FEmptyPath, since the names are gone afterwards.
  const int32 released = FPathBodySize(path) - kHeaderSize;
  return FEmptyPath(path) ? released : 0;
}

void FGetFileExtension(const char *name, char *extension) {
  if (!extension) return;
  extension[0] = '\0';
  if (!name) return;
  const char *dot = std::strrchr(name, '.');
  // The last dot counts, and a leading one does not: "a.tar.gz" gives ".gz", ".profile" gives
  // nothing.
  if (!dot || dot == name) return;
  std::strcpy(extension, dot);
}
