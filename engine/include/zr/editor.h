// What the manager needs of the dialog and VI document services.
#pragma once

#include "zr/objheap.h"
#include "zr/path.h"
#include "zr/resources.h"
#include "zr/run_time_cleanup.h"
#include "zr/types.h"

// 1: allocates the permanent tables of the editor services; 0: frees them.
void AppAZPermAlloc(int32 start);
// Frees the buffers of the default printer set-up at shutdown.
void PrintBuffersFinish(void);
// 0 when name is a valid name for a file in folder (skip is the file
// manager's skip flag); otherwise 1, with item 1 of the engine's string
// list 11500 in message when one is given.
[[nodiscard]] MgErr FNameCheck(ConstPStr name, Path folder, int32 skip, PStr message);

// The tags stores of a VI (zr/vi_tags.h) as the object heap and the
// loader use them. Drops the tags of an object being disposed.
void VITagsDropObject(VI *vi, ObjHeap heap, int32 object);
// Gives copy, the copy of object in destHeap, the tags of object (into
// the store of destHeap's VI); without memory the copy goes without them.
void VITagsCopyObject(VI *vi, ObjHeap heap, int32 object, ObjHeap destHeap, int32 copy);
// Reads the VI's tags ('VITS' id of its file, in the form of the VI's
// version) into its tag list: 0 (also without tags), the resource
// manager's or the reader's error.
[[nodiscard]] MgErr VITagsReadFromFile(VI *vi, ResRefnum file, int32 id);
// Drops the tags of every object of a heap of the VI that is going.
void VITagsDropHeap(VI *vi, ObjHeap heap);
// Frees the VI's tag list and object registry.
void VITagsDisposeStore(VI *vi);
// The calls of the two above are recorded, for the code that asks for them.
struct VITagsRecord {
  int32 heapDrops;
  ObjHeap lastHeap;
  int32 storesDisposed;
  VI *lastStoreOwner;
};
VITagsRecord RecordedVITags(void);
void ResetRecordedVITags(void);

// Ends text entry in the control holding the panel's key focus. Panels
// take no key focus yet: the calls are recorded.
void FinishKeyFocusEdit(ObjHeap heap);
struct KeyFocusEditRecord {
  int32 finished;
  ObjHeap lastHeap;
};
KeyFocusEditRecord RecordedKeyFocusEdits(void);
void ResetRecordedKeyFocusEdits(void);
// Tells the scale-to-fit logic that the VI's panel changed: when the VI is
// the current scale-to-fit VI and idle, its panel is fitted again.
void ScaleToFitNotifyChange(VI *vi);

// ---------------------------------------------------------------------
// VI state and the cleanup table.
// Sets the low 4 bits of the VI's execution state.
void SetVIExecState(VI *vi, int32 state);
// Chooses the menu bar of the VI's panel window (none exist yet).
void SetVIWindowMenuBar(VI *vi);
// Redraws the display of the VI's run state (no VI windows are drawn yet:
// only counted, VIStateDisplayRefreshCount). An idle VI with a reason not
// to run becomes broken (execution state 0), and so do its idle callers,
// which get viFlags 0x8 (a subVI is broken).
void VIRefreshStateDisplay(VI *vi);
int32 VIStateDisplayRefreshCount(void);
// Records a document modification of the VI (or none) and heap with the
// mask: the run-time engine keeps the mask in the VI's modFlags and
// writes it to the debug log. 0.
MgErr MarkVIModified(VI *vi, ObjHeap heap, uInt32 mask);
// The cleanup table: procedures held for a VI until it is released.
[[nodiscard]] MgErr CleanupTblAdd(VI *vi, CleanupProcPtr procedure, UPtr argument);
enum : int32 { kCleanupRunForVI = 7 };
// Mode 7: runs and removes every entry held for the VI: how many ran.
int32 CleanupTblSet(int32 mode, VI *vi);
// Alerts: with no dialogs yet the message goes to the debug log. The
// two-button alert answers 0 (the second, cautious button).
void OneButtonAlert(const char *message, const char *button);
int32 TwoButtonAlert(const char *message, const char *button1, const char *button2);
// An error code as a one-button alert with an optional detail line; code
// 0 shows nothing.
void ShowErrorAlert(MgErr code, ConstPStr detail);
// The engine's switch that keeps error alerts from being shown (set while
// it does work whose failures its caller reports); setting answers the
// previous state, for the caller to restore.
bool ErrorAlertsSuppressed(void);
bool SetErrorAlertsSuppressed(bool on);

