// Deep copies of variants: the type, the value and the attribute list.
#include <algorithm>
#include <cstring>

#include "data/variants/variant_internal.h"
#include "zr/data_copy.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/strings.h"
#include "zr/typed_data.h"
#include "zr/variant.h"

MgErr ZrVariant::CopyFrom(const ZrVariant *source) {
  if (source == this) return IsSane() ? kErrNone : ReportInsaneVariant();
  ZrVariant empty;
  ZrVariantInit(&empty);
  if (!source) source = &empty;
  if (!source->IsSane()) return ReportInsaneVariant();
  // The source may live inside this variant, in its attributes or in its
  // value: its attributes are copied first, its value while the old one
  // still stands, and the old attributes go last.
  UHandle copied = nullptr;
  MgErr err = source->attributes ? CopyData(ZrVariantAttributeListTD(), &source->attributes, &copied) : kErrNone;
  UHandle oldAttributes = attributes;
  attributes = nullptr;
  if (!err) err = SetContents(source->data, source->GetTD(), 1);
  if (oldAttributes) DeflateData(ZrVariantAttributeListTD(), &oldAttributes, &oldAttributes + 1);
  if (err) {
    if (copied) DeflateData(ZrVariantAttributeListTD(), &copied, &copied + 1);
    SetEmpty();
    return err;
  }
  attributes = copied;
  return CheckVariantOnExit(this);
}

MgErr ZrVariantCopy(const ZrVariant *source, ZrVariant **slot) {
  if (!source) {
    if (slot) ZrVariantDispose(slot);
    return kErrNone;
  }
  if (!slot) return kErrArg;
  if (!*slot) {
    *slot = ZrVariantNew();
    if (!*slot) return kErrMemFull;
  }
  return (*slot)->CopyFrom(source);
}

MgErr ZrVariantSetValue(ZrVariant **slot, const TypeDesc *td, const void *data) {
  if (!slot || !td) return kErrArg;
  if (!*slot) {
    *slot = ZrVariantNew();
    if (!*slot) return kErrMemFull;
  }
  return (*slot)->SetContents(data, td, 1);
}

// The objects lie one after another (not pointers); each one's value
// becomes an element of the array, in the first object's type.
MgErr ZrVariantArrayBuild(const ZrVariant *first, int32 n, UHandle *array) {
  if (n <= 0) return kErrNone;
  if (!array) {
    DevAssert(__FILE__, "", __LINE__, 0).Printf("garray is null");
    return kErrArg;
  }
  const TypeDesc *td = first->GetTD();
  const int32 size = DataSize(td);
  const int32 header = TDAlignOffset(td, 4);
  const int64 bytes = header + int64(size) * n;
  if (bytes > kMaxArrayBytes) return kErrMemFull;
  if (*array) {
    // Elements beyond the new count give back their handles first.
    int32 old = DSGetHandleSize(*array) >= 4 ? *reinterpret_cast<const int32 *>(**array) : 0;
    if (size > 0) old = std::clamp(old, 0, (DSGetHandleSize(*array) - header) / size);
    for (int32 i = n; i < old; ++i) {
      UPtr element = **array + header + int64(size) * i;
      DeflateData(td, element, element + size);
    }
    const int32 had = DSGetHandleSize(*array);
    if (DSSetHandleSize(*array, int32(bytes))) return kErrMemFull;
    if (bytes > had) std::memset(**array + had, 0, size_t(bytes - had));
  } else {
    *array = DSNewHClr(size_t(bytes));
    if (!*array) return kErrMemFull;
  }
  std::memcpy(**array, &n, 4);
  for (int32 i = 0; i < n; ++i) {
    // An object of another type is converted rather than read as the
    // first one's type.
    UPtr element = **array + header + int64(size) * i;
    const TypeDesc *own = first[i].GetTD();
    const bool same = TDSize(own) == TDSize(td) && BlockCmp(own, td, TDSize(td)) == 0;
    const MgErr err = same ? CopyData(td, first[i].data, element) : CopyDataConvert(own, td, first[i].data, element, 0);
    if (err) return err;
  }
  return kErrNone;
}
