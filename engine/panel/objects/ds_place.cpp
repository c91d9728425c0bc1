// The data-space place of a control after its heap was loaded. A VI with
// code keeps the offsets it was compiled with; a VI without code (or one
// whose layout is to be recomputed) finds each control's value again from
// the control's type-map offset. Either way the place comes from the file,
// so it must lie inside the data space, past its header, with the whole
// value: a place that does not fails the object's Load rather than let
// later reads and writes land outside the data space.
#include "panel/objects/panel_load_internal.h"
#include "zr/memory.h"

namespace panelload {

namespace {
bool HoldsPlace(ObjHeap heap, int32 object, const DSPlaceWords &words) {
  return Holds(heap, object, (words.dsAt > words.tdAt ? words.dsAt : words.tdAt) + 4);
}
}  // namespace

PanelDSPlace DSPlaceOf(ObjHeap heap, int32 object, const DSPlaceWords &words) {
  if (!HoldsPlace(heap, object, words)) return {0, 0};
  return {*PanelRecord<int32>(heap, object + words.dsAt), *PanelRecord<int32>(heap, object + words.tdAt)};
}

void ClearDSPlace(ObjHeap heap, int32 object, const DSPlaceWords &words) {
  if (!HoldsPlace(heap, object, words)) return;
  *PanelRecord<int32>(heap, object + words.dsAt) = 0;
  *PanelRecord<int32>(heap, object + words.tdAt) = 0;
}

MgErr LoadDSPlace(ObjHeap heap, int32 object, const DSPlaceWords &words, const HeaderRefusal &refusal) {
  if (!HoldsPlace(heap, object, words)) return kErrNone;
  const LoadTarget target = TargetOf(heap);
  const PanelDSPlace stored = DSPlaceOf(heap, object, words);
  const bool recompute = !target.vi || !target.vi->code || (target.vi->viFlags2 & kVIRecomputeLayout);
  if (stored.tdOffset == 0) {
    // No type-map offset: the control has no place to recompute; a kept
    // offset without its type cannot be checked and is not kept.
    if (stored.dsOffset != 0 && !recompute) {
      PL_INTERNAL("dsOffset %ld without a tdOffset", long(stored.dsOffset));
      return kErrBadData;
    }
    ClearDSPlace(heap, object, words);
    return kErrNone;
  }
  // The map records the padding between values, so it is walked packed.
  int32 size = -1;
  const int32 found = TDOffsetWalk(target.typeMap, stored.tdOffset, 0, &size);
  const int32 dsOffset = recompute ? found : stored.dsOffset;
  const int32 dsSize = target.dataSpace ? DSGetHandleSize(target.dataSpace) : 0;
  if (found != 0 && dsOffset < kDSFirstDataOffset) {
    PL_INTERNAL("%s", refusal.text);
    return refusal.error;
  }
  if (found == 0 || size < 0 || dsOffset > dsSize - size) {
    PL_INTERNAL("bad dsOffset %ld for tdOffset %ld, object 0x%lx", long(dsOffset), long(stored.tdOffset),
                long(object));
    return kErrBadData;
  }
  *PanelRecord<int32>(heap, object + words.dsAt) = dsOffset;
  return kErrNone;
}

}  // namespace panelload
