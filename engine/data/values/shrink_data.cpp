// Giving memory back: variable parts of a value return to their empty
// form. Elements that keep default data of their own (flags 0x10, 0x20)
// are left alone.
#include <algorithm>

#include "data/layout/layout.h"
#include "data/values/values_internal.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/typed_data.h"
#include "zr/variant.h"

namespace {

// Frees variable strings, raw handles, paths, variable arrays and variants
// (all kept as they are with keep), and walks the elements of the arrays
// it keeps.
struct ShrinkWalk : release_walk::ReleaseWalk<ShrinkWalk> {
  ShrinkWalk(const uInt8 *end, bool keep) : ReleaseWalk(end), keep(keep) {}

  bool keep;

  // Checked on a named type and again on what it names.
  bool LeavesAlone(const TypeDesc *td) const { return TDFlags(td) & (kTDFlagOwnDefault | kTDFlagDefaultBuilt); }

  int32 String(const TypeDesc *td, uInt8 *data) {
    UHandle h = LoadHandle(data);
    if (keep || !h || !BoundIsVariable(TDGetI32(td, 4))) return 0;
    const int32 size = DSGetHandleSize(h);
    if (size <= 4) return 0;
    DSDisposeHandle(h);
    StoreHandle(data, nullptr);
    return size;
  }
  int32 AZHandle(const TypeDesc *, uInt8 *data) {
    UHandle h = LoadHandle(data);
    if (keep || !h) return 0;
    const int32 size = AZGetHandleSize(h);
    (void)AZSetHandleSize(h, 0);
    return size;
  }
  int32 Path(const TypeDesc *, uInt8 *data) {
    ::Path p = LoadHandle(data);
    if (keep || !p) return 0;
    const int32 size = DSGetHandleSize(p);
    if (size <= 4) return 0;
    (void)FEmptyPath(p);  // resizes p in place; a refusal leaves it as it was
    return size - DSGetHandleSize(p);
  }
  int32 Array(const TypeDesc *td, uInt8 *data) {
    UHandle h = LoadHandle(data);
    if (!h) return 0;
    const int32 dims = TDGetU16(td, 4);
    if (dims > 0 && BoundIsVariable(TDGetI32(td, 6)) && !keep) return DeflateData(td, data, data + 4);
    const TypeDesc *element = TDPArrayElement(td);
    const int32 count = release_walk::CountedElements(h, dims);
    if (count < 0) return 0;
    return ElementRange(element, h, AlignDatum(element, 4 * dims), 0, count);
  }
  int32 SubArray(const TypeDesc *td, uInt8 *data) {
    std::memset(data, 0, size_t(std::min<int64_t>(DataSize(td), end - data)));
    return 0;
  }
  int32 Variant(const TypeDesc *, uInt8 *data) {
    ZrVariant *v = LoadField<ZrVariant *>(data);
    if (keep || !v) return 0;
    const int32 size = ZrVariantMemSize(v);
    ZrVariantDestroy(v, 1);
    StoreField<ZrVariant *>(data, nullptr);
    return size;
  }
  int32 ExtObject(const TypeDesc *td, uInt8 *) {
    if (TDGetU16(td, 4) != 1) DInternalWarn("ShrinkData extdatakind=0x%lx", long(TDGetU16(td, 4)));
    return 0;
  }
  int32 Function(const TypeDesc *, uInt8 *) {
    DInternalWarn("ShrinkData?");
    return 0;
  }
};

}  // namespace

int32 ShrinkData(const TypeDesc *td, void *data, const void *end, bool keep) {
  if (!td) return 0;
  return ShrinkWalk(static_cast<const uInt8 *>(end), keep).Visit(td, static_cast<uInt8 *>(data));
}
