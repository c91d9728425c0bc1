// The key slots of a dialog panel, least form: no key is bound to a panel
// object yet. The mouse-over pair, which panel mouse tracking sets.
#include "zr/control_looks.h"
#include "zr/debug.h"
#include "zr/objheap.h"

MouseOverPair gMouseOver = {nullptr, 0};

int32 DlgGetHotKeyItem(ObjHeap heap, int32 slot, int32 *object) {
  if (object) *object = 0;
  if (!heap || (*heap)->kind != kObjHeapFrontPanel || slot < 0 || slot >= kDlgHotKeySlots) {
    DWarn("DlgGetHotKeyItem: no key slot %ld of this heap", long(slot));
    return 0;
  }
  return 0;
}
