// Finding a control's unit label and reading and writing its text.
#include "data/type_heap/type_heap.h"
#include "exec/units/units_internal.h"
#include "zr/debug.h"
#include "zr/obj_class.h"
#include "zr/panel_object.h"
#include "zr/panel_text.h"

namespace {

// Scales of graphs and charts and the owner's parts holding their labels.
struct GraphScaleLabel {
  int16 scalePart;
  int16 labelPart;
};
// Each pair is scale part, then label part: a scale with part number 19 has its label in the
// owner's part 72.
constexpr GraphScaleLabel kGraphScaleLabels[] = {{18, 71}, {19, 72}, {68, 73}};

// Owner chains are short; a longer one is a damaged heap (or a loop).
constexpr int32 kMaxOwnerDepth = 64;
// Limits how many array and cluster levels UnitControlValueType goes down.
constexpr int32 kMaxTypeDepth = 32;

}  // namespace

// A scale's label is looked up in its owner, another control's in the control itself and then up
// its owners. graphScale is set once the scale part is recognised, even if the label is then not
// found, so callers must test the result as well.
int32 UnitLabelPartOf(ObjHeap heap, int32 control, bool *graphScale) {
  *graphScale = false;
  if (!ObjHeapIsObject(heap, control) || GetObjSize(heap, control) < int32(sizeof(PanelPart))) return 0;
  if (ObjIsKindOf(heap, control, kClassGraphChart) || ObjIsKindOf(heap, control, kClassScale)) {
    const PanelPart *part = PanelPartOf(heap, control);
    for (const GraphScaleLabel &pair : kGraphScaleLabels) {
      if (part->partId != pair.scalePart) continue;
      *graphScale = true;
      // The part index picks the label belonging to this very scale: the scale with index 1 gets
      // the label with index 1.
      return FindPart(heap, PanelOwner(heap, control), pair.labelPart, part->partIndex);
    }
    return 0;
  }
  int32 object = control;
  for (int32 depth = 0; object && depth < kMaxOwnerDepth; ++depth) {
    if (const int32 label = FindPart(heap, object, kPartUnitLabel, 0)) return label;
    // The top-level part has itself been searched by now, so the climb ends without going to its
    // owner.
    if (PanelPartOf(heap, object)->partId == kPartTopLevel) break;
    object = PanelOwner(heap, object);
  }
  DWarn("%lx, %lx didn't have a unit label", long(uintptr_t(heap)), long(control));
  return 0;
}

// Goes down through array elements and the first element of each cluster to the first type that is
// neither. An array of clusters that begin with a DBL gives that DBL; an empty cluster or too deep
// a nesting gives null.
const TypeDesc *UnitControlValueType(ObjHeap heap, int32 control) {
  if (!ObjHeapIsObject(heap, control) || !ObjIsKindOf(heap, control, kClassDataDisplayObject) ||
      GetObjSize(heap, control) < int32(sizeof(PanelDDO)))
    return nullptr;
  const TypeDesc *td = FindTypeIDTD(heap, PanelRecord<PanelDDO>(heap, control)->typeId, 0);
  for (int32 depth = 0; td && depth < kMaxTypeDepth; ++depth) {
    td = TDPSkipNames(td);
    if (TDCode(td) == TypeCode::Array) {
      td = TDPArrayElement(td);
    } else if (TDCode(td) == TypeCode::Cluster) {
      td = TDCount(td) > 0 ? TDPFirstElement(td) : nullptr;
    } else {
      return td;
    }
  }
  return nullptr;
}

bool UnitReadLabelText(ObjHeap heap, int32 label, PStr text) {
  const LStrHandle stored = label ? TextPartText(heap, label) : nullptr;
  if (!stored) return false;
  // When fitting reports a change, the fitted text is stored back in the label, so the label shows
  // what is parsed. A failed write does not alter the result.
  if (UnitLabelFitText((**stored).str, (**stored).cnt, text)) UnitWriteLabelText(heap, label, text);
  return true;
}

int32 UnitWriteLabelText(ObjHeap heap, int32 label, ConstPStr text) {
  return TextPartReplace(heap, label, text + 1, text[0], 0, 0);
}

// Byte 0 of the text is its length, so parsing starts at byte 1 and ends after that many bytes. A
// result of 0 means success.
int32 UnitParseLabelText(ConstPStr text, UnitRecord *out, int32 *prefixExponent) {
  const uInt8 *cursor = text + 1;
  return UnitParse(&cursor, text + 1 + text[0], out, false, prefixExponent);
}