// ---------------------------------------------------------------------
// Dialogs through a scripted-answer seam. No dialog is drawn yet: each
// call takes the next answer a test scripted for it, and without one it
// answers as the user who cancels (an alert: its second button).
enum : int32 { kFileDialogNested = 6 };
// File or folder dialog with the prompt, the filter and the path it starts
// at: 0 with the chosen path copied into chosen, 43 cancelled, 6 when a
// dialog is already up, 1 for a NULL chosen path.
[[nodiscard]] MgErr FileDialog(ConstPStr prompt, int32 filter, Path start, Path chosen);
// The preferences dialog opened at a page with a folder to add.
void PrefsDialogOpenPage(int32 page, Path folder);
// The script: answers are taken first in, first out; chosen is copied.
void DlgScriptFileAnswer(MgErr result, Path chosen);
void DlgScriptAlertAnswer(int32 answer);
// Forgets unused answers and the record of what was shown.
void DlgScriptReset(void);
// What was shown since the last reset: file dialogs with the last prompt
// and filter, and the preferences pages opened with their folder.
int32 DlgScriptFileDialogsShown(void);
int32 DlgScriptLastFilter(void);
ConstPStr DlgScriptLastPrompt(void);
int32 DlgScriptPrefsPagesOpened(void);
Path DlgScriptLastPrefsFolder(void);  // owned by the script
// The next scripted alert answer, or the fallback when none is left.
int32 DlgScriptTakeAlertAnswer(int32 fallback);

// ---------------------------------------------------------------------
// The VI-state services that running VIs use. States are the low 4 bits
// of execState (zr/vi_run.h); only their order of calls is the run's.
// Non-zero when the VI may not run (no runnable code, or broken).
int32 VIPrepareRun(VI *vi, Bool32 topLevel);
// Low two bits 2 (run top level), keeping the reservation bit.
void VIMarkRunning(VI *vi);
// Low two bits 1 (idle), keeping the reservation bit.
void VIMarkIdle(VI *vi);
// Mode 0 reserves (state bit 4, count + 1: the new count); mode 1 ends a
// reservation display (nothing to show: the count).
int32 VIReserve(VI *vi, int32 mode);
// Count - 1 (never below 0); at 0 the VI is idle and unreserved: the new
// count.
int32 VIUnreserve(VI *vi);
void VISetSuspended(VI *vi);   // state 7
void VISetRetrying(VI *vi);    // state 9
void VISetResuming(VI *vi);    // state 12
void VISetPausedByCaller(VI *vi);
// Whether a caller of the VI, or a caller of one, is paused by its caller
// or suspended.
bool VICallerPaused(VI *vi);
// Whether a suspended VI can be resumed (it is in state 7).
bool VIResumable(const VI *vi);
void VIPauseOn(VI *vi);   // instrState 0x400
void VIPauseOff(VI *vi);
void VIClearDebugFlag(VI *vi);  // instrState 0x40
// No panel is locked yet.
bool VIPanelIsLocked(const VI *vi);
void UpdateVIWindowStyle(VI *vi);
void ReleaseKeyFocus(VI *vi);
// The alert that lists a VI's missing or broken subVIs.
void ShowMissingSubVIsAlert(VI *vi);
// Runs the clean-up procedures registered for the VI's top-level run,
// then the cleanup table's entries held for the VI.
void RunCleanupProcs(VI *vi);
// The finish of a run that ended aborted: runs the clean-up procedures
// registered for the VI's top-level run to run after a reset.
void RunIdleCleanupProcs(VI *vi);
// When no VI runs as a top-level VI any more, clears the note that a VI
// ran (AnyVIHasRun), so the main loop stops expecting VI work. Answers 0.
int32 IdleCheck(void);
// Dialog VIs: the panel-only VIs of dialogs.
bool IsDialogKindVI(const VI *vi);

// The engine's open dialogs: a dialog opened is registered with the
// procedure that closes it (0; 1 for a null procedure) and unregistered
// when it closes by itself; CloseOpenDialogs closes every one still open,
// last opened first (at shutdown).
typedef void (*DialogCloseProc)(void *dialog);
[[nodiscard]] MgErr RegisterOpenDialog(DialogCloseProc close, void *dialog);
void UnregisterOpenDialog(void *dialog);
void CloseOpenDialogs(void);
int32 OpenDialogCount(void);

// Dialogs loaded from the engine's resources. None can be drawn yet: a
// load fails unless a test scripted it to succeed; a loaded dialog records
// what was done to it.
struct DialogRec {
  int32 id;
  bool shown;
  bool onScreen;  // false while placed off screen
  int32 moves;
  int32 steps;
  char text[256];  // of the one text control set
  int32 textControl;
};
typedef DialogRec *DialogRef;
DialogRef DlgLoad(int32 id);
void DlgSetCtrlText(DialogRef dlg, int32 control, const char *text);
void DlgMoveOffScreen(DialogRef dlg);
void DlgMoveToCentre(DialogRef dlg);
void DlgShow(DialogRef dlg);
void DlgBoxStep(DialogRef dlg);
void DlgUnload(DialogRef dlg);
// The busy cursor: shown (step) and restored.
void BusyCursorStep(void);
void BusyCursorRestore(void);
// The script: the next count loads succeed; what the last loaded dialog
// ended as (kept after its unload until the next load).
void DlgScriptLoads(int32 count);
const DialogRec *DlgScriptLastDialog(void);
