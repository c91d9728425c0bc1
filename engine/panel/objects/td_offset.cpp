// From a type-map offset to a data-space offset: the data space holds the
// values of the type map's cluster one after another, so the place of the
// value whose descriptor lies at a given byte of the map is found by
// walking the elements before it and adding up their sizes.
#include "panel/objects/panel_load_internal.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/type_desc.h"

namespace panelload {

int32 TDOffsetWalk(UHandle typeMap, int32 tdOffset, int32 alignMode, int32 *elementSize) {
  if (!typeMap || !*typeMap || tdOffset < 1) {
    DWarn("no ds tm, or bad td!");
    return 0;
  }
  // The map comes with the VI's file: it is checked whole before the walk
  // trusts its size words.
  const TypeDesc *map = *typeMap;
  int32 mapSize = 0;
  if (TDValidate(map, DSGetHandleSize(typeMap), false, &mapSize) != kErrNone || tdOffset >= mapSize) {
    DWarn("bad tdOffset?");
    return 0;
  }
  const TypeDesc *cluster = TDPSkipNames(map);
  int32 running = 0;
  while (TDCode(cluster) == TypeCode::Cluster) {
    const int32 count = TDCount(cluster);
    const TypeDesc *element = TDPFirstElement(cluster);
    const TypeDesc *holder = nullptr;
    int32 holderStart = 0;
    for (int32 i = 0; i < count; ++i, element = TDPNext(element)) {
      const int32 at = int32(element - map);
      if (at > tdOffset) break;
      const int32 start = alignMode ? AlignDatum(element, running) : running;
      if (at == tdOffset) {
        if (elementSize) *elementSize = DataSize(element);
        return start;
      }
      holder = element;
      holderStart = start;
      running = start + DataSize(element);
    }
    // The offset lies inside the last element passed: only a cluster or a
    // measurement (through its inner descriptor) is walked into.
    if (!holder || tdOffset >= int32(holder - map) + TDSize(holder)) break;
    const TypeDesc *inner = TDPSkipNames(holder);
    if (TDCode(inner) == TypeCode::MeasureType) {
      inner = TDPSkipNames(TDPSkipMeasure(inner));
      if (int32(inner - map) == tdOffset) {
        if (elementSize) *elementSize = DataSize(holder);
        return holderStart;
      }
    }
    if (TDCode(inner) != TypeCode::Cluster) break;
    cluster = inner;
    running = holderStart;
  }
  DWarn("bad tdOffset?");
  return 0;
}

}  // namespace panelload

int32 TDOffsetToDSOffset(UHandle typeMap, int32 tdOffset, int32 alignMode) {
  return panelload::TDOffsetWalk(typeMap, tdOffset, alignMode, nullptr);
}
