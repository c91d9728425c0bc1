// LockFlat and UnlockUnflat: one walk over the value by its descriptor, in
// the same order both ways, so the n-th handle taken out on locking is the
// n-th put back on unlocking.
#include <cstring>

#include "data/layout/layout.h"
#include "zr/debug.h"
#include "zr/flat_view.h"
#include "zr/memory.h"

namespace {

// One handler per kind of datum: strings and arrays swap their handles for
// the list, clusters and unions without handles move as their bytes, and
// the other kinds that hold handles have no flat view.
class FlatViewWalk : public DatumWalk<FlatViewWalk, uintptr_t> {
 public:
  FlatViewWalk(UHandle list, bool lock) : list_(list), lock_(lock) {
    if (list_) capacity_ = (DSGetHandleSize(list_) - 4) / 4;
  }


  // String and DAQ channel; the other string kind has no flat view.
  uintptr_t String(const TypeDesc *td, uInt8 *datum, uInt8 *copy) {
    if (TDCode(td) == TypeCode::String2) return BadType(td);
    return lock_ ? LockString(datum, copy) : UnlockHandle(datum, copy);
  }
  uintptr_t Array(const TypeDesc *td, uInt8 *datum, uInt8 *copy) {
    return lock_ ? LockArray(td, datum, copy) : UnlockArray(td, datum, copy);
  }
  uintptr_t Cluster(const TypeDesc *td, uInt8 *datum, uInt8 *copy) {
    if (!TDHasHandles(td, 0)) return Flat(td, datum, copy);
    ForEachElement(td, [&](const TypeDesc *e, int32 offset) {
      Visit(e, datum + offset, copy ? copy + offset : nullptr);
      return false;
    });
    return 0;
  }
  uintptr_t Union(const TypeDesc *td, uInt8 *datum, uInt8 *copy) {
    if (!TDHasHandles(td, 0)) return Flat(td, datum, copy);
    if (const TypeDesc *alternative = SelectedAlternative(td, datum)) Visit(alternative, datum, copy);
    return 0;
  }
  // One measurement is looked through; what it wraps is taken as it
  // stands, so a name or another measurement there is flat data.
  uintptr_t Measure(const TypeDesc *td, uInt8 *datum, uInt8 *copy) {
    const TypeDesc *inner = td + 6;
    const DatumKind kind = KindOfCode(TDCode(inner));
    if (kind == DatumKind::Named || kind == DatumKind::Measure) return Flat(inner, datum, copy);
    return Visit(inner, datum, copy);
  }
  uintptr_t Path(const TypeDesc *td, uInt8 *, uInt8 *) { return BadType(td); }
  uintptr_t AZHandle(const TypeDesc *td, uInt8 *, uInt8 *) { return BadType(td); }
  uintptr_t Variant(const TypeDesc *td, uInt8 *, uInt8 *) { return BadType(td); }

  // Flat parts travel to the copy buffer on locking and back on unlocking.
  uintptr_t Flat(const TypeDesc *td, uInt8 *datum, uInt8 *copy) {
    if (!copy) return 0;
    const int32 size = DataSize(td);
    if (lock_)
      std::memmove(copy, datum, size_t(size));
    else
      std::memmove(datum, copy, size_t(size));
    return uintptr_t(size);
  }

 private:
  int32 &Count() { return *reinterpret_cast<int32 *>(*list_); }
  UHandle *Slot(int32 i) { return reinterpret_cast<UHandle *>(*list_ + 4) + i; }
  // A list without room for the next handle is never written past; the
  // value keeps that handle (the unlocking walk skips the same ones).
  bool Room() { return list_ && Count() >= 0 && Count() < capacity_; }

  static void StoreBoth(uInt8 *datum, uInt8 *copy, uintptr_t value) {
    StoreField(datum, value);
    if (copy) StoreField(copy, value);
  }

  uintptr_t LockString(uInt8 *datum, uInt8 *copy) {
    if (!Room()) return 0;
    UHandle h = LoadHandle(datum);
    *Slot(Count()++) = h;
    LStrHandle s = reinterpret_cast<LStrHandle>(h);
    const uintptr_t chars = s && LStrLen(*s) > 0 ? reinterpret_cast<uintptr_t>(LStrBuf(*s)) : 0;
    StoreBoth(datum, copy, chars);
    return chars;
  }

  uintptr_t LockArray(const TypeDesc *td, uInt8 *datum, uInt8 *copy) {
    if (!Room()) return 0;
    UHandle h = LoadHandle(datum);
    *Slot(Count()++) = h;
    const int32 dims = TDGetU16(td, 4);
    const TypeDesc *element = TDPArrayElement(td);
    const int32 n = HandleCount(h, dims);
    uInt8 *first = h && n > 0 ? *h + AlignDatum(element, 4 * dims) : nullptr;
    StoreBoth(datum, copy, reinterpret_cast<uintptr_t>(first));
    if (first && TDHasHandles(element, 0)) {
      const int32 size = DataSize(element);
      for (int32 i = 0; i < n; ++i) Visit(element, first + i * size, nullptr);
    }
    return reinterpret_cast<uintptr_t>(first);
  }

  uintptr_t UnlockHandle(uInt8 *datum, uInt8 *copy) {
    if (!Room()) return 0;
    UHandle h = *Slot(Count()++);
    StoreBoth(datum, copy, reinterpret_cast<uintptr_t>(h));
    return 0;
  }

  uintptr_t UnlockArray(const TypeDesc *td, uInt8 *datum, uInt8 *copy) {
    if (!Room()) return 0;
    UHandle h = *Slot(Count()++);
    StoreBoth(datum, copy, reinterpret_cast<uintptr_t>(h));
    const TypeDesc *element = TDPArrayElement(td);
    if (!h || !TDHasHandles(element, 0)) return 0;
    const int32 dims = TDGetU16(td, 4);
    const int32 n = HandleCount(h, dims);
    const int32 size = DataSize(element);
    uInt8 *first = *h + AlignDatum(element, 4 * dims);
    for (int32 i = 0; i < n; ++i) Visit(element, first + i * size, nullptr);
    return 0;
  }

  uintptr_t BadType(const TypeDesc *td) {
    DInternalWarn(lock_ ? "LockFlat: bad type=0x%lx" : "UnlockUnflat: bad type=0x%lx",
                  static_cast<unsigned long>(TDCode(td)));
    return 0;
  }

  UHandle list_;
  bool lock_;
  int32 capacity_ = 0;
};

uintptr_t Run(void *datum, void *copy, TypeDesc **tdBase, int32 tdOffset, UHandle list, bool lock) {
  if (!datum || !tdBase || !*tdBase) return 0;
  FlatViewWalk walk(list, lock);
  return walk.Visit(*tdBase + tdOffset, static_cast<uInt8 *>(datum), static_cast<uInt8 *>(copy));
}

}  // namespace

uintptr_t LockFlat(void *datum, void *copy, TypeDesc **tdBase, int32 tdOffset, UHandle list) {
  return Run(datum, copy, tdBase, tdOffset, list, true);
}

void UnlockUnflat(void *datum, void *copy, TypeDesc **tdBase, int32 tdOffset, UHandle list) {
  Run(datum, copy, tdBase, tdOffset, list, false);
}
