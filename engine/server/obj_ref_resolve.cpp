// The paired data of a referenced panel object. The objects' data
// controllers are not reached from a reference yet, so no object has
// paired data. (References themselves are resolved by the reference table.)
#include "zr/server.h"

#include "zr/variant.h"

const TypeDesc *ObjRefPairedDataTD(const ObjRefRecord &) { return nullptr; }
