// Load and Unload of scales: the place of the scale's private data and,
// in VIs that stored it, the scale's text list (read as the next
// sub-resource).
#include "panel/objects/panel_load_internal.h"
#include "zr/memory.h"

using namespace panelload;

namespace {
constexpr int32 kScaleTextsAt = offsetof(PanelScale, format);
}  // namespace

MgErr ScaleLoad(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, offsetof(PanelScale, priv) + int32(sizeof(PanelDSPlace)))) return kErrNone;
  // Objects of older VIs end before the text list.
  const bool holdsTexts = Holds(heap, object, kScaleTextsAt + 4);
  if (holdsTexts) *PanelRecord<UHandle>(heap, object + kScaleTextsAt) = nullptr;
  if (const MgErr err = LoadDSPlace(heap, object, offsetof(PanelScale, priv))) return err;
  if (!holdsTexts || LoadingVersion() < kVersionScaleStrings) return kErrNone;
  UHandle texts = nullptr;
  if (const MgErr err = ReadLongString(heap, &texts)) return err;
  *PanelRecord<UHandle>(heap, object + kScaleTextsAt) = texts;
  return kErrNone;
}

MgErr ScaleUnload(ObjHeap heap, int32 object) {
  if (!Holds(heap, object, kScaleTextsAt + 4)) return kErrNone;
  AZDisposeHandle(*PanelRecord<UHandle>(heap, object + kScaleTextsAt));
  *PanelRecord<UHandle>(heap, object + kScaleTextsAt) = nullptr;
  return kErrNone;
}
