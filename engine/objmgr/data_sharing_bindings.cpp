// Data-sharing bindings of panel objects. No data-sharing client exists
// yet: a panel gets no bindings from its stored list, and an object has
// none to drop.
#include "zr/data_sharing.h"

void DataSharingDropBinding(VI * /*vi*/, ObjHeap /*heap*/, int32 /*object*/) {}

void DataSharingLoadBindings(VI * /*vi*/, UHandle /*block*/) {}
