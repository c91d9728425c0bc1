// The document types of the engine and the handler of the library
// extension in the classes root of the key store.
#include <string>

#include "platform/registry/registry.h"
#include "ui/shell/key_defaults.h"
#include "zr/file_types.h"
#include "zr/ui_services.h"

namespace {
constexpr char kLibraryExtension[] = ".QRB";
// The row with a null extension ends the table: DocumentFileTypes hands out a bare pointer without
// a count, and SetLibraryExtensionHandler walks until that row.
constexpr FileTypeEntry kFullFileTypes[] = {
    {kLibraryExtension, "Library", "VI Library", kFileTypeOpenVerb | kFileTypeShellExtension, -3},
    {".VI", "Instrument", "Instrument", kFileTypeOpenVerb | kFileTypeKeepFileIcon, -2},
    {".SPRELL", "Software Program", "Software Program", kFileTypeOpenVerb | kFileTypeKeepFileIcon, -7},
    {nullptr, nullptr, nullptr, 0, 0},
};
// No row here carries kFileTypeShellExtension, so SetLibraryExtensionHandler writes nothing when
// given this table.
constexpr FileTypeEntry kEngineLayoutFileTypes[] = {
    {".SPRELL", "Software Program", "Software Program", kFileTypeOpenVerb | kFileTypeKeepFileIcon, -7},
    {nullptr, nullptr, nullptr, 0, 0},
};
}  // namespace

// Builds both the value SetLibraryExtensionHandler writes and the one
// IsLibraryExtensionOnShellHandler compares with, so the two must keep sharing it.
std::string ClassKeyName(const char *classId) {
  std::string name = "CLSID\\";
  return name.append(classId);
}

const FileTypeEntry *DocumentFileTypes(bool engineLayout) {
  return engineLayout ? kEngineLayoutFileTypes : kFullFileTypes;
}

// Sets the default value of each flagged extension's key; in the full table only the .QRB row
// qualifies. A null table does nothing, and failures are not reported.
void SetLibraryExtensionHandler(Bool32 useShellExtension, const FileTypeEntry *table, const char *classId) {
  for (const FileTypeEntry *row = table; row && row->extension; ++row) {
    if (!(row->flags & kFileTypeShellExtension)) continue;
    platform::RegKey key = 0;
    if (platform::RegOpenKey(platform::kRegClassesRoot, row->extension, platform::kKeyWrite, &key) != platform::kRegOk)
      continue;
    // classId is read only when useShellExtension is nonzero.
    const std::string handler =
        useShellExtension ? ClassKeyName(classId) : std::string("Zorrel") + row->progIdSuffix;
    (void)platform::RegSetValue(key, "", platform::kRegSz, handler.c_str(), uint32_t(handler.size() + 1));
    platform::RegCloseKey(key);
  }
}

Bool32 IsLibraryExtensionOnShellHandler(void) {
  // The whole text must match exactly, so another class id gives 0.
  return KeyDefaultValue(platform::kRegClassesRoot, kLibraryExtension) == ClassKeyName(LibraryShellExtClsid);
}

bool IsDocClassRegistered(void) { return IsLibraryExtensionOnShellHandler() != 0; }
