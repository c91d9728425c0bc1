/*
 * Works out user and system folders from environment variables, falling back to fixed places below
 * the home folder or to a fixed system path. No result is kept here: each call reads the
 * environment afresh, and UserDocumentsFolder its file too. An empty string means a folder is not
 * known, so the helpers pass it up and callers test for it before appending a path.
 */
#include "platform/registry/registry_folders.h"

#include <cstdlib>
#include <sstream>

#include "platform/files/file.h"
#include "platform/system/user.h"

namespace platform {
namespace {
// An unset, empty or relative value gives an empty string, so callers need one test for all three.
std::string AbsoluteEnv(const char *name) {
  const char *value = getenv(name);
  return value && value[0] == '/' ? std::string(value) : std::string();
}

// A user-dirs.dirs file is a few lines; a larger one is not read.
constexpr size_t kLargestUserDirs = size_t(1) << 20;

std::string BelowHome(const char *relative) {
  const std::string home = UserHomeFolder();
  // Without a home the result stays empty; appending anyway would turn "/.config" into a folder at
  // the file system's root.
  return home.empty() ? std::string() : home + relative;
}

// The value of key in the user-dirs.dirs file named; empty when it cannot
// be read.
std::string UserDirsFileEntry(const std::string &file, const std::string &key) {
  std::string text;
  if (ReadRegularFile(file.c_str(), kLargestUserDirs, &text) != 0) return std::string();
  return UserDirsEntry(text, key, UserHomeFolder());
}
}  // namespace

std::string UserDirsEntry(const std::string &text, const std::string &key, const std::string &home) {
  std::istringstream in(text);
  std::string line;
  // The opening quote is part of the prefix, so neither an unquoted value nor a longer key with
  // the same beginning matches.
  const std::string prefix = key + "=\"";
  while (std::getline(in, line)) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    const size_t close = line.find('"', prefix.size());
    if (close == std::string::npos) return std::string();
    const std::string value = line.substr(prefix.size(), close - prefix.size());
    // A NUL would cut the folder short wherever it is passed on as C text.
    if (value.find('\0') != std::string::npos) return std::string();
    // Only five characters are dropped, which keeps the slash: "$HOME/Papers" with home "/h" gives
    // "/h/Papers".
    if (value.compare(0, 6, "$HOME/") == 0) return home.empty() ? std::string() : home + value.substr(5);
    // A bare "/" is refused like a relative path.
    return value.size() > 1 && value[0] == '/' ? value : std::string();
  }
  return std::string();
}

std::string UserHomeFolder() {
  const std::string home = AbsoluteEnv("HOME");
  return home.empty() ? UserDatabaseHome() : home;
}

std::string UserConfigFolder() {
  const std::string config = AbsoluteEnv("XDG_CONFIG_HOME");
  return config.empty() ? BelowHome("/.config") : config;
}

std::string UserDataFolder() {
  const std::string data = AbsoluteEnv("XDG_DATA_HOME");
  return data.empty() ? BelowHome("/.local/share") : data;
}

std::string UserStateFolder() {
  const std::string state = AbsoluteEnv("XDG_STATE_HOME");
  return state.empty() ? BelowHome("/.local/state") : state;
}

std::string UserCacheFolder() {
  const std::string cache = AbsoluteEnv("XDG_CACHE_HOME");
  return cache.empty() ? BelowHome("/.cache") : cache;
}

std::string UserDocumentsFolder() {
  const std::string config = UserConfigFolder();
  if (!config.empty()) {
    const std::string documents = UserDirsFileEntry(config + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR");
    if (!documents.empty()) return documents;
  }
  return BelowHome("/Documents");
}

std::string SystemDataFolder() {
  const char *dirs = getenv("XDG_DATA_DIRS");
  std::string list = dirs ? dirs : "";
  size_t start = 0;
  // start may equal the size after a trailing colon; substr then gives an empty entry, which is
  // passed over.
  while (start <= list.size()) {
    const size_t end = list.find(':', start);
    const std::string entry = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!entry.empty() && entry[0] == '/') return entry;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "/usr/local/share";
}

}  // namespace platform
