// The least form of blinking panel objects, which the front panel's window
// timers replace.
// The blink slot of the panels' blinking objects. Windows have no timers
// yet, so starting the blink timer is counted instead of done; the count
// of blinking objects is kept as the panels are loaded.
#include "zr/debug.h"
#include "zr/obj_class.h"
#include "zr/panel_blink.h"
#include "zr/vi.h"

namespace {
constexpr int32 kBlinkSlot = 1;
const uInt8 kListClass[] = "\x04" "List";

BlinkSlot gSlot = kBlinkSlotAtStart;
int32 gTimerStarts = 0;

// The count of the panel's blink list; 0 when the VI has none or its word
// names no list object of the heap.
int32 BlinkListCount(ObjHeap heap, const VI *vi) {
  const int32 list = vi->blinkList;
  if (list <= 0 || !ObjHeapIsObject(heap, list) || GetObjSize(heap, list) < 4) return 0;
  if (!ObjIsKindOf(heap, list, ClassIDFromName(kListClass))) return 0;
  const int32 count = *reinterpret_cast<const int32 *>(reinterpret_cast<const uInt8 *>(*heap) + list);
  return count > 0 && count <= (GetObjSize(heap, list) - 4) / 4 ? count : 0;
}
}  // namespace

void UpdateBlinkTimeRect(ObjHeap heap) {
  const VI *vi = heap ? ObjHeapOwnerVI(heap) : nullptr;
  if (!vi || (*heap)->kind != kObjHeapFrontPanel) return;
  if (vi->kind != kVIKindTopLevel && vi->kind != kVIKindTopLevelAlt) return;
  const int32 count = BlinkListCount(heap, vi);
  if (count == 0) return;
  const bool wasIdle = gSlot.count == 0;
  gSlot.count += count;
  if (wasIdle) StartBlinkTimer(kBlinkSlot);
}

void StartBlinkTimer(int32 slot) {
  if (slot != kBlinkSlot) {
    DbgMsg("blink", __LINE__, "", kDbgInternal).Printf("StartBlinkTimer::speed problem");
    return;
  }
  if (gSlot.count < 1) return;
  gSlot.stopPending = 0;
  ++gTimerStarts;
}

BlinkSlot BlinkSlotState(void) { return gSlot; }
void ResetBlinkSlot(void) {
  gSlot = kBlinkSlotAtStart;
  gTimerStarts = 0;
}
int32 BlinkTimerStarts(void) { return gTimerStarts; }
