// The saved unit label: a copy of a label's text taken before the user
// edits it, with the label part's id and index, so that the edit handling
// can relate the new unit to the old one and put the old text back. One
// slot, used on the main thread only; the next save replaces it.
#include <cstring>

#include "exec/units/units_internal.h"
#include "zr/memory.h"
#include "zr/panel_object.h"
#include "zr/panel_text.h"

namespace {

struct SavedLabel {
  LStrHandle text = nullptr;  // AZ handle
  int16 partId = 0;
  int16 partIndex = 0;
  // Which label it is: the part id and index are the same for the unit
  // labels of every control.
  ObjHeap heap = nullptr;
  int32 label = 0;
};
SavedLabel gSaved;

}  // namespace

void UnitLabelClearSaved(void) {
  if (gSaved.text) AZDisposeHandle(reinterpret_cast<UHandle>(gSaved.text));
  gSaved = SavedLabel{};
}

void UnitLabelSaveText(ObjHeap heap, int32 label) {
  UnitLabelClearSaved();
  const LStrHandle text = ObjHeapIsObject(heap, label) ? TextPartText(heap, label) : nullptr;
  if (!text || (**text).cnt < 0) return;
  UHandle copy = nullptr;
  if (AZNewHandleFromPtr(*text, &copy, int32(offsetof(LStr, str)) + (**text).cnt) != kErrNone) return;
  const PanelPart *part = PanelPartOf(heap, label);
  gSaved = SavedLabel{reinterpret_cast<LStrHandle>(copy), part->partId, part->partIndex, heap, label};
}

Bool32 UnitSavedLabel(int16 *partId, int16 *partIndex, PStr text) {
  if (!gSaved.text) return false;
  if (partId) *partId = gSaved.partId;
  if (partIndex) *partIndex = gSaved.partIndex;
  if (text) UnitLabelFitText((**gSaved.text).str, (**gSaved.text).cnt, text);
  return true;
}

bool UnitSavedLabelIsOf(ObjHeap heap, int32 label) {
  return gSaved.text && gSaved.heap == heap && gSaved.label == label;
}
