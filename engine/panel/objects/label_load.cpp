// Load and Unload of labels: the text record of a label (read as the next
// sub-resource), the item texts of a multi-label and the display format of a
// numeric text display. A label's sub-resources are read in a fixed order,
// which gives each its id: a multi-label's item texts (when stored) come
// before its text record, a numeric text display's format after it.
#include "panel/objects/panel_load_internal.h"
#include "zr/memory.h"
#include "zr/text_record.h"

using namespace panelload;

namespace {

constexpr int32 kNumericLabelFormatAt = offsetof(PanelNumericLabel, format);

MgErr LoadTextRecord(ObjHeap heap, int32 object) {
  TextRecHandle text = nullptr;
  const MgErr err = TLoad(LoadingFile(heap), nullptr, NextCustomPictId(), &text, false);
  PanelRecord<PanelLabel>(heap, object)->text = text;
  return err;
}

void DisposeHandleAt(ObjHeap heap, int32 object, int32 at) {
  AZDisposeHandle(*PanelRecord<UHandle>(heap, object + at));
  *PanelRecord<UHandle>(heap, object + at) = nullptr;
}

}  // namespace

MgErr LabelLoad(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelLabel))) return kErrNone;
  PanelRecord<PanelLabel>(heap, object)->text = nullptr;
  if (const MgErr err = CosmeticLoad(heap, object)) return err;
  if (PanelOwner(heap, object) == 0) {
    PL_PRINTF("LabelMeth::Load - Label has no owner - label load aborted.");
    return kErrNone;
  }
  return LoadTextRecord(heap, object);
}

MgErr LabelUnload(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelLabel))) return kErrNone;
  TDispose(PanelRecord<PanelLabel>(heap, object)->text);
  PanelRecord<PanelLabel>(heap, object)->text = nullptr;
  return CosmeticUnload(heap, object);
}

MgErr MultiLabelLoad(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelMultiLabel))) return kErrNone;
  // The stored word says whether item texts were saved.
  const bool itemsStored = *PanelRecord<int32>(heap, object + offsetof(PanelMultiLabel, items)) != 0;
  PanelRecord<PanelMultiLabel>(heap, object)->items = nullptr;
  PanelRecord<PanelLabel>(heap, object)->text = nullptr;
  if (const MgErr err = CosmeticLoad(heap, object)) return err;
  if (itemsStored) {
    UHandle items = nullptr;
    if (const MgErr err = ReadStringTable(heap, &items)) return err;
    PanelRecord<PanelMultiLabel>(heap, object)->items = items;
  }
  return LoadTextRecord(heap, object);
}

MgErr MultiLabelUnload(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, sizeof(PanelMultiLabel))) return kErrNone;
  DisposeHandleAt(heap, object, offsetof(PanelMultiLabel, items));
  return LabelUnload(heap, object);
}

MgErr NumericLabelLoad(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, kNumericLabelFormatAt + 4)) return kErrNone;
  *PanelRecord<UHandle>(heap, object + kNumericLabelFormatAt) = nullptr;
  if (const MgErr err = LabelLoad(heap, object)) return err;
  if (PanelOwner(heap, object) == 0) return kErrNone;  // the label's load was aborted
  UHandle format = nullptr;
  if (const MgErr err = ReadLongString(heap, &format)) return err;
  *PanelRecord<UHandle>(heap, object + kNumericLabelFormatAt) = format;
  return kErrNone;
}

MgErr NumericLabelUnload(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, kNumericLabelFormatAt + 4)) return kErrNone;
  DisposeHandleAt(heap, object, kNumericLabelFormatAt);
  return LabelUnload(heap, object);
}
