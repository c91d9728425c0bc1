// Finding automation refnums (kind 7) that name a class: their class
// string's first byte is above 15.
#include "data/descriptors/td_internal.h"
#include "platform/big_endian.h"
#include "zr/om_id.h"

namespace {

// Reads descriptors in machine order or in the stored (big-endian) order.
struct Reader {
  bool stored;
  int32 U16(const TypeDesc *td, int32 at) const {
    return stored ? platform::LoadBig16(td + at) : TDGetU16(td, at);
  }
  // The type word's low byte: first in memory, second when stored.
  uInt8 Code(const TypeDesc *td) const { return uInt8(U16(td, 2)); }
  const TypeDesc *Next(const TypeDesc *td) const { return td + U16(td, 0); }
};

bool NamesClass(const TypeDesc *td) { return td[6] > 15; }

bool IsVIRefWithConnectorPane(const Reader &r, const TypeDesc *td) {
  return r.U16(td, 4) == kRefKindObject && r.U16(td, 6) == kObjTypeVI && r.Code(td + 8) == TypeCode::FunctionType;
}

template <typename Visit>
void Children(const Reader &r, const TypeDesc *td, Visit visit) {
  switch (r.Code(td)) {
    case TypeCode::Array:
    case TypeCode::PtrArray:
    case TypeCode::SubArray:
      visit(td + 6 + 4 * r.U16(td, 4));
      break;
    case TypeCode::InPlaceWrap:
    case TypeCode::EmptyWrap:
    case TypeCode::PtrWrap:
      visit(td + 4);
      break;
    case TypeCode::NamedType:
      visit(td + 8 + PStrPaddedSize(td + 8));
      break;
    case TypeCode::Cluster:
    case TypeCode::UnionType: {
      const TypeDesc *e = td + 6;
      for (int32 i = 0, n = r.U16(td, 4); i < n; ++i, e = r.Next(e)) visit(e);
      break;
    }
    case TypeCode::FunctionType: {
      const int32 n = r.U16(td, 4);
      const TypeDesc *e = td + 8 + 2 * n;
      for (int32 i = 0; i < n; ++i, e = r.Next(e)) visit(e);
      break;
    }
    case TypeCode::Refnum:
      if (r.U16(td, 4) == kRefKindCarried) visit(td + 6);
      if (IsVIRefWithConnectorPane(r, td)) visit(td + 8);
      break;
    default:
      break;
  }
}

int32 Find(const Reader &r, const TypeDesc *td) {
  if (r.Code(td) == TypeCode::Refnum && r.U16(td, 4) == kRefKindAuto) {
    if (!NamesClass(td)) return 0;
    const int32 length = OMIdClassLen(td + 4);
    return length == 49 || length == 69 ? 0 : 1;
  }
  int32 found = 0;
  Children(r, td, [&](const TypeDesc *child) {
    if (!found) found = Find(r, child);
  });
  return found;
}

int32 Count(const Reader &r, const TypeDesc *td) {
  if (r.Code(td) == TypeCode::Refnum && r.U16(td, 4) == kRefKindAuto) return NamesClass(td) ? 1 : 0;
  int32 n = 0;
  Children(r, td, [&](const TypeDesc *child) { n += Count(r, child); });
  return n;
}

}  // namespace

int32 TDFindAutoRefnum(const TypeDesc *td, bool storedOrder) { return td ? Find(Reader{storedOrder}, td) : 0; }

int32 TDCountAutoRefnums(const TypeDesc *td) { return td ? Count(Reader{false}, td) : 0; }
