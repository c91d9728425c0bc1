// Setting and reading the value of a variant, with type conversion.
#include <utility>

#include "data/type_heap/type_heap.h"
#include "data/variants/variant_internal.h"
#include "zr/data_compare.h"
#include "zr/data_copy.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/typed_data.h"
#include "zr/variant.h"

namespace {

// Frees a value block with the handles inside it, then its type block.
void FreeValue(UPtr type, UPtr data) {
  if (data) {
    if (type) DeflateData(type, data, data + DataSize(type));
    DSDisposePtr(data);
  }
  if (type) DSDisposePtr(type);
}

// A stored copy keeps only unconstrained string and array types:
// substrings become strings, subarrays arrays, and every size is variable.
bool NeedsNormalizing(TypeDesc *td) { return TDIsSubType(td) || TDClearSizeConstraints(td, false); }

void Normalize(TypeDesc *td) {
  TypeDesc *inner = TDPSkipNames(td);
  if (TDCode(inner) == TypeCode::SubString) TDPutU16(inner, 2, TypeCode::String);
  if (TDCode(inner) == TypeCode::SubArray) TDPutU16(inner, 2, TypeCode::Array);
  TDClearSizeConstraints(td, true);
}

// Replaces v's type and value; the attributes are not touched.
MgErr ReplaceValue(ZrVariant *v, const void *source, const TypeDesc *td) {
  UPtr &type = v->type;
  UPtr &data = v->data;
  if (TDCode(TDPSkipNames(td)) == TypeCode::Void) {
    FreeValue(type, data);
    type = data = nullptr;
    return kErrNone;
  }

  const int32 tdSize = TDSize(td);
  const bool sameType = type && TDSize(type) == tdSize && BlockCmp(type, td, tdSize) == 0;
  const bool sameShape = type && data && (CompareTDFlags(td, type, false) & ~kTDDiffRepresentation) == 0;

  // What is taken over from the old value is reused; the rest of it is
  // released once the new value stands (or has failed).
  const UPtr oldType = type, oldData = data;
  bool dataTaken = false;
  auto releaseOld = [&] {
    if (!dataTaken && oldData) {
      if (oldType) DeflateData(oldType, oldData, oldData + DataSize(oldType));
      DSDisposePtr(oldData);
    }
    if (!sameType && oldType) DSDisposePtr(oldType);
  };

  UPtr newType = nullptr;
  if (sameType) {
    if (oldData && !sameShape) DInternalWarn("Error: Types are same yet the Data Shape is not same");
    newType = oldType;
  } else {
    newType = DSNewPClr(size_t(tdSize));
    if (newType) MoveBlock(td, newType, tdSize);
  }

  UPtr newData = nullptr;
  MgErr err = newType ? kErrNone : kErrMemFull;
  if (!err && sameShape) {
    newData = oldData;
    dataTaken = true;
    err = source ? CopyData(td, source, newData) : ResetToDefaultData(td, newData);
  } else if (!err) {
    const bool normalize = source && NeedsNormalizing(newType);
    if (normalize) Normalize(newType);
    const int32 size = DataSize(newType);
    if (size > 0) {
      newData = DSNewPClr(size_t(size));
      if (!newData) err = kErrMemFull;
    }
    if (!err && source) {
      err = normalize ? CopyDataConvert(td, newType, source, newData, 0) : CopyData(td, source, newData);
    } else if (!err) {
      err = InflateDefData(td, newData);
    }
  }

  releaseOld();
  if (err) {
    // What was taken over of the previous value went with the failed one:
    // the variant is left without a value rather than half of one.
    FreeValue(newType, newData);
    type = data = nullptr;
    return err;
  }
  type = newType;
  data = newData;
  return CheckVariantOnExit(v);
}

}  // namespace

MgErr ZrVariant::SetContents(const void *source, const TypeDesc *td, int32 keepAttributes) {
  if (!IsSane()) return ReportInsaneVariant();
  if (!td) {
    DWarn("ZrVariant::SetContents - no tdp");
    return kErrArg;
  }
  // The source and its type may live inside the attributes being dropped:
  // they go only once the new value stands.
  UHandle dropped = nullptr;
  if (!keepAttributes) std::swap(dropped, attributes);
  const MgErr err = ReplaceValue(this, source, td);
  if (dropped) DeflateData(ZrVariantAttributeListTD(), &dropped, &dropped + 1);
  return err;
}

MgErr ZrVariant::GetContents(void *destination, const TypeDesc *requested) const {
  if (!IsSane()) return ReportInsaneVariant();
  if (!requested) {
    DWarn("ZrVariant::GetContents - no tdp");
    return kErrArg;
  }
  const TypeDesc *own = GetTD();
  const int32 diff = CompareTDFlags(requested, own, true);
  if ((diff & ~kTDDiffRepresentation) == 0) return destination ? CopyData(requested, data, destination) : kErrNone;
  if (diff & 0x7FC0) {
    if (TDCode(TDPSkipNames(own)) == TypeCode::ZrVariant && data) {
      const ZrVariant *inner = *reinterpret_cast<ZrVariant *const *>(data);
      if (inner) return inner->GetContents(destination, requested);
    }
    return kErrVariantConvert;
  }
  return destination ? CopyDataConvert(own, requested, data, destination, 0) : kErrNone;
}

MgErr ZrVariant::SetEmpty() { return SetContents(nullptr, BuiltinTD(kBuiltinVoid), 0); }
