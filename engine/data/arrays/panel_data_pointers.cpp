// The element data an array control shows. An array value is a handle of
// {i32 size per dimension, elements}, its elements from the offset aligned
// for the element type after the sizes, in row order (the last dimension
// varies fastest). The control's private data in the data space starts
// with a handle of {i32 count, i32 first shown index per dimension}.
#include "data/arrays/panel_data_pointers.h"

#include <cstring>

#include "data/type_heap/type_heap.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/panel_core.h"
#include "zr/panel_object.h"

namespace {

constexpr int32 kMaxArrayDims = 64;

int32 WordAt(const uInt8 *p) {
  int32 v;
  std::memcpy(&v, p, 4);
  return v;
}

// The array's first shown index of dimension d, from its private data; -1
// when it has none.
int32 FirstShownIndex(UHandle indexes, int32 d) {
  if (!indexes || !DSIsHandle(indexes) || DSGetHandleSize(indexes) < 4 * (d + 2)) return -1;
  return WordAt(*indexes + 4 + 4 * d);
}

}  // namespace

UPtr FPHeapDataPtr(ObjHeap heap, int32 offset, int32 size) {
  const UHandle ds = GetFPHeapDataSpace(heap);
  if (!ds || !*ds || offset <= 0 || size < 0 || int64(offset) + size > DSGetHandleSize(ds)) return nullptr;
  return *ds + offset;
}

UPtr EltDataPtr(ObjHeap heap, int32 array, UHandle *arrayHandle, int32 grow) {
  if (!arrayHandle || !*arrayHandle || grow) return nullptr;
  if (!ObjIsKindOf(heap, array, kClassArray) || GetObjSize(heap, array) < int32(sizeof(PanelArray))) return nullptr;
  const PanelArray arr = *PanelRecord<PanelArray>(heap, array);
  const TypeDesc *type = FindTypeIDTD(heap, arr.ddo.typeId, 0);
  const UPtr priv = FPHeapDataPtr(heap, arr.priv.dsOffset, sizeof(UHandle));
  if (!priv) {
    DInternalWarn("EltDataPtr: no pvt data");
    return nullptr;
  }
  if (!type || TDCode(TDPSkipNames(type)) != TypeCode::Array) return nullptr;
  UHandle indexes;
  std::memcpy(&indexes, priv, sizeof indexes);
  const int32 dims = TDCount(type);
  const TypeDesc *element = TDPArrayElement(type);
  const UHandle value = *arrayHandle;
  if (dims < 1 || dims > kMaxArrayDims || !DSIsHandle(value) || DSGetHandleSize(value) < 4 * dims) return nullptr;
  const int32 elementSize = DataSize(element);
  int64 offset = 0, stride = 1;
  for (int32 d = dims - 1; d >= 0; --d) {
    int32 cell = 0;
    if (dims == 1)
      cell = arr.currentRow != 0 ? arr.currentRow : arr.currentColumn;
    else if (d == dims - 1)
      cell = arr.currentColumn;
    else if (d == dims - 2)
      cell = arr.currentRow;
    const int32 first = FirstShownIndex(indexes, d);
    if (first < 0) return nullptr;
    const int64 index = int64(first) + cell;
    const int32 size = WordAt(*value + 4 * d);
    if (index < 0 || index >= size) return nullptr;
    offset += index * stride;
    stride *= size;
    if (offset >= (int64(1) << 30) || stride >= (int64(1) << 30)) return nullptr;
  }
  const int64 at = AlignDatum(element, 4 * dims) + offset * elementSize;
  if (at + elementSize > DSGetHandleSize(value)) return nullptr;
  return *value + at;
}
