// Alignment of a datum under the code-generation target. On the i386
// target the maximum alignment is 1 and every offset stays as it is; the
// rules below serve targets with a larger maximum.
#include "data/layout/layout.h"
#include "zr/codegen_target.h"
#include "zr/data_size.h"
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


// Clusters align to their most demanding element, found by aligning the
// offset for each element until one reaches the full maximum.
int32 AlignComposite(const TypeDesc *td, int32 offset, const CodeGenTarget &target, bool eightByteRule) {
  const int32 full = RoundUp(offset, target.maxAlign);
  if (target.clusterAlignMode == 1) return full;
  int32 result = offset;
  const int32 count = TDCode(td) == TypeCode::OptionalType ? (TDGetU16(td, 4) ? 1 : 0) : TDGetU16(td, 4);
  const TypeDesc *element = td + 6;
  for (int32 i = 0; i < count && result < full; ++i, element = TDPNext(element)) {
    const int32 aligned = AlignDatum(element, offset);
    if (aligned > result) result = aligned;
  }
  if (result % 8 == 0) return result;
  if (eightByteRule && target.clusterAlignMode == 2 && LeadsWithWideFloat(td)) result = RoundUp(result, 8);
  return result;
}

}  // namespace

int32 AlignDatum(const TypeDesc *td, int32 offset) {
  const CodeGenTarget &target = *CurrentCodeGenTarget();
  if (target.maxAlign <= 1) return offset;
  td = TDPSkipMeasure(td);
  const uInt8 code = TDCode(td);
  int32 alignment;
  switch (code) {
    case TypeCode::Void: case TypeCode::Boolean: case TypeCode::FixedBytes: case TypeCode::EmptyWrap:
      alignment = 1;
      break;
    case TypeCode::boolU16Code:
      alignment = 2;
      break;
    case TypeCode::String: case TypeCode::handleCode: case TypeCode::Path: case TypeCode::String2:
    case TypeCode::CString: case TypeCode::PString: case TypeCode::DAQChannel: case TypeCode::SubString:
    case TypeCode::Array: case TypeCode::PtrArray: case TypeCode::SubArray: case TypeCode::ZrVariant:
    case TypeCode::Refnum: case TypeCode::PtrWrap:
      alignment = 4;
      break;
    case TypeCode::FunctionType: case TypeCode::ReservedF2:
      DInternalWarn("what's caller doing?");
      alignment = 4;
      break;
    case TypeCode::InPlaceWrap:
      return AlignDatum(td + 4, offset);
    case TypeCode::OpaqueBlock:
      alignment = TDGetI16(td, 8);
      break;
    case TypeCode::ExtObject:
      if (TDGetU16(td, 4) == 1) {
        alignment = target.maxAlign;
        break;
      }
      DInternalWarn("align external object kind %d", int(TDGetU16(td, 4)));
      return 0;
    case TypeCode::Cluster: case TypeCode::UnionType:
      return AlignComposite(td, offset, target, true);
    case TypeCode::OptionalType:
      return AlignComposite(td, offset, target, false);
    default:
      if (code < 1 || code > 30) DInternalWarn("align unknown type 0x%x", unsigned(code));
      alignment = NumericAlignment(code);
      break;
  }
  if (alignment > target.maxAlign) alignment = target.maxAlign;
  return RoundUp(offset, alignment);
}

int32 TDAlignOffset(const TypeDesc *td, int32 offset) { return AlignDatum(td, offset); }
