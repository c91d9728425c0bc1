// Older versions kept, in the 32-bit word of a 0x63 block that follows
// other cluster elements, the block's offset in the cluster's data. The
// offsets come from the data layout of the descriptor as it is, so they
// are computed from the original and written into a copy (writing the
// word changes the block's size, which later offsets depend on).
#include <cstring>

#include "data/layout/layout.h"
#include "data/mutation/mutation_internal.h"
#include "zr/memory.h"

namespace {

void StoreOffsets(const TypeDesc *td, const TypeDesc *base, uInt8 *copy) {
  switch (TDCode(td)) {
    case TypeCode::Cluster: {
      int32 index = 0;
      ForEachElement(td, [&](const TypeDesc *element, int32 offset) {
        if (index++ > 0 && TDCode(element) == TypeCode::OpaqueBlock) TDPutI32(copy + (element - base), 4, offset);
        StoreOffsets(element, base, copy);
        return false;
      });
      break;
    }
    case TypeCode::UnionType: case TypeCode::OptionalType: {
      const TypeDesc *element = td + 6;
      for (int32 i = 0, n = LaidOutElements(td); i < n; ++i, element = TDPNext(element))
        StoreOffsets(element, base, copy);
      break;
    }
    case TypeCode::Array: case TypeCode::PtrArray: case TypeCode::SubArray:
      StoreOffsets(TDPArrayElement(td), base, copy);
      break;
    case TypeCode::MeasureType:
      StoreOffsets(td + 6, base, copy);
      break;
    case TypeCode::InPlaceWrap: case TypeCode::EmptyWrap: case TypeCode::PtrWrap:
      StoreOffsets(td + 4, base, copy);
      break;
    case TypeCode::NamedType:
      StoreOffsets(TDNamedInner(td), base, copy);
      break;
    default:
      break;
  }
}

}  // namespace

MgErr TDStoreOpaqueOffsets(UHandle td, int32 size) {
  int32 real = 0;
  if (TDValidate(*td, size, false, &real) != kErrNone) return kErrFlatTooShort;
  UPtr copy = DSNewPtr(size_t(real));
  if (!copy) return kErrMemFull;
  std::memcpy(copy, *td, size_t(real));
  StoreOffsets(*td, *td, copy);
  std::memcpy(*td, copy, size_t(real));
  DSDisposePtr(copy);
  return kErrNone;
}
