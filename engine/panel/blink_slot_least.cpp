// The least form of blinking panel objects, which the front panel's window
// timers replace.
// The blink slot of the panels' blinking objects. Windows have no timers
// yet, so starting the blink timer is counted instead of done; the count
// of blinking objects is kept as the panels are loaded.
#include "zr/debug.h"
#include "zr/obj_class.h"
#include "zr/panel_blink.h"
#include "zr/panel_object.h"
#include "zr/vi.h"

namespace {
constexpr int32 kBlinkSlot = 1;
const uInt8 kListClass[] =
    "\x04"
    "List";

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

// The VI of a front-panel heap of a top-level VI (kinds 2 and 10), the only
// heaps with blink lists; null otherwise.
const VI *BlinkingVI(ObjHeap heap) {
  if (!heap || (*heap)->kind != kObjHeapFrontPanel) return nullptr;
  const VI *vi = ObjHeapOwnerVI(heap);
  return vi && (vi->kind == kVIKindTopLevel || vi->kind == kVIKindTopLevelAlt) ? vi : nullptr;
}

// The blinking parts of the classes that blink part by part; the classes
// that blink as a whole list none.
struct BlinkingParts {
  int32 classId;
  int16 parts[5];
  int32 count;
};
constexpr int32 kClassPlugInBlinks = 238;
constexpr BlinkingParts kBlinkingParts[] = {
    {kClassBoolean, {21, 22, 25, 86, 87}, 5},
    {kClassNumeric, {10, 41}, 2},
    {kClassColorBox, {10, 41}, 2},
    {kClassColorRamp, {10, 41}, 2},
    {kClassString, {11}, 1},
    {kClassTag, {11}, 1},
    {kClassComboBox, {11}, 1},
    {kClassRing, {10, 14, 12}, 3},
    {kClassSlide, {8001, 23, 31}, 3},
    {kClassKnob, {8001, 23, 31}, 3},
    {kClassPath, {11}, 1},
    {kClassStdTable, {8001}, 1},
    {kClassGraphChart, {8001}, 1},
    {kClassTimeStamp, {10}, 1},
    {kClassListbox, {}, 0},
    {kClassTabControl, {}, 0},
    {kClassPlugInBlinks, {}, 0},
};
}  // namespace

Bool32 PartBlinks(ObjHeap heap, int32 object, int32 partId) {
  if (!heap || !ObjHeapIsObject(heap, object)) return false;
  const int32 classId = PanelObjClass(heap, object);
  for (const BlinkingParts &row : kBlinkingParts) {
    if (row.classId != classId) continue;
    for (int32 i = 0; i < row.count; ++i)
      if (row.parts[i] == partId) return true;
    return false;
  }
  DbgMsg("blink", __LINE__, "", kDbgInternal).Printf("GetArray called with invalid ObjDPID - Oh no");
  return false;
}

int32 IsObjBlinking(ObjHeap heap, int32 object) {
  const VI *vi = BlinkingVI(heap);
  if (!vi || object == 0) return 0;
  const int32 count = BlinkListCount(heap, vi);
  const int32 *entries = reinterpret_cast<const int32 *>(reinterpret_cast<const uInt8 *>(*heap) + vi->blinkList) + 1;
  for (int32 i = 0; i < count; ++i)
    if (entries[i] == object) return kBlinkSlot;
  return 0;
}

int32 GetBlinkDrawState(ObjHeap heap, int32 object, int32 state) {
  if (state == 1 || state == 2) return state;
  if (state != 4) {
    DbgMsg("blink", __LINE__, "", kDbgWarn).Printf("wrong blink state");
    return 4;
  }
  const VI *vi = BlinkingVI(heap);
  if (!vi || !(vi->execState & 0xA) || !IsObjBlinking(heap, object)) return 4;
  return gSlot.phase == kBlinkPhaseColours ? 1 : 2;
}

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
void SetBlinkPhase(int16 phase) { gSlot.phase = phase; }
