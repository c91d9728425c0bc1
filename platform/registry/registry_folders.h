// The folders the key store lives in and seeds its shell folders from, as
// the XDG base-directory and user-directory rules name them.
#pragma once

#include <string>

namespace platform {

// $HOME, else the password database's entry; empty when neither is known.
std::string UserHomeFolder();
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::string UserConfigFolder();
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::string UserDataFolder();
// $XDG_STATE_HOME when it is an absolute path, else ~/.local/state.
std::string UserStateFolder();
// $XDG_CACHE_HOME when it is an absolute path, else ~/.cache.
std::string UserCacheFolder();
// XDG_DOCUMENTS_DIR from user-dirs.dirs in the configuration folder, else
// ~/Documents.
std::string UserDocumentsFolder();
// The value of key in the text of a user-dirs.dirs file: the first line
// KEY="$HOME/path" gives home + "/path" (empty without a home), KEY="/path"
// the path; empty when there is no such line or its value has another
// form, no closing quote or a NUL.
std::string UserDirsEntry(const std::string &text, const std::string &key, const std::string &home);
// The first absolute entry of $XDG_DATA_DIRS, else /usr/local/share.
std::string SystemDataFolder();

}  // namespace platform
