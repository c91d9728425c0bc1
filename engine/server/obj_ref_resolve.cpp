// Object references. The VI server that hands them out and the panel
// objects they name are not part of this engine yet, so the reference
// table is empty: no id resolves and no object has paired data.
#include "zr/server.h"

#include "zr/variant.h"

MgErr ZRObjRefResolve(uInt32, ObjRefRecord *record) {
  *record = ObjRefRecord{nullptr, nullptr};
  return kErrObjRefInvalid;
}

const TypeDesc *ObjRefPairedDataTD(const ObjRefRecord &) { return nullptr; }
