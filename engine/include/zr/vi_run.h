// Running, pausing, aborting and resetting VIs; the code messages into a
// data space's procedure table; what runs hand to the main thread.
#pragma once

#include "zr/types.h"

struct VI;
struct WEventRec;

// Execution states (the low 4 bits of a VI's execState): the public state
// in the low two bits, 4 added while reserved for calling under a running
// top-level VI, 8 while paused by a caller; 7, 9 and 12 belong to
// suspended calls.
enum : int32 {
  kVIStateBad = 0,
  kVIStateIdle = 1,
  kVIStateRunTopLevel = 2,
  kVIStateRunning = 3,
  kVIStateReserved = 4,
  kVIStateSuspended = 7,
  kVIStatePausedByCaller = 8,
  kVIStateRetrying = 9,
  kVIStateResuming = 12,
};
inline int32 VIExecStateOf(const int32 execState) { return execState & 0xF; }
// instrState bits of running: 0x400 pause on (the pause button), 0x40
// debugging flag, 0x400800 refuse a run.
enum : uInt32 { kInstrPaused = 0x400, kInstrDebugFlag = 0x40, kInstrRefusesRun = 0x400800 };
// viFlags2 bits that keep a VI on the local engine when a target is attached.
constexpr uInt32 kVI2RunLocally = 0xC000000;
enum : MgErr {
  kErrVINotRunnable = 1000,
  kErrPanelNotOpen = 1001,
  kErrPanelControl = 1002,
  kErrVIBroken = 1003,
  kErrNoTarget = 1026,
  kErrWrongVIKind = 1035,
};
// Run modes: -1 always runs on the local engine.
constexpr int32 kRunModeLocal = -1;

// The execution-target manager: each call goes to the local executor
// while no target is attached. RunVI starts the VI of the data space (or
// continues it, with continueFlag); the VI form runs the VI's own data
// space without continuing.
[[nodiscard]] MgErr RunVI(UPtr ds, Bool32 continueFlag, int32 mode);
[[nodiscard]] MgErr RunVI(VI *vi, int32 mode);
// What a VI that cannot start answers: 1003 when it is broken (execution
// state 0, or code that cannot run), else 1000.
MgErr VINotRunningError(const VI *vi);
MgErr PauseVIByManager(VI *vi);
MgErr AbortVIByManager(VI *vi);
void ClearDebugByManager(VI *vi);

// The local executor's steps.
[[nodiscard]] MgErr DoRunCommand(UPtr ds, Bool32 continueFlag, int32 mode);
[[nodiscard]] MgErr StartVI(UPtr ds);
[[nodiscard]] MgErr LocalGoRights(VI *vi, UPtr ds);
void StartRootClump(UPtr ds, int32 priority, Bool32 schedule);
void StartVIUnchecked(UPtr ds);
void ContinueVI(VI *vi);
void ResumeVI(VI *vi);
[[nodiscard]] MgErr AbortVI(UPtr ds, Bool32 wait);
void AbortButtonAction(VI *vi);
MgErr PauseButtonAction(VI *vi);
void ClearDebugAction(VI *vi);
// States 2, 7, 9 and 12; a reentrant VI whose panel's data space has a
// caller; a VI idle (1, 5, 13) on its own data space with a run pending
// (instrState 0x400).
bool IsVIBusy(const VI *vi);
// Reserves the VI's subVIs, last to first, going into a subVI whose
// reservation count became 1; UnreserveSubVIs undoes it.
void ReserveSubVIs(VI *vi);
void UnreserveSubVIs(VI *vi);

// Resets. Reset stops the run of the data space (its root element, or the
// whole data space in state 9); with wait it returns once every started
// reset completed (WaitReset). The VI form resets the VI's own data space.
MgErr Reset(UPtr ds, Bool32 wait);
MgErr Reset(VI *vi, Bool32 wait);
// Runs until every reset completed, showing the reset dialog once the
// reset lasts longer than the configured delay.
void WaitReset(VI *vi);
// One pass over the reset list: parked elements of resetting data spaces
// go back to their queues, complete data spaces leave the list. True when
// the list is empty.
bool ResetsComplete(void);
// Elements of the data space in state 2, 3 or 4 go back on their running
// context's queue in state 0; true when no element is marked any more.
bool RequeueResetElements(UPtr ds);
// The source of milliseconds WaitReset measures the dialog's delay with
// (null: MilliSecs).
typedef uInt32 (*MilliSecsSource)(void);
void SetWaitResetClock(MilliSecsSource source);

