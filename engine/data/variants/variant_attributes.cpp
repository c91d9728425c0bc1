// The attribute list of a variant: named variant values, kept sorted by
// name as byte strings, each name once, never an empty list.
#include <cstring>

#include "data/type_heap/type_heap.h"
#include "data/variants/variant_internal.h"
#include "zr/data_compare.h"
#include "zr/data_copy.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/sorting.h"
#include "zr/typed_data.h"
#include "zr/variant.h"

namespace {
// Looks up, stores, reads and deletes named variants in one handle that holds an int32 count
// followed by the entries. Lookup is a binary search, so insertion must open its gap exactly where
// the search reports a miss, or later lookups fail. The list owns its name handles and variant
// objects; values go in and come out as copies. SetAttribute and DeleteAttribute check the variant
// on entry and again after a change.
struct NameKey {
  const uInt8 *bytes;
  int32 length;
};

// Unsigned bytes decide; a name that is a prefix of the other sorts first.
int32 CompareNames(const uInt8 *a, int32 aLength, const uInt8 *b, int32 bLength) {
  const int32 common = aLength < bLength ? aLength : bLength;
  for (int32 i = 0; i < common; ++i)
    if (a[i] != b[i]) return int32(a[i]) - int32(b[i]);
  // For "ab" against "abc" both common bytes match, and 2 - 3 = -1 puts "ab" first.
  return aLength - bLength;
}

int32 CompareKeyToEntry(const void *key, const void *element) {
  const NameKey *k = static_cast<const NameKey *>(key);
  LStrHandle name;
  // This relies on the name being the first member of ZrVariantAttr, so the entry's leading bytes
  // are the handle.
  std::memcpy(&name, element, sizeof name);
  // A null name ranks as the empty string; with length 0 the null byte pointer is never read.
  if (!name || !*name) return CompareNames(k->bytes, k->length, nullptr, 0);
  return CompareNames(k->bytes, k->length, LStrBuf(*name), LStrLen(*name));
}

// The result points into the handle's block, which a resize may move, so fetch it again after
// DSSetHandleSize.
ZrVariantAttr *Entries(UHandle list) { return reinterpret_cast<ZrVariantAttr *>(*list + 4); }

int32 &Count(UHandle list) { return *reinterpret_cast<int32 *>(*list); }

// 1-D arrays of strings and of variants.
const uInt8 kStringArrayTD[18] = {0x12, 0x00, 0x40, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF,
                                  0xFF, 0x08, 0x00, 0x30, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
const uInt8 kVariantArrayTD[14] = {0x0E, 0x00, 0x40, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x00, 0x53, 0x00};

// Brings a 1-D array to n elements: new elements are zero, leaving ones
// are freed, and no elements means no handle.
MgErr SetVectorCount(const TypeDesc *arrayTd, UHandle *array, int32 n) {
  if (n == 0) {
    DeflateData(arrayTd, array, array + 1);
    *array = nullptr;
    return kErrNone;
  }
  return VectorSetCount(TDPArrayElement(arrayTd), array, n);
}

}  // namespace

// Returns the entry's index, or -(position + 1) on a miss, where position is the place that keeps
// the order. The -1 for a missing list fits this too: it decodes to position 0.
int32 ZrVariant::GetAttributeIndex(const uInt8 *name, int32 length) const {
  if (!attributes) return -1;
  if (!*attributes) {
    DWarn("ZrVariant::GetAttributeIndex - NULL attribute pointer");
    return -1;
  }
  const NameKey key{name, length};
  return BinSearch(Entries(attributes), Count(attributes), sizeof(ZrVariantAttr), &key, CompareKeyToEntry);
}

bool ZrVariant::HasAttribute(const uInt8 *name, int32 length) const { return GetAttributeIndex(name, length) >= 0; }

MgErr ZrVariant::SetAttribute(const uInt8 *name, int32 length, const TypeDesc *td, const void *value,
                              bool *replaced) {
  // Cleared first, so the early error returns below report false.
  if (replaced) *replaced = false;
  if (!td || !value) {
    DWarn("ZrVariant::SetAttribute - invalid data pointer");
    return kErrArg;
  }
  if (!IsSane()) return ReportInsaneVariant();
  if (!name || length <= 0) return kErrArg;
  // Whether the name exists is known, and reported, before anything can
  // fail.
  const int32 index = GetAttributeIndex(name, length);
  if (replaced) *replaced = index >= 0;

  // The new value is built completely before the list is touched, so a failed copy or conversion
  // leaves the attribute as it was.
  ZrVariant *x = ZrVariantNew();
  if (!x) return kErrMemFull;
  // A variant value is stored as a copy of that variant itself, not as a
  // variant inside a variant.
  MgErr err = IsVariantType(td) ? x->CopyFrom(*static_cast<ZrVariant *const *>(value)) : x->SetContents(value, td, 0);
  if (err) {
    ZrVariantDestroy(x, 1);
    return err;
  }

  if (index >= 0) {
    ZrVariantAttr &entry = Entries(attributes)[index];
    // Destroyed only now because the source value may lie inside this old entry.
    ZrVariantDestroy(entry.value, 1);
    entry.value = x;
    return CheckVariantOnExit(this);
  }

  LStrHandle nameHandle = reinterpret_cast<LStrHandle>(DSNewHandle(4 + size_t(length)));
  if (nameHandle) {
    (*nameHandle)->cnt = length;
    std::memcpy(LStrBuf(*nameHandle), name, size_t(length));
  } else {
    err = kErrMemFull;
  }
  const int32 count = AttributeCount();
  const int32 bytes = 4 + int32(sizeof(ZrVariantAttr)) * (count + 1);
  // Resizing comes last among the steps that can fail, so the error path has just the name and x
  // to free, and the existing count and entries still stand.
  if (!err) err = attributes ? DSSetHandleSize(attributes, bytes) : kErrNone;
  if (!err && !attributes) {
    attributes = DSNewHClr(size_t(bytes));
    if (!attributes) err = kErrMemFull;
  }
  if (err) {
    if (nameHandle) DSDisposeHandle(reinterpret_cast<UHandle>(nameHandle));
    ZrVariantDestroy(x, 1);
    return err;
  }
  // With names "a" and "c", setting "b" gives index -2, so at = 1 and one entry (2 - 1) moves up.
  const int32 at = -(index + 1);
  ZrVariantAttr *entries = Entries(attributes);
  std::memmove(entries + at + 1, entries + at, sizeof(ZrVariantAttr) * size_t(count - at));
  entries[at] = ZrVariantAttr{nameHandle, x};
  Count(attributes) = count + 1;
  return CheckVariantOnExit(this);
}

MgErr ZrVariant::GetAttribute(const uInt8 *name, int32 length, const TypeDesc *td, void *destination) const {
  if (!td) {
    DWarn("ZrVariant::GetAttribute - no tdp");
    return kErrArg;
  }
  if (!IsSane()) return ReportInsaneVariant();
  const int32 index = GetAttributeIndex(name, length);
  if (index < 0) return kErrAttrNotFound;
  ZrVariant empty;
  ZrVariantInit(&empty);
  const ZrVariant *value = Entries(attributes)[index].value;
  // A null entry value reads as an empty variant; the local one owns nothing and needs no cleanup.
  if (!value) value = &empty;
  // Without a destination this only asks whether the stored type could be delivered as td;
  // differences that coercion covers count as success.
  if (!destination) {
    const int32 diff = CompareTDFlags(td, value->GetTD(), false);
    return (diff & ~kTDDiffCoercion) ? MgErr(kErrVariantConvert) : MgErr(kErrNone);
  }
  // A request for a variant gets the whole stored object, its own attributes included, while other
  // types get just the converted value.
  if (IsVariantType(td)) return ZrVariantCopy(value, static_cast<ZrVariant **>(destination));
  return value->GetContents(destination, td);
}

MgErr ZrVariant::DeleteAttribute(const uInt8 *name, int32 length) {
  if (!IsSane()) return ReportInsaneVariant();
  if (!name || length <= 0) return kErrArg;
  const int32 index = GetAttributeIndex(name, length);
  if (index < 0) return kErrAttrNotFound;
  ZrVariantAttr *entries = Entries(attributes);
  // Both must be freed before the memmove below overwrites the list's pointers to them.
  DSDisposeHandle(reinterpret_cast<UHandle>(entries[index].name));
  ZrVariantDestroy(entries[index].value, 1);
  const int32 count = Count(attributes) - 1;
  if (count == 0) {
    DSDisposeHandle(attributes);
    attributes = nullptr;
  } else {
    // The count is already reduced, so count - index is the number of entries behind the removed
    // one: deleting index 1 of 3 moves 2 - 1 = 1.
    std::memmove(entries + index, entries + index + 1, sizeof(ZrVariantAttr) * size_t(count - index));
    Count(attributes) = count;
    // A refused shrink only keeps the bytes.
    (void)DSSetHandleSize(attributes, 4 + int32(sizeof(ZrVariantAttr)) * count);
  }
  return CheckVariantOnExit(this);
}

MgErr ZrVariant::RemoveAllAttributes() {
  if (!IsSane()) return ReportInsaneVariant();
  if (attributes) {
    DeflateData(ZrVariantAttributeListTD(), &attributes, &attributes + 1);
    attributes = nullptr;
  }
  return kErrNone;
}

// Fills parallel arrays in name order, so element i of both belongs to the same attribute; either
// output may be null. An error stops the loop and leaves the arrays at their new length, partly
// filled.
MgErr ZrVariant::GetAttributeNamesAndValues(UHandle *names, UHandle *values) const {
  if (!IsSane()) return ReportInsaneVariant();
  if (!names && !values) return kErrNone;
  const int32 n = AttributeCount();
  MgErr err = kErrNone;
  // With n = 0 this leaves a null handle, which is fine because the loop that dereferences it does
  // not run.
  if (names) err = SetVectorCount(kStringArrayTD, names, n);
  if (!err && values) err = SetVectorCount(kVariantArrayTD, values, n);
  for (int32 i = 0; i < n && !err; ++i) {
    const ZrVariantAttr &entry = Entries(attributes)[i];
    if (names) {
      LStrHandle *slot = reinterpret_cast<LStrHandle *>(**names + 4) + i;
      err = CopyString(entry.name, slot);
    }
    if (!err && values) {
      ZrVariant **slot = reinterpret_cast<ZrVariant **>(**values + 4) + i;
      // Elements added by the resize are null and need an object; one left from an earlier call is
      // reused and overwritten.
      if (!*slot) {
        *slot = ZrVariantNew();
        if (!*slot) err = kErrMemFull;
      }
      if (!err) err = (*slot)->CopyFrom(entry.value);
    }
  }
  return err;
}
