// Registering the engine's document types in the classes root of the key
// store, so that the engine finds its own documents' types there.
#include <cstdio>
#include <string>

#include "platform/registry/registry.h"
#include "ui/shell/key_defaults.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/file_types.h"
#include "zr/files.h"

namespace {
constexpr char kProgIdPrefix[] = "Keplo Brakon ZEK";
constexpr char kPerFileIcon[] = "%1";
constexpr int32 kAppPathBytes = 260;

// One verb of the ProgID: its menu text, the hand-over command and the
// command line. The verb named last becomes the ProgID's default verb.
void RegisterVerb(platform::RegKey progId, const char *verb, const char *label, const std::string &handOver,
                  const std::string &commandLine) {
  const std::string shell = std::string("shell\\") + verb;
  // The shell key's default value names the default verb; "&Open" + 1 gives "Open". A row with
  // both verb flags ends with "New", because RegisterFileType registers that verb second.
  SetKeyDefaultValue(progId, "shell", label + 1);  // the label without its "&"
  SetKeyDefaultValue(progId, shell.c_str(), label);
  SetKeyDefaultValue(progId, (shell + "\\ddeexec").c_str(), handOver);
  // The shell uses ifexec instead of the ddeexec command when it first had to start the
  // application, whose command line has then already named the document.
  SetKeyDefaultValue(progId, (shell + "\\ddeexec\\ifexec").c_str(), " ");
  SetKeyDefaultValue(progId, (shell + "\\ddeexec\\application").c_str(), TheAppGlobals()->shortName);
  SetKeyDefaultValue(progId, (shell + "\\command").c_str(), commandLine);
}

void RegisterFileType(const FileTypeEntry &row, const std::string &appPath) {
  const std::string progIdName = std::string(kProgIdPrefix) + row.progIdSuffix;
  const std::string description = std::string(kProgIdPrefix) + " " + row.descriptionSuffix;
  // An extension that already belongs to the shell extension's class stays with it when the row's
  // flag allows that; the ProgID below is written all the same.
  const bool onShellExtension =
      (row.flags & kFileTypeShellExtension) &&
      KeyDefaultValue(platform::kRegClassesRoot, row.extension) == ClassKeyName(LibraryShellExtClsid);
  if (!onShellExtension) SetKeyDefaultValue(platform::kRegClassesRoot, row.extension, progIdName);

  platform::RegKey progId = 0;
  if (platform::RegCreateKey(platform::kRegClassesRoot, progIdName.c_str(), platform::kKeyAllAccess, &progId) !=
      platform::kRegOk) {
    DPrintf("CreateKey(lib) failed");
    return;
  }
  (void)platform::RegSetValue(progId, "", platform::kRegSz, description.c_str(), uint32_t(description.size() + 1));
  // Quotes keep a path with spaces in one argument.
  const std::string quotedApp = "\"" + appPath + "\"";
  if (row.flags & kFileTypeOpenVerb) RegisterVerb(progId, "open", "&Open", "open(%1)", quotedApp + " \"%1\"");
  if (row.flags & kFileTypeNewVerb) RegisterVerb(progId, "new", "&New", "new(%1)", quotedApp + " /n \"%1\"");
  // A stored "%1" makes each file supply its own icon. It survives only in rows flagged for it;
  // otherwise the application's icon is written again.
  const bool keepsPerFileIcon =
      (row.flags & kFileTypeKeepFileIcon) && KeyDefaultValue(progId, "DefaultIcon") == kPerFileIcon;
  if (!keepsPerFileIcon) {
    // Room for a path of up to 259 bytes, a comma, an index of up to 11 characters and the NUL:
    // 272 of 276 bytes.
    char icon[kAppPathBytes + 16];
    snprintf(icon, sizeof icon, "%s,%d", appPath.c_str(), int(row.iconIndex));
    SetKeyDefaultValue(progId, "DefaultIcon", icon);
  }
  platform::RegCloseKey(progId);
}
}  // namespace

// The table ends at the first row with a null extension. A row whose ProgID key cannot be created
// does not stop the rows after it.
void RegisterFileTypes(const FileTypeEntry *table) {
  char appPath[kAppPathBytes] = {};
  if (FAppCStr(appPath, sizeof appPath) != kErrNone) appPath[0] = '\0';
  for (const FileTypeEntry *row = table; row && row->extension; ++row) RegisterFileType(*row, appPath);
}