// Gives every data space of a top-level VI (kinds 2 and 10) the highest
// priority of the data spaces that call it, starting the threads that
// priority needs; the VI's subVIs follow.
void PropagatePriority(VI *vi);
// Resets: ResetDS (routine 436, the standard entry 3) marks the data
// space entered by record as being reset by element (null: a reset
// without one). True when this call started the data space's reset; false
// when the element was only a waiter sent home or a root element marked,
// or when the reset had started already. CodeResetMsg calls entry 3 of the
// data space and clears its reset-result word.
struct QE;
struct VIEntryRec;
extern "C" int32 ResetDS(QE *element, VIEntryRec *record);
void CodeResetMsg(UPtr ds, QE *element);
// The other code messages: every one first refuses a VI without runnable
// code (Go, Retry, Resume and Reset with a DWarn and nothing done, the
// others with 2); a missing table or entry answers 1.
void CodeGoMsg(UPtr ds, QE *element);
QE *CodeRetryMsg(UPtr ds, QE *element);
QE *CodeResumeMsg(UPtr ds, QE *element);
[[nodiscard]] MgErr CodeDCOCopyInMsg(UPtr ds, int32 index, int32 argument);
[[nodiscard]] MgErr CodeDCOCopyOutMsg(UPtr ds, int32 index, void *buffer);
[[nodiscard]] MgErr CodeReleaseBuffersMsg(UPtr ds);
[[nodiscard]] MgErr CodeValidateMsg(UPtr ds);
[[nodiscard]] MgErr CodeReportErrorMsg(UPtr ds, QE *element, int32 code, int32 source);
[[nodiscard]] MgErr CodeCheckMsg(UPtr ds);
[[nodiscard]] MgErr CodeControllerDefaultMsg(UPtr ds, int32 index);
// Entry 11 with (index, 1): the panel asks the code to take note of the
// controller.
[[nodiscard]] MgErr CodeDCONotifyMsg(UPtr ds, int32 index);
[[nodiscard]] MgErr CodeLastReleaseMsg(UPtr ds);
// Readies the procedure table of a data space: entry 17 (the code's
// initialiser, the code's start plus its first word when empty) is called
// with the data space, and fills the table. 0, or 1 without initialiser.
MgErr CodeInitCodePtrsMsg(UHandle ds);
// The data spaces whose reset has started and not completed: an insert
// sets added to false when the data space is there already, and answers 2
// when the list cannot grow; a removal takes every occurrence out. The
// list is made when execution starts (2 without memory) and freed when it
// finishes.
[[nodiscard]] MgErr ResetListCreate(void);
[[nodiscard]] MgErr ResetListInsert(UPtr ds, bool *added);
bool ResetListContains(UPtr ds);
void ResetDSRemove(UPtr ds);
int32 ResetListCount(void);
void ResetListDispose(void);
// Readies a data space for its code: its priorities, execution system and
// system index from the VI, then entry 5 lays out its queue elements,
// controllers and parameter table (a VI's own data space saved by an
// engine that dropped the controllers' no-shrink flag gets it back). 2 for
// a VI without runnable code (its table is cleared), 1 without table or
// entry 5, 0 for kinds that take no initialisation, else the entry's
// result.
[[nodiscard]] MgErr CodeInitDSMsg(UHandle ds);
// Entry 12 of the procedure table: every control takes its default. The
// argument goes to a target layer. 2 for a VI without runnable code, 1
// without table or entry, else the entry's result.
[[nodiscard]] MgErr CodeSetAllDfltMsg(UHandle ds, int32 argument);

// ---------------------------------------------------------------------
// What runs of VIs hand to the main thread: VI notifications on window -2
// that carry the data space's run count as their serial (so that a
// handler can tell a stale event). Their words, by code:
//   1, 2   first the VI, second the parked element, then the data space,
//          the serial and the flag (1: bring the application forward)
//   8      first the data space, second the VI, the source of the error
//          in the data-space word, the error code in the serial word and
//          the serial in the flag word
//   9      first the VI, the entry (8) or exit (4) in the flag word
//   others first the data space, second the element, the word, the serial
struct ExecCtx;
struct QE;

enum : int32 {
  kRunCodeOpenPanel = 1,      // a call parked to open the callee's panel (word: 1 when handed the value 8)
  kRunCodeClosePanel = 2,     // a call parked to close the callee's panel
  kRunCodeFinished = 6,       // a top-level run ended
  kRunCodeSuspend = 7,        // a call suspends
  kRunCodeRunError = 8,       // an error of a run to report (element: the code, word: the source)
  kRunCodePanelRunState = 9,  // a panel shows a subVI call starting (word 8) or ending (4)
  kRunCodeFinishCall = 11,    // a call finished with work for the main thread
};
// Posts a code to the main thread; a refused post is reported (DWarn) and
// its error returned.
[[nodiscard]] MgErr PostRunCode(int32 code, UPtr ds, intptr_t element, int32 word);
// The error report of a run (procedure entry 8 of the standard table).
void ReportRunError(UPtr ds, QE *element, int32 code, int32 source);
// Shows a subVI call on its panel: type 8 entry, 4 exit. The shown-as-
// running byte follows at once; the panel is told on the main thread (at
// once there, else through code 9).
void UpdatePanelRunState(ExecCtx *ctx, VI *vi, int32 type, UPtr ds);

// The main thread's handlers of codes 6, 7, 11 and 22 (object: the id of
// a VI reference marked closing, which is destroyed). HandleRunCode takes
// any of them: false for another code. The main event procedure handles
// codes 1, 2, 8, 9 and 18 (an abort asked for remotely, first: the VI)
// itself, calling the handlers below.
enum : int32 { kRunCodeDestroyVIRef = 22 };
bool HandleRunCode(const WEventRec *event);
void VIFinishedOnUI(UPtr ds);
// 1 when the pause was taken (the VI is suspended), 0 when a reset met it.
int32 PauseOnUI(UPtr ds);
// The report of error code at source (a controller's index negated, or a
// diagram node) in the run of ds that the run count count saw: ignored
// unless count is the run count or the one before it; shown unless the VI
// is a proxy caller or the code is 43; then, when count is still the run
// count, the run is reset. True when the report was shown.
// RunErrorMessage writes its text (string list 313 of the engine's
// resources, else the built-in wording) into out.
bool ReportRunErrorOnUI(UPtr ds, QE *element, int32 code, int32 source, int32 count);
void RunErrorMessage(UPtr ds, QE *element, int32 code, int32 source, char *out, int32 size);
void FinishCallOnUI(UPtr ds, QE *element);
// Code 9: a subVI call shown on the VI's panel: paused by its caller, or
// reserved.
void CallRunStateOnUI(VI *vi);
// Routine 457: opens the VI's panel unless the VI is reentrant.
extern "C" void OpenPanelOnCall(UPtr ds);
void MarkPanelAndClearDebug(VI *vi);
