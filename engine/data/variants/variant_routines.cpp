// The variant operations of compiled code. Their arguments are slots
// (ZrVariant * variables) and types given as a type-table base plus a byte
// offset; every slot they write is left normalised: an empty variant is
// destroyed and its slot cleared.
#include <cstring>

#include "data/type_heap/type_heap.h"
#include "data/variants/variant_internal.h"
#include "zr/data_copy.h"
#include "zr/server.h"
#include "zr/typed_data.h"
#include "zr/variant.h"

namespace {
// The type at offset in the caller's type table; without a base, the
// variant type.
const TypeDesc *TypeAt(const TypeDesc *const *tdBase, int32 offset) {
  // The base is a pointer to the table's pointer and is followed at the time of the call, so the
  // table's current address is used.
  return tdBase ? *tdBase + offset : BuiltinTD(kBuiltinVariant);
}

// A slot holding no variant gets an empty one.
MgErr Occupy(ZrVariant **slot) {
  // The slot pointer itself must not be null. A caller has to normalise the slot afterwards, or an
  // empty variant could stay in it.
  if (!*slot) *slot = ZrVariantNew();
  return *slot ? kErrNone : kErrMemFull;
}

// A null handle and a null block both count as no name: null bytes here and length 0 below.
const uInt8 *NameBytes(LStrHandle name) { return name && *name ? LStrBuf(*name) : nullptr; }
int32 NameLength(LStrHandle name) { return name && *name ? LStrLen(*name) : 0; }

MgErr SetContentsOfSlot(ZrVariant **slot, const void *data, const TypeDesc *td) {
  // Checked before the slot is filled, so a bad argument leaves the slot as it was.
  if (!slot || !td) return kErrArg;
  if (Occupy(slot)) return kErrMemFull;
  const MgErr err = (*slot)->SetContents(data, td, 0);
  // Runs after a failure too: a variant made only for this call and still empty is destroyed
  // again.
  ZrVariantNormalizeSlot(slot);
  return err;
}

}  // namespace

MgErr DataToZrVariant(const void *data, const TypeDesc *const *tdBase, int32 offset, ZrVariant **slot) {
  // A missing base is an error here, although TypeAt would take it as the variant type; the
  // attribute routines do accept that.
  if (!tdBase) return kErrArg;
  return SetContentsOfSlot(slot, data, TypeAt(tdBase, offset));
}

MgErr ZrVariantToData(const ZrVariant *v, void *destination, const TypeDesc *const *tdBase, int32 offset) {
  if (!tdBase) return kErrArg;
  const TypeDesc *td = TypeAt(tdBase, offset);
  ZrVariant empty;
  ZrVariantInit(&empty);
  // A null variant is read as an empty one. A null destination is still passed on, and its result
  // is returned without any reset.
  const MgErr err = (v ? v : &empty)->GetContents(destination, td);
  if (!destination) return err;
  // The reset comes before the normalising below, which needs a valid slot to look at when the
  // type is the variant type.
  if (err) (void)ResetToDefaultData(td, destination);  // the read's error is the one reported
  if (IsVariantType(td)) ZrVariantNormalizeSlot(static_cast<ZrVariant **>(destination));
  return err;
}

// The replaced flag is cleared first, so it reads 0 on the early returns as well.
MgErr ZrVariantSetAttr(ZrVariant **slot, LStrHandle name, const void *value, const TypeDesc *const *tdBase,
                       int32 offset, uInt8 *replaced) {
  if (replaced) *replaced = 0;
  if (!slot) return kErrArg;
  if (Occupy(slot)) return kErrMemFull;
  const TypeDesc *td = TypeAt(tdBase, offset);
  const bool variantValue = IsVariantType(td);
  // A variant value comes from a slot of its own.
  ZrVariant **valueSlot = variantValue ? static_cast<ZrVariant **>(const_cast<void *>(value)) : nullptr;
  MgErr err = kErrNone;
  if (variantValue && !valueSlot) err = kErrArg;
  // SetAttribute needs a real variant behind the value slot, so a null slot gets an empty one for
  // the call. The normalising further down removes it again and the caller sees null as before.
  if (!err && variantValue) err = Occupy(valueSlot);
  bool wasThere = false;
  if (!err) err = (*slot)->SetAttribute(NameBytes(name), NameLength(name), td, value, &wasThere);
  if (replaced) *replaced = wasThere ? 1 : 0;
  if (valueSlot) ZrVariantNormalizeSlot(valueSlot);
  // Needed only after a failure, when a variant made by Occupy may have been left empty; after a
  // success the slot has at least the new attribute.
  if (err) ZrVariantNormalizeSlot(slot);
  return err;
}

