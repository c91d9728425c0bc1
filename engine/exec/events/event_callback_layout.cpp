// Whether a callback VI's event-data parameter can be laid over a built-in
// event record: the record's bytes are read as the parameter's type and
// written back through it, so wherever either holds a handle the other
// must hold one of the same shape at the same offset. Plain bytes
// (numbers, Booleans, refnums, blocks) may be read as other plain bytes.
#include <cstring>
#include <vector>

#include "data/layout/layout.h"
#include "exec/events/event_callback_internal.h"
#include "zr/data_size.h"

using namespace evo;

namespace {

// A datum below every cluster: its descriptor and byte range.
struct Leaf {
  const TypeDesc *td;
  int32 offset;
  int32 size;
};

void CollectLeaves(const TypeDesc *td, int32 base, std::vector<Leaf> *out) {
  td = TDPSkipNames(td);
  if (TDCode(td) == TypeCode::Cluster) {
    ForEachElement(td, [&](const TypeDesc *element, int32 offset) {
      CollectLeaves(element, base + offset, out);
      return false;
    });
    return;
  }
  out->push_back({td, base, DataSize(td)});
}

// Bytes copied as they are: no handle or pointer inside.
bool IsPlain(const TypeDesc *td) {
  switch (KindOfCode(TDCode(td))) {
    case DatumKind::Empty:
    case DatumKind::Number:
    case DatumKind::Boolean16:
    case DatumKind::Boolean:
    case DatumKind::Block:
    case DatumKind::Refnum:
      return true;
    default:
      return false;
  }
}

// Two descriptors whose values have the same layout, names aside.
bool SameShape(const TypeDesc *a, const TypeDesc *b) {
  a = TDPSkipNames(a);
  b = TDPSkipNames(b);
  if (TDCode(a) != TDCode(b)) return false;
  switch (KindOfCode(TDCode(a))) {
    case DatumKind::Number:
    case DatumKind::Boolean16:
    case DatumKind::Boolean:
    case DatumKind::String:
    case DatumKind::Path:
    case DatumKind::AZHandle:
    case DatumKind::Refnum:
      return true;
    case DatumKind::Cluster:
    case DatumKind::Optional: {
      const int32 count = TDGetU16(a, 4);
      if (count != TDGetU16(b, 4)) return false;
      const TypeDesc *ea = a + 6, *eb = b + 6;
      for (int32 i = 0; i < count; ++i, ea = TDPNext(ea), eb = TDPNext(eb))
        if (!SameShape(ea, eb)) return false;
      return true;
    }
    case DatumKind::Array: {
      const ArrayLayout la = ArrayLayoutOf(a), lb = ArrayLayoutOf(b);
      if (la.dims != lb.dims) return false;
      for (int32 i = 0; i < la.dims; ++i)
        if (TDGetI32(a, 6 + 4 * i) != TDGetI32(b, 6 + 4 * i)) return false;
      return SameShape(la.element, lb.element);
    }
    default:
      return TDSize(a) == TDSize(b) && std::memcmp(a, b, size_t(TDSize(a))) == 0;
  }
}

bool Overlap(const Leaf &a, const Leaf &b) { return a.offset < b.offset + b.size && b.offset < a.offset + a.size; }

}  // namespace

bool evo::EventDataFitsRecord(const TypeDesc *param, const TypeDesc *record) {
  if (!param || !record) return false;
  std::vector<Leaf> wanted, held;
  CollectLeaves(param, 0, &wanted);
  // The record's descriptor starts with the header the parameter skips.
  CollectLeaves(record, -int32(sizeof(EventRec)), &held);
  for (const Leaf &w : wanted) {
    const bool plain = IsPlain(w.td);
    bool matched = plain;  // a handle must lie over a handle, not over padding
    for (const Leaf &h : held) {
      if (!Overlap(w, h)) continue;
      if (plain && IsPlain(h.td)) continue;
      if (!plain && h.offset == w.offset && SameShape(w.td, h.td)) {
        matched = true;
        continue;
      }
      return false;
    }
    if (!matched) return false;
  }
  return true;
}
