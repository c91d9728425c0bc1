// The filter procedure and user datum of a panel that runs as a dialog,
// kept in the panel's root record (words that a stored heap never
// supplies: they are cleared when a heap image is loaded, so a file can
// never name code to call), and the window procedure's first step that
// offers every event to the procedure.
#include "zr/dialog_filter.h"

#include <cstring>

#include "zr/obj_class.h"
#include "zr/vi.h"

namespace {

uInt8 *DialogRoot(ObjHeap heap) {
  if (!heap || !*heap) return nullptr;
  const int32 root = (*heap)->root;
  if (root == 0 || !ObjIsKindOf(heap, root, kClassObjHeapHdrExtension) || GetObjSize(heap, root) < kHdrExtSize)
    return nullptr;
  return reinterpret_cast<uInt8 *>(*heap) + root;
}

}  // namespace

DlgFilterProc DlgFilterProcOf(ObjHeap heap) {
  const uInt8 *root = DialogRoot(heap);
  DlgFilterProc proc = nullptr;
  if (root) std::memcpy(&proc, root + kHdrExtDialogProc, sizeof proc);
  return proc;
}

void DlgSetData(ObjHeap dialog, int32 datum) {
  if (uInt8 *root = DialogRoot(dialog)) std::memcpy(root + kHdrExtDialogData, &datum, sizeof datum);
}

int32 DlgGetData(ObjHeap dialog) {
  int32 datum = 0;
  if (const uInt8 *root = DialogRoot(dialog)) std::memcpy(&datum, root + kHdrExtDialogData, sizeof datum);
  return datum;
}

int32 DlgFilterVIEvents(WEventRec *event, ObjHeap heap) {
  const DlgFilterProc proc = DlgFilterProcOf(heap);
  if (!event || !proc) return 0;
  if (proc(event, heap, DlgGetData(heap))) return 1;
  // The cancel and quit steps of dialog VIs come with the modal dialog
  // loop; every other event goes on to the window procedure.
  return 0;
}
