// Small questions about a VI's execution state that the run window's
// toolbar, its tip texts and the state panel ask.
#pragma once

#include "zr/geometry.h"
#include "zr/objheap.h"
#include "zr/types.h"

struct VI;

// Toolbar buttons whose state is asked for, and the answers.
enum : int32 { kToolbarRunButton = 2, kToolbarAbortButton = 3, kToolbarPauseButton = 4 };
enum : int32 { kToolbarEnabled = 0, kToolbarDisabled = 2 };

// Sets *flag when the VI, or a VI that calls it directly or through other
// callers (walked from the last caller, ending once *flag is set), is a
// top-level VI (kind 2, not polymorphic) without callers whose start is
// requested but has not begun (its data space's run state 8).
void HasPendingTopLevelCaller(Bool32 *flag, VI *vi);

// The tip of the run-state item (37) of a panel: when the panel's VI is
// busy and runs as a subVI under a suspended caller, item 8 of the
// engine's string list 11720 formatted with that caller's name, into
// text (a Pascal string), answering 1; otherwise 0 and text untouched.
constexpr int32 kRunStateTipItem = 37;
int32 RunStateTipText(ObjHeap heap, int32 item, PStr text);

// The state of a toolbar button of the VI's run window: the run button is
// disabled for a VI that cannot start (state 0, or suspended (7) and
// resumable) or that a remote panel watches; the abort button is enabled
// only for a busy VI that no remote panel watches; the pause button is
// disabled in state 0. Other buttons: enabled.
int32 ToolbarButtonState(VI *vi, int32 button);

// The rectangle a dialog places itself against for an object of a panel
// heap: the Front Panel's own bounds; the content part (28) of an Array,
// Cluster, Tab Control or Radio Buttons and the frame part (9) of a
// RefNum, with *found set (such an object without that part: its own
// bounds words, *found clear); the stored rectangle of a Connector Pane,
// *found set. A Page answers its class's bounds method (over the page's own
// rectangle), any other object its own bounds words, both with *found
// clear. 1 when answered; 0 for a null argument, object 0 or a heap that
// is not a front-panel heap ('FPHP'), bounds and found then untouched.
int32 GetObjBoundsForDlg(ObjHeap heap, int32 object, Rect *bounds, Bool32 *found);
