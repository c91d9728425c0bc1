// Least forms of the VI document services that panel drawing uses, which
// the editor's services replace: undo recording (the run-time engine
// records none, so suppressing it is only counted), the panel's object
// bounds, and the size box and overlay image of panel windows, which do
// not exist yet.
#include <algorithm>

#include "zr/obj_class.h"
#include "zr/panel_draw.h"
#include "zr/panel_editor.h"

namespace {
int32 gUndoSuppressed = 0;
int32 gBoundsInvalidations = 0;
DisplayValRecord gDisplayVals;
}  // namespace

int32 ObjDisplayValNoUndo(ObjHeap heap, int32 object, const void *oldData, const void *newData) {
  const int32 suppressed = SuppressUndo(heap);
  ++gDisplayVals.calls;
  gDisplayVals.lastObject = object;
  gDisplayVals.lastNew = newData;
  gDisplayVals.undoSuppressed = UndoSuppressed();
  const int32 result = oDisplayVal(heap, object, ObjArg(oldData), ObjArg(newData));
  if (suppressed) ResumeUndo(heap);
  return result;
}

int32 SuppressUndo(ObjHeap /*heap*/) {
  if (gUndoSuppressed) return 0;
  gUndoSuppressed = 1;
  return 1;
}
void ResumeUndo(ObjHeap /*heap*/) { gUndoSuppressed = 0; }

int32 ObjSetSizeNoUndo(ObjHeap heap, int32 object, int32 distance) {
  const int32 suppressed = SuppressUndo(heap);
  const int32 err = oOffset(heap, object, ObjArg(distance));
  if (suppressed) ResumeUndo(heap);
  return err;
}
Bool32 UndoSuppressed(void) { return gUndoSuppressed != 0; }

void GetPanelBounds(ObjHeap heap, Rect *rect) {
  *rect = Rect{0, 0, 0, 0};
  const int32 panel = PanelFrontPanelOf(heap);
  if (panel) (void)oGetBounds(heap, panel, ObjArg(rect), 0);
}

void InvalPanelBounds(ObjHeap /*heap*/) { ++gBoundsInvalidations; }
int32 PanelBoundsInvalidations(void) { return gBoundsInvalidations; }

int32 SizeBoxRect(ObjHeap /*heap*/, Rect *rect) {
  *rect = Rect{0, 0, 0, 0};
  return 0;
}

int32 PanelOverlay(ObjHeap /*heap*/, Rect *rect, ImageID *image) {
  *rect = Rect{0, 0, 0, 0};
  *image = 0;
  return 0;
}

DisplayValRecord RecordedDisplayVals(void) { return gDisplayVals; }
void ResetRecordedDisplayVals(void) { gDisplayVals = {}; }
