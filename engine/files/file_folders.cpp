// The process's current folder and its private temporary folder as paths.
#include <string>

#include "platform/file_names.h"
#include "platform/file_system.h"
#include "zr/files.h"

namespace {
// Gets a folder from the platform layer as system text, converts it to the engine's file-name text
// and builds a path from that. A name that cannot be converted gives kErrArg, a folder that cannot
// be had kErrNotFound.
MgErr SystemTextToPath(const std::string &system, Path *path) {
  std::string text;
  if (!platform::FileNameFromSystem(system, &text)) return kErrArg;
  return FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), path);
}
}  // namespace

MgErr FCurrentDirPath(Path *path) {
  if (!path) return kErrArg;
  std::string cwd;
  // An empty name counts as not found.
  if (platform::CurrentFolder(&cwd) != 0 || cwd.empty()) return kErrNotFound;
  return SystemTextToPath(cwd, path);
}

MgErr FGetTempDir(Path *path) {
  if (!path) return kErrArg;
  std::string folder;
  if (platform::PrivateTempFolder(&folder) != 0) return kErrNotFound;
  return SystemTextToPath(folder, path);
}
