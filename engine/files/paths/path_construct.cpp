// Making, copying and destroying path handles.
#include <cstdarg>
#include <cstring>

#include "files/paths/path_internal.h"
#include "zr/debug.h"
#include "zr/memory.h"

using namespace zr_path;

namespace {
// Builds, copies and frees path handles, mostly by filling a PathParts value and passing it to
// WriteParts, which reuses a held handle or makes one for a null. The makers return the handle
// itself, so a caller passing null must keep the result. Copies between existing handles move the
// raw bytes and skip the parts form. Text input is left to FTextToPath.
Path MakeBare(Path path, int16 kind) {
  PathParts parts;
  parts.kind = kind;
  return WriteParts(&path, parts) == kErrNone ? path : nullptr;
}
}  // namespace

Path FEmptyPath(Path path) { return MakeBare(path, kPathAbsolute); }
Path FNotAPath(Path path) { return MakeBare(path, kPathNotAPath); }

Path FMakePath(Path path, int32 kind, ...) {
  if (path && !FIsAPathOrNotAPath(path)) return nullptr;
  if (kind < kPathAbsolute || kind > kPathUNC) return nullptr;
  PathParts parts;
  parts.kind = int16(kind);
  try {
    va_list args;
    va_start(args, kind);
    // The names are Pascal strings and the list must end with a null pointer, since nothing else
    // stops this loop.
    while (ConstPStr name = va_arg(args, ConstPStr))
      if (kind != kPathNotAPath) parts.names.emplace_back(reinterpret_cast<const char *>(name + 1), name[0]);
    va_end(args);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  // An absolute path can't start with an up-level. This return also disposes the caller's handle,
  // while the other failures leave it alone.
  if (kind == kPathAbsolute && !parts.names.empty() && parts.names[0].empty()) {
    if (path) DSDisposeHandle(path);
    return nullptr;
  }
  NormalizeParts(&parts);
  return Guarded([&] { return WriteParts(&path, parts); }) == kErrNone ? path : nullptr;
}

MgErr FPathToPath(Path *path) {
  if (!path || !FIsAPathOrNotAPath(*path)) return kErrArg;
  return DSHandToHand(path);
}

MgErr FPathCpy(Path destination, Path source) {
  if (!destination || !FIsAPathOrNotAPath(source)) return kErrArg;
  if (destination == source) return kErrNone;
  const int32 size = DSGetHandleSize(source);
  // Resize first and dereference afterwards: the destination's block may move when its size
  // changes.
  if (MgErr err = DSSetHandleSize(destination, size)) return err;
  std::memcpy(*destination, *source, size_t(size));
  return kErrNone;
}

MgErr FDestroyPath(Path *path) {
  if (!path) {
    DInternalWarn("This is a noop.");
    return kErrNone;
  }
  // Clearing the slot after the disposal makes a second call on the same variable harmless.
  if (*path) DSDisposeHandle(*path);
  *path = nullptr;
  return kErrNone;
}

MgErr FDisposePath(Path path) {
  DInternalWarn("FDisposePath is deprecated within ZR code; use FDestroyPath instead.");
  // Only the local parameter is cleared here; the caller's variable keeps the old handle value and
  // must not be used again.
  return FDestroyPath(&path);
}

MgErr FStringToPath(LStrHandle text, Path *path) {
  // A null string gives the empty absolute path, not an error.
  if (!text || !*text) return FTextToPath(nullptr, 0, path);
  // The text is copied out: the handle may move while the path is made.
  try {
    const std::string copy(reinterpret_cast<const char *>(LStrBuf(*text)), size_t((*text)->cnt));
    return FTextToPath(reinterpret_cast<const uInt8 *>(copy.data()), int32(copy.size()), path);
  } catch (const std::bad_alloc &) {
    return kErrMemFull;
  }
}

// No network provider maps drives to shares on this platform, so every
// path is its own universal form.
MgErr FPathToUNCPath(Path path, Path *out) {
  if (!out) return kErrArg;
  // A null source empties the output too, disposing any handle it held.
  if (!path) return FDestroyPath(out);
  if (!FIsAPathOrNotAPath(path)) return kErrArg;
  if (*out) return FPathCpy(*out, path);
  *out = path;
  return DSHandToHand(out);
}
