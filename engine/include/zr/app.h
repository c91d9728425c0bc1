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
// The engine's version words from its resource chain: its own version
// ('vers' 1), the oldest version of stored VIs it reads ('vers' 4) and its
// language/region code ('vers' 5), each the resource's first big-endian
// word. Without them: 0x07158001, 0x04000000 and 0.
uInt32 EngineVersion(void);
uInt32 EngineOldestReadableVersion(void);
int32 EngineRegionCode(void);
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
// The temporary resource file, where copies of loaded subroutine code are
// kept: made on first use in the temporary folder; 0 with *file, or the
// error of making it. Copies take ids 1, 2, ... from TempResFileNextId.
// DisposeTempResFile closes and removes it (shutdown).
[[nodiscard]] MgErr CreateTempResFile(ResRefnum *file);
int32 TempResFileNextId(void);
void DisposeTempResFile(void);

// ---------------------------------------------------------------------
// What the VI records need of the shell.
struct VI;

// Application events (kind -1000) posted by WPostVIEvent: the code at
// offset 16, the object at 20, three further words at 24, 28 and 32.
constexpr int32 kEvtVIEvent = -1000;
enum : int32 { kVIEventCode = 16, kVIEventObject = 20, kVIEventWords = 24 };
enum : int32 { kVIEventPurge = 23 };  // window -2, object: the VI whose deferred purge is asked
[[nodiscard]] MgErr WPostVIEvent(WindHandle window, int32 code, void *object, int32 w1, int32 w2, int32 w3);
// Posts a call of procedure(a, b, c, d) to the main thread.
[[nodiscard]] MgErr WPostProcCall(WCallEventProc procedure, intptr_t a, intptr_t b, intptr_t c, intptr_t d);
// WFlushEventsIf predicate: the application events of the VI (user).
int32 PurgeVIEvents(const WEventRec *event, intptr_t vi);
// When no VI panel window other than the clipboard VI's is open: in a
// built application started by the launcher, posts the quit request.
void QuitWhenLastVIClosed(void);
// The VI in memory of that name (letter case aside), or NULL.
VI *FindVIByName(ConstPStr name);
// The recent-files list: records an opened VI path (a copy is kept).
void RecentFilesAdd(Path path);
// The most recently recorded path, NULL when none is (owned by the list).
Path RecentFilesLatest(void);
void RecentFilesClear(void);
// The preference switches new VIs take flags from: viFlags2 0x20000000
// and (panel scaling) viFlags 0x4000000. Off unless set.
bool PrefNewVIFlag2Switch(void);
bool PrefPanelScaling(void);
void SetPrefNewVIFlag2Switch(bool on);
void SetPrefPanelScaling(bool on);
// The switch that opens panels automatically; on unless cleared. Opening
// a VI that is to run turns it off until the open returns.
bool PrefAutoOpenPanels(void);
void SetPrefAutoOpenPanels(bool on);
// The clipboard VI, made at start-up (named by string 3 of the engine's
// string list 301, with the icon 5468); NULL before and after.
extern VI *gClipVI;
void CreateClipVI(void);
// Shutdown: closes the clipboard VI and disposes every listed VI.
void DisposeAllVIs(void);
