// Script servers: libraries in the "script" folder beside the engine, bound
// by the exported names below into a server record.
#include <cstring>

#include "zr/files.h"
#include "zr/path.h"
#include "zr/script_node.h"

namespace {

// Takes a server from file name to usable record: LoadScriptServer loads the library from the
// script folder, BindScriptServer fills the record from it, and ScriptServerIncomplete judges the
// record. The check reads what binding wrote, so it has to come last.
constexpr uInt8 kScriptFolder[] = "\x06" "script";

// Order matters: name i is bound into entry[i], which callers index by ScriptServerEntry, so a
// name moved here would put another routine behind that index.
const char *const kEntryNames[kSnEntryCount] = {
    "zrsnImplementsVersion", "zrsnInitNew", "zrsnCleanup", "zrsnSetScript", "zrsnExecute",
    "zrsnGetScriptName", "zrsnServerSupportTypes", "zrsnSetZorrelData", "zrsnGetZorrelData", "zrsnEditScript",
    "zrsnFinishEdit", "zrsnBringEditWinToFront", "zrsnCompile", "zrsnGetScript", "zrsnFirstImplementedVersion",
    "zrsnLastImplementedVersion", "zrsnBeginExecute", "zrsnEndExecute", "zrsnSetZorrelDataEx",
    "zrsnGetZorrelDataEx",
};

// The entries every server must have: "zrsnImplementsVersion" to
// "zrsnGetZorrelData".
constexpr int32 kRequiredEntries = 9;

typedef int32 (*SupportTypesProc)(int32 *, int32 *, int32 *);

}  // namespace

MgErr ScriptFolderPath(Path *path) {
  if (const MgErr err = FEngineDirPath(path)) return err;
  return FAppendName(*path, kScriptFolder);
}

MgErr LoadScriptServer(ConstPStr fileName, ExtLibModule *library) {
  *library = nullptr;
  PathHolder path;
  if (const MgErr err = ScriptFolderPath(path.out())) return err;
  if (const MgErr err = FAppendName(path.get(), fileName)) return err;
  return LoadExternalLibByPath(path.get(), library, nullptr);
}

void BindScriptServer(ExtLibModule library, ScriptServerRec *server) {
  server->library = library;
  // A name that cannot be bound leaves null, which the script-node code tests before calling.
  for (int32 i = 0; i < kSnEntryCount; ++i)
    if (LoadExternalFunc(kEntryNames[i], &server->library, &server->entry[i]) != kErrNone) server->entry[i] = nullptr;
  if (auto supportTypes = reinterpret_cast<SupportTypesProc>(server->entry[kSnServerSupportTypes]))
    supportTypes(&server->support[0], &server->support[1], &server->support[2]);
}

int32 ScriptServerIncomplete(const ScriptServerRec *server, int32 acceptAll) {
  if (acceptAll) return 0;
  for (int32 i = 0; i < kRequiredEntries; ++i)
    if (!server->entry[i]) return 1;
  // Even with entries 0 to 8 bound, a server whose support[1] and support[2] are both zero counts
  // as incomplete; support[0] has no say.
  return !server->support[1] && !server->support[2];
}
