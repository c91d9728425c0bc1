// The state the Load methods read while a panel heap is being loaded: the
// sub-resource counter, the VI file recorded in the heap's root record,
// the VI the heap belongs to and the version it was saved with.
#include "panel/objects/ctrl_image.h"
#include "panel/objects/panel_load_internal.h"
#include "zr/exec_abi.h"
#include "zr/obj_class.h"
#include "zr/type_mutation.h"

MgErr PanelLoadNextSubResource(ObjHeap heap, uInt32 type, UHandle *out) {
  *out = nullptr;
  UHandle h = nullptr;
  if (const MgErr err = RGet(panelload::LoadingFile(heap), type, NextCustomPictId(), &h)) return err;
  if (const MgErr err = RDetach(h)) return err;
  *out = h;
  return kErrNone;
}

namespace panelload {

ResRefnum LoadingFile(ObjHeap heap) {
  const int32 root = (*heap)->root;
  return Holds(heap, root, kHdrExtSize) ? *PanelRecord<ResRefnum>(heap, root + kHdrExtLoadingFile) : 0;
}

bool Holds(ObjHeap heap, int32 object, int32 length) {
  return object > 0 && GetObjSize(heap, object) >= length;
}

LoadTarget TargetOf(ObjHeap heap) {
  LoadTarget target{ObjHeapOwnerVI(heap), nullptr, nullptr};
  if (!target.vi) return target;
  target.dataSpace = target.vi->dataSpace;
  if (target.dataSpace && *target.dataSpace) target.typeMap = DSField<UHandle>(*target.dataSpace, ZR_DS_TYPE_MAP);
  if (!target.typeMap) target.typeMap = target.vi->dsTypeDesc;
  return target;
}

uInt32 LoadingVersion(void) { return GetMutationVersion(); }

}  // namespace panelload

void PanelClearRunTimeWords(ObjHeap heap, int32 object) {
  for (const PanelRunTimeWord &w : kPanelRunTimeWords)
    if (ObjIsKindOf(heap, object, w.classId) && panelload::Holds(heap, object, w.offset + 4))
      *PanelRecord<int32>(heap, object + w.offset) = 0;
  ForgetStoredPictureTags(heap, object);
}
