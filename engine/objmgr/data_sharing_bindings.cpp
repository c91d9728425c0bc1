// Data-sharing bindings of panel objects. Panels hold no bindings yet, so
// an object has none to drop.
#include "zr/data_sharing.h"

void DataSharingDropBinding(VI * /*vi*/, ObjHeap /*heap*/, int32 /*object*/) {}
