// Data-sharing bindings of panel objects. No data-sharing client exists
// yet: a panel gets no bindings from its stored list and an object has
// none to drop; dropping a whole panel's bindings and disposing a VI's
// binding list are recorded so that the code that asks for them can be
// checked.
#include <cstring>

#include "zr/data_sharing.h"
#include "zr/memory.h"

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

FluxportBinding *FindFluxportBinding(VI *vi, int32 dataIndex, int32 controller) {
  const UHandle list = vi ? static_cast<UHandle>(vi->dataSharingBindings) : nullptr;
  if (!list || !DSIsHandle(list) || DSGetHandleSize(list) < 4) return nullptr;
  int32 count;
  std::memcpy(&count, *list, 4);
  if (count < 0 || count > (DSGetHandleSize(list) - 4) / int32(sizeof(FluxportBinding))) return nullptr;
  auto *bindings = reinterpret_cast<FluxportBinding *>(*list + 4);
  for (int32 i = 0; i < count; ++i)
    if (dataIndex == -1 ? bindings[i].control == controller : bindings[i].dataIndex == dataIndex) return &bindings[i];
  return nullptr;
}

int32 FluxportConnectionState(const FluxportBinding * /*binding*/, int32 *state) {
  if (state) *state = 0;
  return kFluxportNotAvailable;
}
