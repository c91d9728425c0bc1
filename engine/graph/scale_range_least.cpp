// The least form of the scales of graphs, which the graphs' own scale records
// replace.
// The current ranges of graph scales, kept per graph control until graphs
// keep their scale records themselves.
#include <map>
#include <mutex>
#include <tuple>

#include "zr/graph_scales.h"

namespace {

using ScaleKey = std::tuple<ObjHeap, int32, int32>;

struct Scales {
  std::mutex lock;
  std::map<ScaleKey, ScaleRangeValues> ranges;
};

Scales &Store() {
  static Scales *s = new Scales;
  return *s;
}

}  // namespace

void SetGraphScaleRange(ObjHeap heap, int32 graph, int32 scale, const ScaleRangeValues &range) {
  Scales &s = Store();
  std::lock_guard<std::mutex> l(s.lock);
  s.ranges[{heap, graph, scale}] = range;
}

bool GraphScaleRange(ObjHeap heap, int32 graph, int32 scale, ScaleRangeValues *range) {
  Scales &s = Store();
  std::lock_guard<std::mutex> l(s.lock);
  auto it = s.ranges.find({heap, graph, scale});
  *range = it == s.ranges.end() ? ScaleRangeValues{} : it->second;
  return it != s.ranges.end();
}

void SnapshotScaleRanges(ObjHeap heap, int32 graph, int32 first, int32 last, ScaleRangeValues *out) {
  for (int32 scale = first; scale <= last; ++scale) (void)GraphScaleRange(heap, graph, scale, &out[scale - first]);
}

void DropGraphScales(ObjHeap heap) {
  Scales &s = Store();
  std::lock_guard<std::mutex> l(s.lock);
  std::erase_if(s.ranges, [heap](const auto &entry) { return std::get<0>(entry.first) == heap; });
}
