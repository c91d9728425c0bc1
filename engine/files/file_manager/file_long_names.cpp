// Paths rebuilt from the file system: the names as stored on disk, and the
// path that a path's system name reads back as.
#include <string>

#include "files/file_manager/native_name_buffer.h"
#include "files/paths/path_internal.h"
#include "platform/files/file_names.h"
#include "platform/files/file_system.h"

using namespace zr_path;

namespace {
// The last component of a system name, in the engine's code page.
bool StoredName(const char *native, std::string *name) {
  const std::string text(native);
  return platform::FileNameFromSystem(text.substr(text.rfind('/') + 1), name);
}
}  // namespace

MgErr FLongNamePath(Path path) {
  return Guarded([&]() -> MgErr {
    PathParts parts;
    if (!FIsAbsPath(path) || !ReadParts(path, &parts)) return kErrArg;
    PathParts built;
    built.kind = parts.kind;
    Path prefix = nullptr;
    MgErr err = kErrNone;
    for (size_t i = 0; i < parts.names.size() && !err; ++i) {
      built.names.push_back(parts.names[i]);
      if (i == 0) continue;
      if ((err = WriteParts(&prefix, built))) break;
      NativeName name;
      platform::FileStatus status;
      if ((err = name.From(prefix))) break;
      if (platform::FileStatusOf(name.text, false, &status) != 0) {
        err = kErrNotFound;
        break;
      }
      if (!StoredName(name.text, &built.names.back()) || built.names.back().size() > 255) err = kErrArg;
    }
    FDestroyPath(&prefix);
    if (err) return err;
    return WritePartsInto(path, built);
  });
}

Path FNativePathRoundTrip(Path out, Path path) {
  if (FIsEmptyPath(path)) return FEmptyPath(out);
  NativeName name;
  std::string text;
  if (name.From(path) != kErrNone || !platform::FileNameFromSystem(name.text, &text)) return nullptr;
  Path result = out;
  if (FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &result) != kErrNone) {
    if (!out) FDestroyPath(&result);
    return nullptr;
  }
  return result;
}
