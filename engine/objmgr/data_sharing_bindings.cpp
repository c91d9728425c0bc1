// Data-sharing bindings of panel objects. No data-sharing client exists
// yet: a panel gets no bindings from its stored list and an object has
// none to drop; no binding has a connection, so no value is published or
// received. Dropping a whole panel's bindings, disposing a VI's binding
// list, publishing a value and the queue's notices to a binding are
// recorded so that the code that asks for them can be checked.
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

namespace {
// The binding of the data controller in a binding list {i32 count,
// bindings}; null when there is none or the list is not sound.
FluxportBinding *FindBindingIn(void *bindings, int32 dataIndex, int32 controller) {
  const UHandle list = static_cast<UHandle>(bindings);
  if (!list || !DSIsHandle(list) || DSGetHandleSize(list) < 4) return nullptr;
  int32 count;
  std::memcpy(&count, *list, 4);
  if (count < 0 || count > (DSGetHandleSize(list) - 4) / int32(sizeof(FluxportBinding))) return nullptr;
  auto *entries = reinterpret_cast<FluxportBinding *>(*list + 4);
  for (int32 i = 0; i < count; ++i)
    if (dataIndex == -1 ? entries[i].control == controller : entries[i].dataIndex == dataIndex) return &entries[i];
  return nullptr;
}
}  // namespace

FluxportBinding *FindFluxportBinding(VI *vi, int32 dataIndex, int32 controller) {
  return vi ? FindBindingIn(vi->dataSharingBindings, dataIndex, controller) : nullptr;
}

void PublishFluxport(void * /*bindings*/, int32 dataIndex, const void *value, const TypeDesc * /*type*/) {
  // The binding's connection would take the value, and no binding has one.
  ++gRecord.publishes;
  gRecord.lastPublished = dataIndex;
  gRecord.lastValue = value;
}

int32 FluxportEndEchoSuppress(VI *vi, int32 dataIndex) {
  ++gRecord.echoEnds;
  gRecord.lastNoticeIndex = dataIndex;
  // The echo suppression is the connection's, and no binding has one.
  return FindFluxportBinding(vi, dataIndex, -1) ? 1 : 0;
}

int32 FluxportApplyValue(VI *vi, int32 dataIndex) {
  ++gRecord.valuesApplied;
  gRecord.lastNoticeIndex = dataIndex;
  // A received value is cached by the binding's connection, and no
  // binding has one: there is none to apply.
  return FindFluxportBinding(vi, dataIndex, -1) ? 1 : 0;
}

int32 FluxportConnectionState(const FluxportBinding * /*binding*/, int32 *state) {
  if (state) *state = 0;
  return kFluxportNotAvailable;
}
