// What the VI records need of the front-panel core and of the run-time
// panel notices: the data space bound to a panel, the panel window's event
// procedure, the engine's current heap, the panel's range states and
// auxiliary objects, and the run-state notice of a running VI's panel.
#pragma once

#include "zr/events.h"
#include "zr/objheap.h"
#include "zr/types.h"

struct VI;

// The data space bound to the panel (its root record's word), or NULL.
UHandle GetFPHeapDataSpace(ObjHeap heap);
// The panel window's event procedure; its reference value is the heap. A
// close request closes the VI's window (CloseVIWindow with flags 0).
int32 PanelWindowProc(WEventRec *event, intptr_t heap);
// Closes the VI window of the panel heap (flags: CloseInstrument's force).
MgErr CloseVIWindow(ObjHeap heap, int32 flags);

// The heap the user interface works on (the panel under edit or in the
// front), NULL when none; a disposed heap must not stay current.
ObjHeap CurrentHeap(void);
void SetCurrentHeap(ObjHeap heap);

// Recomputes the out-of-range state of the panel's range-checked objects
// (recheck: from their values, else from the stored states): 1 when any
// is out of range. No object is range-checked until the range-checking
// controls exist, so it records the call and answers 0.
int32 CheckPanelRanges(ObjHeap heap, int32 panel, int32 recheck);
// Before a closed panel's heap goes: detaches the first auxiliary panel
// object that asks to be detached (1), else 0. None asks yet; recorded.
int32 FPDetachAuxObject(ObjHeap heap);
// When a panel heap goes: releases what the VI keeps for the panel beside
// the heap, the auxiliary panel record among it.
void FPReleasePanelAux(ObjHeap heap);

// Readies the root record of a panel heap just loaded for the VI: a new
// cleared 256-byte block attached and the VI recorded (the words that mean
// something in memory only were cleared when the image was read). 0, or 2.
[[nodiscard]] MgErr FPInitPanelRoot(ObjHeap heap, VI *vi);

// Performs an operation on a panel object: 0, or 53 for an operation the
// object does not perform.
enum : int32 {
  kPanelOpFontCheck = 21,  // fit the texts to the fonts they are drawn with
  kPanelOpPostLoad = 55,   // the panel's own step after its VI loaded
};
[[nodiscard]] MgErr PanelObjectOperation(ObjHeap heap, int32 object, int32 operation);

// Tells a running VI's panel to show its run state (until the run-time
// side handles it the notice is only recorded).
void PanelRunStateOnUI(VI *vi);
// Resets the indicators of a front-panel heap to their defaults at the
// start of a run (ResetAtRun of its Front Panel); other heaps are left
// alone.
void ClearIndicators(ObjHeap panel);
struct PanelNoticeRecord {
  int32 runStates;       // PanelRunStateOnUI calls
  int32 rangeChecks;     // CheckPanelRanges calls
  int32 lastRangeRecheck;
  int32 auxDetaches;     // FPDetachAuxObject calls
};
PanelNoticeRecord RecordedPanelNotices(void);
void ResetRecordedPanelNotices(void);
