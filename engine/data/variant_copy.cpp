// Deep copies of variants: the type, the value and the attribute list.
#include <cstring>

#include "zr/data_copy.h"
#include "zr/data_size.h"
#include "zr/memory.h"
#include "zr/td_rewrite.h"
#include "zr/variant.h"

namespace {

// Fills a slot with a deep copy of a variant or of a bare typed value, making the object first
// when the slot is null. Both paths empty the target with ZrVariantDestroy, duplicate the type,
// allocate DataSize bytes and let CopyData fill them. CopyFrom can return half done, so
// ZrVariantCopy clears the target on error.
MgErr CopyFrom(ZrVariant *v, const ZrVariant *source) {
  ZrVariantDestroy(v, 0);
  if (!source) return kErrNone;
  if (source->type) {
    v->type = TDDuplicatePtr(source->type);
    if (!v->type) return kErrMemFull;
    const int32 size = DataSize(v->type);
    if (size > 0) {
      // Zeroed, so handles that a failed copy never reached are null when the value is deflated.
      v->data = DSNewPClr(size_t(size));
      if (!v->data) return kErrMemFull;
      if (MgErr err = CopyData(v->type, source->data, v->data)) return err;
    }
  }
  if (source->attributes)
    return CopyData(ZrVariantAttributeListTD(), &source->attributes, &v->attributes);
  return kErrNone;
}

}  // namespace

MgErr ZrVariantCopy(const ZrVariant *source, ZrVariant **slot) {
  if (!slot) return kErrArg;
  if (!source) {
    ZrVariantDestroy(*slot, 1);
    *slot = nullptr;
    return kErrNone;
  }
  // CopyFrom destroys its target first, which here would be the source itself.
  if (source == *slot) return kErrNone;
  if (!*slot) {
    *slot = ZrVariantNew();
    if (!*slot) return kErrMemFull;
  }
  const MgErr err = CopyFrom(*slot, source);
  if (err) ZrVariantDestroy(*slot, 0);
  return err;
}

MgErr ZrVariantSetValue(ZrVariant **slot, const TypeDesc *td, const void *data) {
  if (!slot || !td) return kErrArg;
  if (!*slot) {
    *slot = ZrVariantNew();
    if (!*slot) return kErrMemFull;
  }
  ZrVariant *v = *slot;
  UHandle attributes = v->attributes;
  // Detached so that ZrVariantDestroy, which also deflates attributes, drops just the old type and
  // value.
  v->attributes = nullptr;
  ZrVariantDestroy(v, 0);
  v->attributes = attributes;
  v->type = TDDuplicatePtr(td);
  if (!v->type) return kErrMemFull;
  const int32 size = DataSize(td);
  MgErr err = kErrNone;
  if (size > 0) {
    v->data = DSNewPClr(size_t(size));
    err = v->data ? CopyData(td, data, v->data) : kErrMemFull;
  }
  if (err) {
    v->attributes = nullptr;
    ZrVariantDestroy(v, 0);
    v->attributes = attributes;
  }
  return err;
}
