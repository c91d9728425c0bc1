// The application globals and the application's main event procedure.
#pragma once

#include "zr/events.h"
#include "zr/resources.h"
#include "zr/types.h"

struct AppGlobals {
  char shortName[256];    // configuration section and hand-over service
  char longName[256];
  char runTimeName[256];
  char versionTag[32];    // "ZR" + version: part of the single-instance key
  char version[16];
  WEventProc eventProc;   // installed on the root window at the start event
};

void MGInitAppGlobals(AppGlobals *globals, const char *appName);
AppGlobals *TheAppGlobals(void);
int32 ZRMainEventProc(WEventRec *event, intptr_t refValue);
// Reads the diagnostics settings of the configuration file (at the start
// event).
void ZRReadDebugPrefs(void);

// The engine's resource chain ("zrapp.rsc" beside the engine and the files
// its path list 102 names) and the application file, opened read-only at
// the start event: 0 or the error that ends the start. A missing
// "zrapp.rsc" leaves the chain closed. Also installs the file manager's
// extension tables from the chain's 'EXTL' resources 0 and 1.
[[nodiscard]] MgErr OpenEngineResources(void);
// The same with "zrapp.rsc" looked for in the given folder.
[[nodiscard]] MgErr OpenEngineResourcesIn(Path folder);
void CloseEngineResources(void);
// The chain's refnum, 0 when it is not open.
ResRefnum EngineResChain(void);
// The application file's refnum, 0 when the launcher's file carries no
// resources.
ResRefnum AppFileRefnum(void);
// The key name of a configuration token (item `token` of string list
// 11400 of the chain): empty when the chain is not open, "token<n>" when
// the item is missing. The buffer is shared: use it before the next call.
ConstPStr GetConfigTokenName(int32 token);
// Localised string number index (0 to 66) of the chain into out; on any
// failure the fallback (empty when NULL) is copied and the error returned.
[[nodiscard]] MgErr GetAppIndString(int32 index, PStr out, ConstPStr fallback);
// True when the file starts with the signature of run-time menu files.
bool IsRunTimeMenuFile(Path path);
// Installs the not-a-path and path-too-long display texts from the chain.
void InstallPathTexts(void);
// Reads (write 0) or writes back (write 1) the preferences kept under
// configuration-token keys; the first write error is returned.
[[nodiscard]] MgErr ReadWritePrefs(int32 write);
