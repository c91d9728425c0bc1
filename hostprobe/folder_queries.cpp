// The four folder queries: each one value of the shell folders key.
#include "hostprobe/hostprobe.h"
#include "hostprobe/value_text.h"

using namespace platform;

namespace {
constexpr char kUserShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// The same path as the one above except for the case of its first word. It is read below the
// user's root as well as the machine's, so the root each query passes decides whose folder comes
// back.
constexpr char kShellFolders[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
}  // namespace

// The buffer and length pass straight through, so QueryValueText's size protocol and result codes
// apply unchanged.
ZR_EXPORT int32 GetHomePath(char *buffer, int32 *length) {
  return QueryValueText(kRegCurrentUser, kUserShellFolders, "Personal", buffer, length);
}

ZR_EXPORT int32 GetSharedFolder(char *buffer, int32 *length) {
  return QueryValueText(kRegLocalMachine, kShellFolders, "Common Documents", buffer, length);
}

ZR_EXPORT int32 GetLocalAppData(char *buffer, int32 *length) {
  return QueryValueText(kRegCurrentUser, kShellFolders, "AppData", buffer, length);
}

ZR_EXPORT int32 GetGlobalAppData(char *buffer, int32 *length) {
  return QueryValueText(kRegLocalMachine, kShellFolders, "Common AppData", buffer, length);
}
