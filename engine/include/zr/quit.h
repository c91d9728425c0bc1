// When and how the application ends: the quit notifications, the quit
// requests, the quit sequence, and the plug-in VIs that may take over the
// About, Open and Quit commands.
#pragma once

#include "zr/path.h"
#include "zr/types.h"

struct VI;

// Inserts (install non-zero) or removes the occurrence cookie item of the
// quit-notification list, creating the list and the shared quit occurrence
// first; the shared occurrence is stored in *occurrence when given. 0; 2
// when the list cannot be made or grown; 42 for an item not in the list.
// Any thread: the list is changed under the lock the quit sequence reads
// it under. Exported.
ZR_EXPORT MgErr InstallQuitNotification(uInt32 item, int32 install, uInt32 *occurrence);
// The quit request of a VI (any thread): started as an application, sets
// the quit-requested-by-VI flag and posts the quit request; otherwise 0.
MgErr QuitIfStandalone(void);
// 1 when a VI other than the clipboard VI has its panel window open.
int32 AnyVIPanelOpen(void);
// Posts, unique, the quit sequence (0, 0) to the main thread.
void PostQuitMessage(void);
// PostQuitMessage when no VI panel is open.
void QuitIfNoVIOpen(void);
// Started by automation and idle (no panel, no front window): quits.
void QuitAutomationIfIdle(void);
// The quit sequence: 0 after the main loop was told to quit, else what
// QuitWhenLastVIClosed answers. Main thread.
int32 QuitSequence(int32 ask, int32 force);
// The help command's text dialog (dialog and text 1202 of the resources).
void ShowTextDialog(void);
// Plug-in VIs: 3 About, 5 Open, 7 Quit.
enum : int32 { kPluginAbout = 3, kPluginOpen = 5, kPluginQuit = 7 };
// Opens (call flag 0) or calls for its decision (call flag 1) plug-in
// number; 2 when its path cannot be built.
MgErr RunPluginVI(int32 number, VI **vi, int32 call, int32 reserved, Bool32 *decision);
// Calls the VI of path for the one boolean output named by item 2 of
// string list 18401.
MgErr CallPluginVI(Path path, Bool32 *decision);
// The engine folder's "plugins" + item number of string list 18400; null
// when it cannot be built (the caller disposes the path).
Path GetPluginVIPath(int32 number);
// While the main loop runs: SIGINT, SIGTERM and SIGHUP run the quit
// sequence once, without asking (a second one ends the process at once),
// and the run's exit status becomes 128 + the signal's number.
void StartQuitSignals(void);
// From now on no quit signal is taken (one under way is still handled);
// StopQuitSignals then waits for the end of their thread.
void StopTakingQuitSignals(void);
void StopQuitSignals(void);
// Posts the quit request of an application whose last VI closed; that
// quit is dropped when a VI opened or a document came meanwhile.
MgErr PostQuitAfterLastVI(void);
// Quit-sequence state, for the shell's own use and tests.
bool QuitRequestedByVI(void);
bool QuitPending(void);
bool QuitInProgress(void);
