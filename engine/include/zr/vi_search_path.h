// What the loader needs of the application shell to find VI files: the VI
// search path with its symbolic entries, the special folders those entries
// name, the engine's open and no-dialog modes, whether a "corelib" folder
// stands beside the engine, and the load-progress callback.
//
// Search-path entries may be symbolic paths (zr/special_folders.h); an
// entry whose last component is "*" names its folder and every folder
// below it.
#pragma once

#include "zr/path.h"
#include "zr/special_folders.h"
#include "zr/types.h"

// ---------------------------------------------------------------------
// The VI search path.

// The list at start-up: the paths of configuration token 3 when the file
// holds them, else the five default entries "<topvi>", "<foundvi>",
// "<corelib>", "<userlib>", "<drvlib>".
[[nodiscard]] MgErr InitVISearchPath(void);
// Replaces the list by copies of the paths and records where the first
// "<foundvi>" entry of one or two components stands (-1 when absent) and
// whether it is recursive (a second component "*").
[[nodiscard]] MgErr SetVISearchPath(const Path *paths, int32 count);
int32 VISearchPathCount(void);
// Entry index, owned by the list; NULL outside 0 .. count - 1.
Path VISearchPathEntry(int32 index);
int32 VISearchPathFoundVIPosition(void);
bool VISearchPathFoundVIRecursive(void);
void DisposeVISearchPath(void);

// ---------------------------------------------------------------------
// Engine modes.

// The open mode (1: VIs are opened for running only).
int32 AppOpenMode(void);
void SetAppOpenMode(int32 mode);
// No-dialog mode: no dialog may be shown, searches that would ask the user
// give up. On until dialogs exist.
bool AppNoDialogMode(void);
void SetAppNoDialogMode(bool on);
// Whether panels of VIs of kind 7 are shown when opened (off: their
// windows are made hidden).
bool AppShowsOtherKindPanels(void);
void SetAppShowsOtherKindPanels(bool on);
// Whether a "corelib" folder stands beside the launcher (false in a
// run-time installation); recorded at start-up.
bool AppHasCoreLib(void);
void SetAppHasCoreLib(bool present);
// Whether a missing VI is looked for without asking the user (the
// "suppressFileDlgForMissingVIs" setting, always in a run-time
// installation); recorded at start-up.
bool AppSuppressesMissingVIDialog(void);
void SetAppSuppressesMissingVIDialog(bool on);

// ---------------------------------------------------------------------
// The load-progress callback.

// action 1: (name, path, class) a file is being loaded; action 2: (NULL,
// path, class) a folder is being searched. The answer 3 to 6 tells the
// search to stop (see FindVIFile); anything else goes on.
enum : int32 { kLoadProgressLoading = 1, kLoadProgressSearching = 2 };
typedef int32 (*LoadProgressProc)(void *state, int32 action, ConstPStr name, Path path, uInt32 linkClass);
// The slot: SetProgressProc installs the procedure with its data word (1)
// unless one is installed already (0); ClearProgressProc empties the slot
// and answers the data word (ending the process when the slot is empty:
// a double release). ProgressNote and ProgressStep ask the procedure with
// action 1 and 2 and answer its answer, 1 when none is installed.
int32 SetProgressProc(LoadProgressProc proc, void *data);
void *ClearProgressProc(void);
int32 ProgressNote(ConstPStr name, Path path, uInt32 linkClass);
int32 ProgressStep(ConstPStr name, Path path, uInt32 linkClass);
// The data word of the installed procedure; null when the slot is empty.
void *LoadProgressState(void);
// The procedure's answer to any action; 1 when none is installed.
int32 LoadProgressCall(int32 action, ConstPStr name, Path path, uInt32 linkClass);
// The silent flag of the load (no alerts): the previous value.
int32 LoadProgressSetSilent(int32 silent);
int32 LoadProgressSilent(void);
