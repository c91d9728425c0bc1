// Alignment of a datum under the code-generation target. On the i386
// target the maximum alignment is 1 and every offset stays as it is; the
// rules below serve targets with a larger maximum.
#include "data/layout/layout.h"
#include "zr/codegen_target.h"
#include "zr/debug.h"

namespace {

int32 RoundUp(int32 offset, int32 alignment) {
  if (alignment <= 1) return offset;
  const int64_t rounded = (int64_t(offset) + alignment - 1) / alignment * alignment;
  return rounded > 0x7FFFFFFF ? offset : int32(rounded);
}

// Natural alignment of a number: the lowest set bit of its size (EXT 2);
// complex numbers align as their real part.
int32 NumericAlignment(uInt8 code) {
  const int32 low = code & 0x0F;
  const int32 size = (low >= 12 && low <= 14) ? NumericSize(uInt8(low - 3)) : NumericSize(code);
  return size ? (size & -size) : 1;
}

// The offset at which a datum starts when the previous one ended at
// offset: rounded up to the datum's alignment, at most the target's.
struct AlignWalk : DatumWalk<AlignWalk, int32> {
  AlignWalk(const CodeGenTarget &target, int32 offset) : target(target), offset(offset) {}
  const CodeGenTarget &target;
  const int32 offset;

  int32 To(int32 alignment) const { return RoundUp(offset, alignment > target.maxAlign ? target.maxAlign : alignment); }

  // Clusters align to their most demanding element, found by aligning the
  // offset for each element until one reaches the full maximum.
  int32 Composite(const TypeDesc *td, bool eightByteRule) const {
    const int32 full = RoundUp(offset, target.maxAlign);
    if (target.clusterAlignMode == 1) return full;
    int32 result = offset;
    const int32 count = LaidOutElements(td);
    const TypeDesc *element = td + 6;
    for (int32 i = 0; i < count && result < full; ++i, element = TDPNext(element)) {
      const int32 aligned = AlignDatum(element, offset);
      if (aligned > result) result = aligned;
    }
    if (result % 8 == 0) return result;
    if (eightByteRule && target.clusterAlignMode == 2 && LeadsWithWideFloat(td)) result = RoundUp(result, 8);
    return result;
  }

  int32 Flat(const TypeDesc *) { return To(4); }  // handles, pointers, references
  int32 Empty(const TypeDesc *) { return To(1); }
  int32 Boolean(const TypeDesc *) { return To(1); }
  int32 Boolean16(const TypeDesc *) { return To(2); }
  int32 Number(const TypeDesc *td) { return To(NumericAlignment(TDCode(td))); }
  int32 String(const TypeDesc *td) { return Flat(td); }
  int32 AZHandle(const TypeDesc *td) { return Flat(td); }
  int32 Path(const TypeDesc *td) { return Flat(td); }
  int32 Array(const TypeDesc *td) { return Flat(td); }
  int32 Variant(const TypeDesc *td) { return Flat(td); }
  int32 Block(const TypeDesc *td) { return To(TDCode(td) == TypeCode::OpaqueBlock ? TDGetI16(td, 8) : 1); }
  int32 InPlace(const TypeDesc *td) { return AlignDatum(td + 4, offset); }
  int32 Cluster(const TypeDesc *td) { return Composite(td, true); }
  int32 Union(const TypeDesc *td) { return Composite(td, true); }
  int32 Optional(const TypeDesc *td) { return Composite(td, false); }
  int32 ExtObject(const TypeDesc *td) {
    if (TDGetU16(td, 4) == 1) return To(target.maxAlign);
    DInternalWarn("align external object kind %d", int(TDGetU16(td, 4)));
    return 0;
  }
  int32 Function(const TypeDesc *) {
    DInternalWarn("what's caller doing?");
    return To(4);
  }
  int32 Reserved(const TypeDesc *td) { return Unknown(td); }
  int32 Unknown(const TypeDesc *td) {
    DInternalWarn("align unknown type 0x%x", unsigned(TDCode(td)));
    return To(NumericAlignment(TDCode(td)));
  }
};

}  // namespace

int32 AlignDatum(const TypeDesc *td, int32 offset) {
  const CodeGenTarget &target = *CurrentCodeGenTarget();
  if (target.maxAlign <= 1) return offset;
  AlignWalk walk(target, offset);
  return walk.Visit(TDPSkipMeasure(td));
}

int32 TDAlignOffset(const TypeDesc *td, int32 offset) { return AlignDatum(td, offset); }
