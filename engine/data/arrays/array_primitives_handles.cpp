// Counting the handles a value owns, so that a caller can size the handle
// list of a locked flat view before it makes one.
#include "data/layout/layout.h"
#include "data/primitives.h"

namespace {

// Adds the value's handles to *count; true when an element inside an
// array or cluster holds handles.
bool Count(const TypeDesc *td, const uInt8 *data, int32 *count) {
  td = TDPSkipNames(td);
  switch (TDCode(td)) {
    case TypeCode::String: case TypeCode::handleCode: case TypeCode::Path: case TypeCode::String2:
    case TypeCode::DAQChannel: case TypeCode::ZrVariant:
      ++*count;
      return false;
    case TypeCode::Array: {
      ++*count;
      const TypeDesc *element = TDPArrayElement(td);
      if (!TDHasHandles(element, 0)) return false;
      UHandle h = LoadHandle(data);
      const int32 dims = TDGetU16(td, 4);
      const int32 n = HandleCount(h, dims);
      const int32 size = DataSize(element);
      const uInt8 *first = h ? *h + AlignDatum(element, 4 * dims) : nullptr;
      for (int32 i = 0; i < n; ++i) Count(element, first + i * size, count);
      return true;
    }
    case TypeCode::Cluster: case TypeCode::OptionalType: {
      bool inside = false;
      ForEachElement(td, [&](const TypeDesc *e, int32 offset) {
        Count(e, data + offset, count);
        inside = inside || TDHasHandles(e, 0) != 0;
        return false;
      });
      return inside;
    }
    case TypeCode::UnionType: {
      const int16 selector = LoadField<int16>(data);
      if (selector < 0 || selector >= TDGetU16(td, 4)) return false;
      return Count(NthTDPtr(td, selector), data, count);
    }
    case TypeCode::MeasureType:
      return Count(td + 6, data, count);
    default:
      return false;
  }
}

}  // namespace

int32 CountHandles(const TypeDesc *td, const void *data, int32 *count) {
  *count = 0;
  if (!td || !data) return 0;
  return Count(td, static_cast<const uInt8 *>(data), count) ? 1 : 0;
}
