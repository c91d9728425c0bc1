// Resolving the object references that VIs hold for scripting: what the
// typed-data layer needs of them.
#pragma once

#include "zr/type_desc.h"

// What a resolved reference names: the object heap and the object in it.
struct ObjRefRecord {
  void *heap;
  void *object;
};

// 0 with the record of the reference, or 1055 when the id is 0 or names
// no object.
[[nodiscard]] MgErr ZRObjRefResolve(uInt32 id, ObjRefRecord *record);
// The type of the data that belongs to the panel object of the record
// (through its paired data object); null when it has none.
const TypeDesc *ObjRefPairedDataTD(const ObjRefRecord &record);
