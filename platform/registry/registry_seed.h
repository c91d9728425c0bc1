// The contents a new key store starts with: what the system reads from it
// and a Linux user's session already tells.
//
// User store:
//   Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders
//     "Personal"  the XDG documents folder
//     "AppData"   the XDG data folder
//   Control Panel\International
//     "Locale"    the language of LANG as eight hexadecimal digits
// Machine store:
//   SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders
//     "Common Documents"  /srv
//     "Common AppData"    the first XDG system data folder
//   SOFTWARE\Classes\MIME\Database\Rfc1766
//     one value per known language, named by its number in four
//     hexadecimal digits: "tag;name", for example "en-us;English (United States)"
#pragma once

#include "platform/registry/registry_file.h"
#include "platform/registry/registry_tree.h"

namespace platform {

RegNode RegSeedStore(RegStore store);

}  // namespace platform
