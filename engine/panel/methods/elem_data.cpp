// Where an element of a cluster value lies: the elements follow one
// another in their type's order, each at the next offset aligned for its
// type, so element n lies past the first n elements' sizes and alignments.
// The cluster's type comes from its control's type ID in the VI's type
// list.
#include "data/type_heap/type_heap.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/panel_methods.h"
#include "zr/panel_object.h"

UPtr ElemDataPtr(const TypeDesc **type, UPtr data, int32 n) {
  const TypeDesc *cluster = type && *type ? TDPSkipNames(*type) : nullptr;
  if (!cluster || TDCode(cluster) != TypeCode::Cluster) return data;
  const int32 count = TDCount(cluster);
  if (n < 0 || n >= count) {
    DInternalWarn("ElemDataPtr: element %ld of a cluster of %ld", long(n), long(count));
    return nullptr;
  }
  if (!data) {
    *type = NthTDPtr(cluster, n);
    return nullptr;
  }
  const TypeDesc *element = TDPFirstElement(cluster);
  // The low bits of the address are enough to see whether it is aligned.
  const int32 low = int32(reinterpret_cast<uintptr_t>(data) & 0xFF);
  if (AlignDatum(element, low) != low) DInternalWarn("improperly aligned data ptr for first elt");
  int32 offset = 0;
  for (int32 i = 0; i < n; ++i) {
    const TypeDesc *next = TDPNext(element);
    offset = AlignDatum(next, offset + DataSize(element));
    element = next;
  }
  *type = element;
  return data + offset;
}

UPtr ElemDataPtr(ObjHeap heap, int32 cluster, UPtr clusterData, int32 index, const TypeDesc **elementType) {
  if (elementType) *elementType = nullptr;
  if (!clusterData || !ObjIsKindOf(heap, cluster, kClassDataDisplayObject) ||
      GetObjSize(heap, cluster) < int32(sizeof(PanelDDO)))
    return nullptr;
  const TypeDesc *type = FindTypeIDTD(heap, PanelRecord<PanelDDO>(heap, cluster)->typeId, 0);
  if (!type) return nullptr;
  const UPtr element = ElemDataPtr(&type, clusterData, index);
  if (elementType && element) *elementType = type;
  return element;
}
