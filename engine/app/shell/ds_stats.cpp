// Memory statistics of a data space: how many handles the values inside
// it hold and how many bytes those handles take, found by walking the
// values by their type descriptors. The application properties of the VI
// server report them. Nothing is read outside the data space or outside
// the array handles it holds.
#include <cstring>

#include "zr/app_services.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/memory.h"

namespace {

struct Stats {
  int32 handles = 0;
  int32 bytes = 0;
};

template <typename T>
T Load(const uInt8 *p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

class DSStatsWalk {
 public:
  explicit DSStatsWalk(Stats *stats) : stats_(stats) {}

  // The value at data described by td, within [data, end).
  void Visit(const TypeDesc *td, const uInt8 *data, const uInt8 *end) {
    if (!td || !data || data >= end) return;
    const int32 size = DataSize(td);
    if (size > 0 && end - data < size) return;  // the value does not fit: nothing to trust
    switch (TDCode(td)) {
      case TypeCode::String:
      case TypeCode::String2:
      case TypeCode::DAQChannel:
      case TypeCode::Path: Count(Load<UHandle>(data), false); break;
      case TypeCode::handleCode: Count(Load<UHandle>(data), true); break;
      case TypeCode::Array: Array(td, Load<UHandle>(data)); break;
      case TypeCode::Cluster:
      case TypeCode::OptionalType: Elements(td, data, end); break;
      case TypeCode::UnionType: {
        const int16 selector = Load<int16>(data);
        if (selector >= 0 && selector < TDGetU16(td, 4)) Visit(NthTDPtr(td, selector), data, end);
        break;
      }
      case TypeCode::MeasureType: Visit(td + 6, data, end); break;
      case TypeCode::NamedType: Visit(TDNamedInner(td), data, end); break;
      case TypeCode::FunctionType:
      case TypeCode::ReservedF2: DAbort("what?"); break;
      default: break;  // flat data holds no handles
    }
  }

 private:
  void Count(UHandle h, bool az) {
    if (!h) return;
    if ((az ? AZCheckHandle(h) : DSCheckHandle(h)) != kErrNone) {
      DPrintf("CalcDSStats: Error from GetDataHandleSize(0x%lx)", static_cast<unsigned long>(uintptr_t(h)));
      return;
    }
    ++stats_->handles;
    stats_->bytes += az ? AZGetHandleSize(h) : DSGetHandleSize(h);
  }

  void Elements(const TypeDesc *td, const uInt8 *data, const uInt8 *end) {
    const int32 count = TDGetU16(td, 4);
    const TypeDesc *element = td + 6;
    int32 offset = 0;
    for (int32 i = 0; i < count; ++i, element = TDPNext(element)) {
      offset = AlignDatum(element, offset);
      Visit(element, data + offset, end);
      offset += DataSize(element);
    }
  }

  void Array(const TypeDesc *td, UHandle h) {
    if (!h) return;
    const int32 before = stats_->handles;
    Count(h, false);
    if (stats_->handles == before) return;  // not a handle: nothing inside to trust
    const TypeDesc *element = TDPArrayElement(td);
    if (!TDHasHandles(element, 0)) return;
    const int32 dims = TDGetU16(td, 4);
    const int32 handleSize = DSGetHandleSize(h);
    if (handleSize < 4 * dims) return;
    const int32 count = ArrayNumElts(dims, reinterpret_cast<const int32 *>(*h));
    if (count < 0) DAbort("allocated array too large");
    const int32 header = AlignDatum(element, 4 * dims);
    const int32 size = DataSize(element);
    const uInt8 *end = *h + handleSize;
    for (int32 i = 0; i < count && size > 0 && header + int64(i + 1) * size <= handleSize; ++i)
      Visit(element, *h + header + i * size, end);
  }

  Stats *stats_;
};

}  // namespace

void CalcDSStats(const void *data, int32 dataSize, const TypeDesc *types, int32 typeOffset, int32 *handleCount,
                 int32 *bytes) {
  Stats stats;
  if (data && types && dataSize > 0 && typeOffset >= 0) {
    const uInt8 *start = static_cast<const uInt8 *>(data);
    DSStatsWalk(&stats).Visit(types + typeOffset, start, start + dataSize);
  }
  if (handleCount) *handleCount = stats.handles;
  if (bytes) *bytes = stats.bytes;
}