MgErr ZrVariantGetAttr(ZrVariant **slot, LStrHandle name, void *destination, const TypeDesc *const *tdBase,
                       int32 offset, uInt8 *found) {
  // The answer for a null slot pointer and for a slot without a variant.
  MgErr err = kErrAttrNotFound;
  if (slot && *slot) {
    const TypeDesc *td = TypeAt(tdBase, offset);
    if (!destination) {
      // Without a destination the call is a plain test for the name, and the type is not used.
      err = (*slot)->HasAttribute(NameBytes(name), NameLength(name)) ? MgErr(kErrNone) : MgErr(kErrAttrNotFound);
    } else if (IsVariantType(td)) {
      ZrVariant **out = static_cast<ZrVariant **>(destination);
      // A variant result is written into an existing object, so the slot is filled first.
      // Normalising afterwards clears it if the read failed or gave an empty variant.
      err = Occupy(out);
      if (!err) err = (*slot)->GetAttribute(NameBytes(name), NameLength(name), td, destination);
      ZrVariantNormalizeSlot(out);
    } else {
      err = (*slot)->GetAttribute(NameBytes(name), NameLength(name), td, destination);
    }
  }
  if (found) *found = err == kErrNone ? 1 : 0;
  return err;
}

MgErr ZrVariantDeleteAttr(ZrVariant **slot, LStrHandle name, uInt8 *found) {
  MgErr err = kErrAttrNotFound;
  if (slot && *slot) {
    // No name removes every attribute.
    err = NameLength(name) > 0 ? (*slot)->DeleteAttribute(NameBytes(name), NameLength(name))
                               : (*slot)->RemoveAllAttributes();
    // The removal may leave neither value nor attributes, in which case the variant is destroyed
    // and the caller's slot becomes null.
    ZrVariantNormalizeSlot(slot);
  }
  if (found) *found = err == kErrNone ? 1 : 0;
  return err;
}

MgErr ZrVariantGetAttrList(const ZrVariant *v, UHandle *names, UHandle *values) {
  if (!v) {
    MgErr err = kErrNone;
    // A null variant gives arrays of zero elements instead of leaving the caller's old contents;
    // the values are set only if the names succeeded.
    if (names) err = VectorSetCount(BuiltinTD(kBuiltinString), names, 0);
    if (values && !err) err = VectorSetCount(BuiltinTD(kBuiltinVariant), values, 0);
    return err;
  }
  const MgErr err = v->GetAttributeNamesAndValues(names, values);
  // Done even after an error, since the array may already hold some variants. It starts with a
  // 4-byte count and the slots follow, so with 4-byte pointers slot 2 lies at byte 12.
  if (values && *values) {
    int32 count;
    std::memcpy(&count, **values, 4);
    for (int32 i = 0; i < count; ++i) ZrVariantNormalizeSlot(reinterpret_cast<ZrVariant **>(**values + 4) + i);
  }
  return err;
}

// The type is not given by the caller but found through the reference: it must resolve to a heap
// and an object, and that object's paired data type has to describe the data. Any failure on the
// way leaves the slot untouched.
MgErr ObjRefToZrVariant(uInt32 objRef, const void *data, ZrVariant **slot) {
  ObjRefRecord record{};
  if (const MgErr err = ZRObjRefResolve(objRef, &record)) return err;
  if (!record.heap || !record.object) return kErrArg;
  const TypeDesc *td = ObjRefPairedDataTD(record);
  if (!td) return kErrArg;
  return SetContentsOfSlot(slot, data, td);
}
