// The application globals and the application's main event procedure.
#pragma once

#include "zr/events.h"
#include "zr/resources.h"
#include "zr/types.h"

// Filled when the engine library is attached and again when the launcher
// enters it.
struct AppGlobals {
  ResRefnum *resChain;    // the variable holding the engine's resource chain
  WEventProc eventProc;   // installed on the root window at the start event
  char shortName[256];    // configuration section and hand-over service
  char longName[256];
  char runTimeName[256];
  char versionTag[256];   // "ZR" + version: part of the single-instance key
  char version[256];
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
// The chain's refnum, 0 when it is not open, and the variable holding it.
ResRefnum EngineResChain(void);
ResRefnum *EngineResChainVariable(void);
// The application file's refnum, 0 when the launcher's file carries no
// resources.
ResRefnum AppFileRefnum(void);
// The engine's version words from its resource chain: its own version
// ('vers' 1) and the oldest version of stored VIs it reads ('vers' 4),
// each the resource's first big-endian word, and its region code, the
// signed big-endian 16 bits after the word of 'vers' 5. Without them:
// kEngineVersionWord, 0x04000000 and 0.
constexpr uInt32 kEngineVersionWord = 0x07158001;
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
// The add-on resource files of the engine folder (of folder), read at
// start-up: a file is present when item 1 of its string list 10000 begins
// with "(c)". Whether the supervisory-control add-on is installed.
void ReadSpecialVersions(void);
void ReadSpecialVersionsIn(Path folder);
bool SupervisoryAddOnInstalled(void);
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
struct QE;

// VI notifications (kinds -1000 and 1000): sub-code at offset 16, then
// the first object (20), the second object (24, as a rule the suspended
// caller's element), the data space (28), the call serial (32), a flag
// (36) and two extra words (40, 44).
constexpr int32 kEvtVIEvent = -1000;
constexpr int32 kEvtVIEventAlt = 1000;
enum : int32 {
  kVIEventCode = 16,
  kVIEventObject = 20,
  kVIEventWords = 24,  // the second object; the data space and serial follow
  kVIEventSecond = 24,
  kVIEventDataSpace = 28,
  kVIEventSerial = 32,
  kVIEventFlag = 36,
  kVIEventExtra = 40,
};
enum : int32 { kVIEventPurge = 23 };  // window -2, object: the VI whose deferred purge is asked
// Posts a cleared notification of kind -1000 through WPostEventAtLevel.
[[nodiscard]] MgErr WPostVIEvent(WindHandle window, int32 code, void *first, intptr_t second, intptr_t dataSpace,
                                 int32 serial, int32 flag, int32 unique, int32 levelKind, int32 nestingMode);
// The notification as runs of VIs post it: not unique, any depth, any
// nesting level; w1 to w3 are the second object, data space and serial.
[[nodiscard]] inline MgErr WPostVIEvent(WindHandle window, int32 code, void *object, int32 w1, int32 w2, int32 w3) {
  return WPostVIEvent(window, code, object, w1, w2, w3, 0, 0, kLevelAnyDepth, kNestingAnyLevel);
}
// Queues a call of procedure(a, b, c, d) on the main thread (kind -145),
// its nesting level set as WPostEventAtLevel sets it; hold, when given,
// keeps the call queued while it answers non-zero.
[[nodiscard]] MgErr WPostProcCall(WCallEventProc procedure, int32 unique, int32 levelKind, intptr_t a, intptr_t b,
                                  intptr_t c, intptr_t d, int32 nestingMode, WCallHoldProc hold);
[[nodiscard]] inline MgErr WPostProcCall(WCallEventProc procedure, intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
  return WPostProcCall(procedure, 0, kLevelAnyDepth, a, b, c, d, kNestingAnyLevel, nullptr);
}
// WFlushEventsIf predicates: the notifications that concern the VI (user:
// the VI record), or the data space (user: the address of the data
// space's handle).
int32 PurgeVIEvents(const WEventRec *event, intptr_t vi);
int32 PurgeDSHeaderEvents(const WEventRec *event, intptr_t dsHandleAddress);

// The call-instrument nesting depth: raised and lowered around VIs called
// synchronously from the main thread; events posted there carry it, and
// the application's event filter holds them until the depth is back.
int32 CallInstrNestingDepth(void);
void ChangeCallInstrNesting(int32 delta);
void ResetCallInstrNesting(void);
// Whether a VI entered the running state since the flag was last cleared
// (start-up clears it); the idle step's answer depends on it.
bool AnyVIHasRun(void);
void NoteVIRunning(void);
void ClearVIHasRun(void);
// The quitting flag: set while the quit sequence runs (on the main
// thread); any thread may read it.
bool IsQuitting(void);
void SetQuitting(bool quitting);
// The recording seam of the main event procedure: every action that an
// event routes to its owner (named after the owner's routine) is first
// offered to the seam with the event and one detail word (the timer id,
// the sub-code, the path of a document, ...). A seam that answers non-zero
// has taken the action in place of the owner. None is installed unless a
// test installs one; the previous seam is returned.
typedef int32 (*MainEventSeam)(const char *action, const WEventRec *event, intptr_t detail);
MainEventSeam SetMainEventSeam(MainEventSeam seam);
// Handler of kind -6: runs, asks about or closes a VI named by the event.
[[nodiscard]] MgErr DoVICommandByName(const WEventRec *event);
// Closes a subVI's panel after a call: 1 when a caller element was given
// (or as the remote controller decides), else 0.
int32 CloseSubVIPanel(VI *vi, QE *caller, int32 notify);
// Opens the top-level VIs of a VI library (the application's own when
// library is NULL, only in a built application): every entry flagged
// top-level, in name order, as the shell opens top-level VIs. None: in the
// built application the alert (item 11 of list 14545 for an empty library,
// else item 10) goes to standard error and the exit status notes it;
// otherwise the user is asked for a VI of the library (43 when cancelled).
// The VIs opened, entries or the one picked, are reported by the shell
// when they fail, which fails no walk. A path that cannot be made stops
// the walk with its error. The path stays the caller's.
[[nodiscard]] MgErr OpenLibraryTopLevelVIs(Path library, int32 flags);
// The next event for a mouse-tracking loop, waiting up to wait ms for one
// (a null event when none came); taken outside VI code and with the
// inside-tracking flag down, both restored. Exported.
ZR_EXPORT void WGetTrackEvent(WEventRec *event, int32 wait);
// The application's event filter (installed by MGInitAppGlobals): 1 holds
// the queue entry, 0 delivers it.
int32 ZRMainEventFilter(const void *entry);
// Called whenever a VI window closes: 1 at once while a VI panel other
// than the clipboard VI's is open; otherwise, started by automation 1,
// started as an application the result of posting the quit request, else 0.
int32 QuitWhenLastVIClosed(void);
// The VI in memory of that name (letter case aside), or NULL.
ZR_EXPORT VI *FindVIByName(ConstPStr name);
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

// The hidden window that off-screen drawing makes the port (0 before the
// start and after the shutdown).
WindHandle ZRUtilityWindow(void);

// The engine's memory purge: drops what can be made again (the 3-D
// renderer's cached renderings first) and answers the bytes freed.
int32 ZRPurgeMemory(void);
