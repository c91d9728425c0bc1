// The filter procedure of a panel that runs as a dialog. The panel's root
// record keeps the procedure and the i32 its caller asked to get back
// with every call; the VI window procedure offers each event of the
// panel's window to it first, and controls that the dialog draws or
// tracks itself (user items) send it their own events.
#pragma once

#include "zr/events.h"
#include "zr/objheap.h"
#include "zr/types.h"

// (event, dialog heap, user datum) -> nonzero when it handled the event.
typedef int32 (*DlgFilterProc)(WEventRec *event, ObjHeap dialog, int32 userDatum);

// Dialog event kinds and where their words lie: the item number and the
// item's rect (top-left and bottom-right as packed points, v in the low
// half) are the first words of the event's data.
enum : int32 {
  kDlgEvtUserItemMouse = 36,
  kDlgEvtUserItemAction = 37,
  kDlgEvtUserItemDraw = 38,
};
enum : int32 {
  kDlgEvtItemWord = 16,
  kDlgEvtTopLeftWord = 20,
  kDlgEvtBottomRightWord = 24,
};

// The first step of the VI window procedure: 1 when the panel's filter
// procedure handled the event, 0 when the window procedure goes on (no
// procedure, or the procedure left it).
int32 DlgFilterVIEvents(WEventRec *event, ObjHeap heap);
// The panel's filter procedure, null when it has none (or no root record).
DlgFilterProc DlgFilterProcOf(ObjHeap heap);
// The user datum kept for the procedure: stored, and read (0 without a
// root record).
void DlgSetData(ObjHeap dialog, int32 datum);
int32 DlgGetData(ObjHeap dialog);
