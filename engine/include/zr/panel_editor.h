// What panel drawing asks of the VI document services: showing a value
// without undo, suppressing undo while blinking, the bounds of a panel's
// objects, the size box of its window and an overlay image.
#pragma once

#include "zr/geometry.h"
#include "zr/images.h"
#include "zr/objheap.h"
#include "zr/types.h"

// Calls the object's DisplayVal with undo recording suppressed: its
// result bits.
int32 ObjDisplayValNoUndo(ObjHeap heap, int32 object, const void *oldData, const void *newData);
// The values shown so, for tests and diagnostics.
struct DisplayValRecord {
  int32 calls;
  int32 lastObject;
  const void *lastNew;
  Bool32 undoSuppressed;  // during the last call
};
DisplayValRecord RecordedDisplayVals(void);
void ResetRecordedDisplayVals(void);
// Suppresses undo recording for the heap's VI: 1 when this call
// suppressed it (ResumeUndo then resumes it).
int32 SuppressUndo(ObjHeap heap);
void ResumeUndo(ObjHeap heap);
// Moves the object by the packed distance {v low, h high} (its Offset
// method) with undo recording suppressed: the method's error.
int32 ObjSetSizeNoUndo(ObjHeap heap, int32 object, int32 distance);
// Whether undo recording is suppressed now (tests).
Bool32 UndoSuppressed(void);
// The union of the bounds of the panel's objects.
void GetPanelBounds(ObjHeap heap, Rect *rect);
// Marks the panel's object bounds stale (computed again when next needed).
void InvalPanelBounds(ObjHeap heap);
int32 PanelBoundsInvalidations(void);
// The size-box rect of the panel's window: 1 when the window is resizable
// or has scroll bars. Panel windows keep no scroll bars or grow box of
// their own yet: 0 and an empty rect.
int32 SizeBoxRect(ObjHeap heap, Rect *rect);
// 1 with the image and its rect when the VI window shows an overlay image
// on the panel. None is shown yet: 0.
int32 PanelOverlay(ObjHeap heap, Rect *rect, ImageID *image);
