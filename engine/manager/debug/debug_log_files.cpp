// The files of the diagnostics: the folder and names of the per-run logs, the header lines they and the failure log start with,
// and the stack traces written into them.
#include <string>

#include "manager/debug/debug_internal.h"
#include "platform/files/file_names.h"
#include "platform/files/file_system.h"
#include "platform/files/private_file.h"
#include "platform/registry/registry_folders.h"
#include "zr/app.h"
#include "zr/files.h"
#include "zr/path.h"
#include "zr/strings.h"
#include "zr/support.h"
#include "zr/time.h"
#include "zr/ui_services.h"

namespace dbg {
namespace {
std::string PascalText(ConstPStr p) { return std::string(reinterpret_cast<const char *>(p + 1), p[0]); }
}  // namespace

std::string LogNamePrefix() {
  uInt8 user[256] = {0};
  GetUserNamePStr(user);
  std::string prefix =
      std::string(TheAppGlobals()->shortName) + "_" + TheAppGlobals()->version + "_" + PascalText(user) + "_";
  if (prefix.size() > kMaxLogPrefix) prefix.resize(kMaxLogPrefix);
  return prefix;
}

// The logs live in the user's state folder ("zr" below it, mode 0700), so
// that the previous run's log is still there at the next start; when that
// folder cannot be made private, in the private temporary folder.
std::string LogFolderText(bool *shared) {
  const std::string state = platform::UserStateFolder();
  if (shared) *shared = true;
  if (!state.empty() && state[0] == '/') {
    const std::string folder = state + "/zr";
    if (platform::MakePrivateFolder(folder.c_str())) return folder + "/";
  }
  if (shared) *shared = false;
  std::string folder;
  if (platform::PrivateTempFolder(&folder) != 0) return "";
  return folder + "/";
}

void WriteLogHeader(StringOutput *out, const char *description, const char *revision) {
  char date[256] = "";
  DateTimeString(TimeInSecs(), date);
  uInt8 osName[256] = {0}, osVersion[256] = {0};
  WGetOSName(osName);
  WGetOSVersion(osVersion);
  out->Printf("####\n#Date: %s\n", date);
  if (description) {
    out->Printf("#Desc: %s\n", description);
    out->Printf("#RCS: %s\n", revision && *revision ? revision : "unspecified");
  }
  out->Printf("#OSName: %s\n#OSVers: %s\n", PascalText(osName).c_str(), PascalText(osVersion).c_str());
  out->Printf("#AppName: %s\n#Version: %s\n#AppKind: %s\n", TheAppGlobals()->shortName, VersionText(), "AppLib");
}

void WriteStack(StringOutput *out, const StackTrace &trace, int32 lookupKind) {
  StackAddressList list = trace.MakeAddressList();
  list.SetLookupKind(lookupKind);
  StackEntry entries[StackTrace::kMaxAddresses];
  const int32 n = list.Resolve(entries, StackTrace::kMaxAddresses);
  for (int32 i = 0; i < n; ++i)
    out->Printf("0x%08lx - %s + %lx\n", static_cast<unsigned long>(entries[i].address), entries[i].text,
                static_cast<unsigned long>(entries[i].offset));
}
}  // namespace dbg

MgErr GetLogFilePath(Path path) {
  if (!path) return kErrArg;
  const std::string previous = dbg::PreviousLogName();
  if (previous.empty()) return kErrNotFound;
  std::string text;
  if (!platform::FileNameFromSystem(previous, &text)) return kErrArg;
  Path made = nullptr;
  if (MgErr err = FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &made)) return err;
  const MgErr err = FPathCpy(path, made);
  FDestroyPath(&made);
  return err;
}

MgErr DbgCreateAppFile(const char *name, File *file) {
  if (!name || !file) return kErrArg;
  Path folder = FEmptyPath(nullptr);
  if (!folder || FAppPath(folder) != kErrNone) {
    FDestroyPath(&folder);
    return kErrMemFull;
  }
  uInt8 leaf[256];
  CToPStr(name, leaf);
  MgErr err = FAppendName(folder, leaf);
  if (!err) err = FCreateAlways(file, folder, FGetDefPerm(0666), kAccessReadWrite, kDenyNone, nullptr);
  FDestroyPath(&folder);
  return err;
}
