// The document types the engine registers with the desktop, and which
// handler the library extension is given.
#pragma once

#include <string>

#include "zr/types.h"

// One row of a file-type table; a table ends with a row whose extension is
// NULL.
struct FileTypeEntry {
  const char *extension;  // with the dot
  const char *progIdSuffix;
  const char *descriptionSuffix;
  int32 flags;
  int32 iconIndex;  // negative: the resource id of the icon in the application's file
};
enum : int32 {
  kFileTypeOpenVerb = 1,
  kFileTypeNewVerb = 2,
  kFileTypeKeepFileIcon = 4,    // an existing per-file icon stays
  kFileTypeShellExtension = 8,  // the library shell extension may handle the extension
};

// The class of the library shell extension.
constexpr char LibraryShellExtClsid[] = "{855E8C10-1091-4B40-A879-FD7084710CB1}";
// The name of a class's key under the classes root, "CLSID\" and the
// class id; also the handler value that hands an extension to the class.
std::string ClassKeyName(const char *classId);

// The table of the document types: the full one, or with the engine layout
// (no "corelib" beside the launcher) the reduced one.
const FileTypeEntry *DocumentFileTypes(bool engineLayout);

// Registers every row of the table in the classes root of the key store:
// the extension's key names the row's ProgID ("Keplo Brakon ZEK" and the
// suffix), which holds the description, the open and new verbs the row's
// flags ask for (each handed to the hand-over server, and as a command
// line) and the icon. A library extension on the shell extension keeps
// its handler, and with kFileTypeKeepFileIcon a per-file icon ("%1")
// stays. Only the failure to make the ProgID key is reported (debug
// output); other registry failures are ignored.
void RegisterFileTypes(const FileTypeEntry *table);

// For each row of the table marked for the shell extension whose extension
// key exists under the classes root: its default value becomes "CLSID\"
// and the class id when useShellExtension is set, else "Zorrel" and the
// row's ProgID suffix. Keys that do not exist are not made; registry
// failures are ignored.
void SetLibraryExtensionHandler(Bool32 useShellExtension, const FileTypeEntry *table, const char *classId);
// Whether the library extension's key names the shell extension as its
// handler (its default value, at most 255 bytes, is "CLSID\" and the
// extension's class).
Bool32 IsLibraryExtensionOnShellHandler(void);

// The start step of the application shell: registers the document types
// (the table of the layout) when the configuration key "RegisterExtensions"
// asks for it; by default only an engine started by the launcher whose
// application file is not a built application does.
MgErr ApplyFileTypePolicy(void);
