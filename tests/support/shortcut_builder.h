// Writes shell-link files straight from the published format, for the
// shortcut tests: header, optional item-id list, link information with a
// local base path or a network share, and a common path suffix.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ShortcutSpec {
  std::string localBasePath = {};  // used unless networkName is set
  std::string networkName = {};  // "\\server\share"
  std::string suffix = {};
  bool withIdList = false;
};

std::vector<uint8_t> BuildShortcut(const ShortcutSpec &spec);

// Windows-form text of an absolute POSIX path on drive C: ("/a/b" ->
// "C:\a\b").
std::string WindowsFormOf(const std::string &posixPath);
