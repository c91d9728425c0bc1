// The volume table from the configuration: the string-list key
// "driveTable" holds items "C:=/folder" or "\\server\share=/folder" that
// map a drive letter or a network share to an absolute folder here. A
// malformed item is reported and skipped; the others still apply. An item
// whose folder does not exist is reported on standard error.
#include <string>
#include <vector>

#include "files/volumes/volume_table.h"
#include "platform/process/debug_output.h"
#include "platform/files/file_system.h"
#include "zr/config.h"
#include "zr/debug.h"
#include "zr/files.h"
#include "zr/strings.h"

MgErr ApplyVolumeTableItem(const std::string &item) {
  // Text with a NUL in it would reach the table cut short at that byte.
  const size_t equals = item.find('=');
  if (equals == std::string::npos || item.find('\0') != std::string::npos) return kErrArg;
  std::string volume = item.substr(0, equals);
  const std::string folder = item.substr(equals + 1);
  if (volume.size() == 2 && volume[1] == ':') volume.resize(1);
  if (volume.empty() || volume.size() > 255 || folder.empty() || folder[0] != '/') return kErrArg;
  uInt8 name[256];
  BytesToPStr(volume.data(), volume.size(), name);
  return FSetVolumeFolder(name, folder.c_str());
}

void FReadVolumeTable(void) {
  std::vector<std::string> items;
  if (CfgGetStringListC("driveTable", &items) != kErrNone) return;
  for (const std::string &item : items) {
    if (ApplyVolumeTableItem(item) != kErrNone) {
      DWarn("driveTable: ignoring \"%s\"", item.c_str());
      continue;
    }
    // The entry still applies (paths on that volume then fail to resolve),
    // but whoever starts the engine learns which entry is wrong.
    platform::FileStatus status;
    const std::string folder = item.substr(item.find('=') + 1);
    if (platform::FileStatusOf(folder.c_str(), true, &status) != 0 || !status.folder)
      platform::DebugOutputLine(("driveTable: \"" + item + "\": folder does not exist").c_str());
  }
}
