// Data-sharing bindings of panel objects. No data-sharing client exists
// yet: a panel gets no bindings from its stored list and an object has
// none to drop; dropping a whole panel's bindings and disposing a VI's
// binding list are recorded so that the code that asks for them can be
// checked.
#include "zr/data_sharing.h"

namespace {
DataSharingRecord gRecord;
}  // namespace

void DataSharingDropBinding(VI * /*vi*/, ObjHeap /*heap*/, int32 /*object*/) {}

void DataSharingLoadBindings(VI * /*vi*/, UHandle /*block*/) {}
void DataSharingDropPanelBindings(VI *vi, ObjHeap heap) {
  if (!vi || !heap) return;
  ++gRecord.panelDrops;
  gRecord.lastPanel = heap;
}

void DataSharingDisposeBindings(VI *vi) {
  if (!vi) return;
  ++gRecord.listsDisposed;
  gRecord.lastListOwner = vi;
}

DataSharingRecord RecordedDataSharing(void) { return gRecord; }
void ResetRecordedDataSharing(void) { gRecord = {}; }
