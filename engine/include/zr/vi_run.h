// Running and resetting VIs, as far as opening and closing them needs.
#pragma once

#include "zr/types.h"

struct VI;

// Starts the VI: 0 when it runs. 1003 for a VI without runnable code;
// 1000 while no VI can run (the execution kernel starts no VI yet).
[[nodiscard]] MgErr RunVI(VI *vi, int32 options);
// Stops a running VI and makes it idle; with wait, returns once it is.
MgErr Reset(VI *vi, Bool32 wait);

// Gives the data spaces of a top-level VI (kinds 2 and 10) the VI's
// priority and execution system.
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
// The data spaces whose reset has started and not completed: an insert
// answers false when the data space is there already; a removal takes
// every occurrence out.
bool ResetListInsert(UPtr ds);
bool ResetListContains(UPtr ds);
void ResetDSRemove(UPtr ds);
int32 ResetListCount(void);
// Readies a data space for its code (the code message of procedure entry
// 5): 2 for a VI without runnable code, else 0.
[[nodiscard]] MgErr CodeInitDSMsg(UHandle ds);
// Entry 12 of the procedure table: every control takes its default. The
// argument goes to a target layer. 2 for a VI without runnable code, 1
// without table or entry, else the entry's result.
[[nodiscard]] MgErr CodeSetAllDfltMsg(UHandle ds, int32 argument);
// Lays out the queue elements of a data space (entry 5 of its table), so
// that each knows its data space and index: as CodeSetAllDfltMsg answers.
[[nodiscard]] MgErr PrepareDSElements(UHandle ds);

// ---------------------------------------------------------------------
// What runs of VIs hand to the main thread: application events on window
// -2 whose object is the data space, with the element, a word and the
// data space's run count (so that a handler can tell a stale event).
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
MgErr PostRunCode(int32 code, UPtr ds, intptr_t element, int32 word);
// The error report of a run (procedure entry 8 of the standard table).
void ReportRunError(UPtr ds, QE *element, int32 code, int32 source);
// Shows a subVI call on its panel: type 8 entry, 4 exit. The shown-as-
// running byte follows at once; the panel is told on the main thread.
void UpdatePanelRunState(ExecCtx *ctx, VI *vi, int32 type, UPtr ds);
