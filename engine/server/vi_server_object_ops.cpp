// Opening application and object references, casting references and
// making new VIs and panel objects, as far as this engine offers them:
// there is no VI-server network client, no lookup of panel objects by
// label, no creation of panel objects from a diagram and no template copy
// service, and each of those answers 53 once its inputs have been checked.
#include "zr/obj_refs.h"
#include "zr/server.h"
#include "zr/vi_refs.h"
#include "zr/vi_server_ops.h"

namespace {

bool EmptyText(LStrHandle text) { return !text || !*text || LStrLen(*text) <= 0; }
}  // namespace

MgErr NewAppRefObjByTCP(LStrHandle machine, int32, int32, uInt32 *appRef) {
  *appRef = 0;
  if (EmptyText(machine)) {
    *appRef = kLocalAppRef;
    return kErrNone;
  }
  return kErrNotSupported;
}

MgErr ZRObjRefOpen(uInt32 viRef, ConstPStr, uInt32 *objRef, PStr nameBuffer) {
  *objRef = 0;
  if (nameBuffer) nameBuffer[0] = 0;
  const ZRVIRef *ref = ResolveVIRef(viRef);
  return ref && ref->vi ? kErrNotSupported : kErrBadVIRef;
}

MgErr ZRRefTypeCast(uInt32 objRef, const TypeDesc *, uInt32 *out) {
  ObjRefRecord record;
  const MgErr err = ZRObjRefResolve(objRef, &record);
  *out = err ? 0 : objRef;
  return err;
}

MgErr NewVIObjectOp(uInt32 owner, int32, int32, int32, int32, uInt32 *objRef, PStr nameBuffer) {
  *objRef = 0;
  if (nameBuffer) nameBuffer[0] = 0;
  const ZRVIRef *ref = ResolveVIRef(owner);
  return ref && ref->vi ? kErrNotSupported : kErrBadVIRef;
}

MgErr CINCopyWizardTemplate(void) { return kErrNotSupported; }
