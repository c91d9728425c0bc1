// Normalising, joining and relating paths.
//
// Normalising removes every up-level component together with the name it
// cancels. An absolute path never turns relative: up-levels that would
// climb above its first component are dropped, so "C:\.." names the
// computer level (the empty path) and "C:\..\.." does too. A relative path
// keeps its leading up-levels.
#include "files/paths/path_internal.h"

namespace zr_path {

void NormalizeParts(PathParts *parts) {
  std::vector<std::string> kept;
  kept.reserve(parts->names.size());
  const bool absolute = parts->kind != kPathRelative;
  for (std::string &name : parts->names) {
    if (name.empty() && !kept.empty() && !kept.back().empty()) {
      kept.pop_back();
    } else if (name.empty() && absolute) {
      // Above the computer level: nothing is left to climb out of.
    } else {
      kept.push_back(std::move(name));
    }
  }
  parts->names = std::move(kept);
  if (absolute) {
    parts->kind = !parts->names.empty() && IsShareName(parts->names[0]) ? kPathUNC : kPathAbsolute;
  }
}

}  // namespace zr_path

using namespace zr_path;

MgErr FNormalizePath(Path path) {
  return Guarded([&]() -> MgErr {
    PathParts parts;
    if (!IsValidPath(path) || !ReadParts(path, &parts)) return kErrArg;
    NormalizeParts(&parts);
    return WritePartsInto(path, parts);
  });
}

MgErr FAddPath(Path base, Path relative, Path out) {
  return Guarded([&]() -> MgErr {
    PathParts a, b;
    if (!out || !IsValidPath(base) || !IsValidPath(relative) || !ReadParts(base, &a) || !ReadParts(relative, &b))
      return kErrArg;
    if (b.kind != kPathRelative) {
      // The computer level joined with an absolute path is that path.
      if (a.kind != kPathAbsolute || !a.names.empty()) return kErrArg;
      return WritePartsInto(out, b);
    }
    for (std::string &name : b.names) a.names.push_back(std::move(name));
    NormalizeParts(&a);
    return WritePartsInto(out, a);
  });
}

MgErr FRelPath(Path from, Path to, Path out) {
  return Guarded([&]() -> MgErr {
    PathParts a, b;
    if (!out || !FIsAbsPath(from) || !FIsAbsPath(to) || !ReadParts(from, &a) || !ReadParts(to, &b)) return kErrArg;
    size_t shared = 0;
    while (shared < a.names.size() && shared < b.names.size() && SameName(a.names[shared], b.names[shared])) ++shared;
    PathParts result;
    result.kind = kPathRelative;
    result.names.assign(a.names.size() - shared, std::string());
    result.names.insert(result.names.end(), b.names.begin() + shared, b.names.end());
    return WritePartsInto(out, result);
  });
}

MgErr FCommonPrefixPath(Path path, Path other) {
  return Guarded([&]() -> MgErr {
    PathParts a, b;
    if (!IsValidPath(path) || !IsValidPath(other) || !ReadParts(path, &a) || !ReadParts(other, &b)) return kErrArg;
    if (a.kind != b.kind) {
      a.kind = kPathAbsolute;
      a.names.clear();
      return WritePartsInto(path, a);
    }
    size_t shared = 0;
    while (shared < a.names.size() && shared < b.names.size() && SameName(a.names[shared], b.names[shared])) ++shared;
    a.names.resize(shared);
    return WritePartsInto(path, a);
  });
}
