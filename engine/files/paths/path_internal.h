// Working form of a path shared by the path operations: the handle's kind
// and components copied out, changed, and written back in one piece.
#pragma once

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "zr/path.h"

namespace zr_path {
constexpr int32 kHeaderSize = 4;
constexpr int32 kMaxComponents = 0x7FFF;
constexpr int32 kMaxComponentLength = 255;

// The flat form: "PTH0", a u32 body length, then the body. A NULL path's
// flat form says length 0 and still carries a four-byte body, 12 bytes in
// all. No body is larger than a header and kMaxComponents components of
// 255 bytes.
constexpr int32 kFlatHeader = 8;
constexpr int32 kNullPathSize = 12;
constexpr uInt32 kMaxFlatBody = kHeaderSize + uInt32(kMaxComponents) * 256;

struct PathParts {
  int16 kind = kPathAbsolute;
  std::vector<std::string> names;  // "" is an up-level component
};

// The kind word of a path handle, unchecked.
inline int16 RawKind(Path p) {
  int16 kind;
  std::memcpy(&kind, *p, 2);
  return kind;
}

// Copies a handle's kind and components; false for NULL, a damaged count,
// a kind outside 0-3 or components that overrun the handle.
[[nodiscard]] bool ReadParts(Path path, PathParts *parts);
// True when the handle holds a path of kind 0, 1 or 3.
bool IsValidPath(Path path);
// Writes the parts into *path: a NULL *path gets a new DS handle, a held
// one is resized to the exact size. 2 without memory, 1 for too many
// components.
[[nodiscard]] MgErr WriteParts(Path *path, const PathParts &parts);
// Writes into a caller's handle that must not be replaced.
[[nodiscard]] MgErr WritePartsInto(Path path, const PathParts &parts);
// Removes each up-level component together with the name before it, turns
// an absolute path that starts with an up-level into a relative one and
// sets kind 0 or 3 after the first component.
void NormalizeParts(PathParts *parts);
// Whether a name can lead an absolute path: not empty and not ".", which
// the flat form refuses, so every path made from text flattens and reads back.
bool IsVolumeName(const std::string &name);
// Whether a first component names a share: two backslashes, the server,
// a backslash and the share, as UNC paths hold it.
bool IsShareName(const std::string &name);
// Case-insensitive comparison of two components in the code page.
bool SameName(const std::string &a, const std::string &b);

// Runs f, turning a failed allocation into 2.
template <class F>
[[nodiscard]] MgErr Guarded(F f) {
  try {
    return f();
  } catch (const std::bad_alloc &) {
    return kErrMemFull;
  }
}
}  // namespace zr_path
