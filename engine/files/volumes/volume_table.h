// The volume table: the folder that each drive letter or network share
// stands for on this platform.
#pragma once

#include <string>
#include <vector>

#include "zr/types.h"

namespace zr_path {
// The folder's components (none for "/"); false when the volume has no
// folder. Drive letters compare without case.
[[nodiscard]] bool VolumeFolder(const std::string &volume, std::vector<std::string> *folder);
// The volume whose folder is the longest leading run of the components
// (exact case, as the file system compares); *used receives that run's
// length. False when no folder of the table leads the components.
[[nodiscard]] bool VolumeForFolder(const std::vector<std::string> &components, std::string *volume, size_t *used);
// Splits absolute POSIX text into components, dropping empty ones and ".",
// and stepping back for ".." (never above "/"). False for text that does
// not start with '/'.
[[nodiscard]] bool SplitPosixText(const char *text, size_t length, std::vector<std::string> *components);
}  // namespace zr_path

// Applies one item of the configuration's drive table, "C:=/folder" or
// "\\server\share=/folder": 0, or 1 for a malformed item (no "=", a bad
// volume, a folder that is not absolute, a NUL byte), which changes nothing.
[[nodiscard]] MgErr ApplyVolumeTableItem(const std::string &item);
