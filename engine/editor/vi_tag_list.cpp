// Tag lists: named values with a flag word, in the order their names were
// first set, and the reader of their stored form.
#include "editor/vi_tags_internal.h"
#include "zr/byte_order.h"
#include "zr/memory.h"
#include "zr/variant.h"
#include "zr/variant_flat.h"
#include "zr/vi_tags.h"

namespace {

constexpr uInt32 kVersionCountRepairEnds = 0x06106009;
constexpr uInt32 kVersionCountRepairAgain = 0x06501FFF;
constexpr uInt32 kMaxRepairedCount = 0xFFFF;

bool GoodName(const LStr *name) { return name && name->cnt > 0; }

// Also takes a record that NewRecord filled only in part.
void FreeRecord(VITagRecord *record) {
  if (!record) return;
  (void)DSDisposeHandle(reinterpret_cast<UHandle>(record->name));
  (void)ZrVariantDispose(&record->value);
  (void)DSDisposePtr(reinterpret_cast<UPtr>(record));
}

// A new record with copies of name and value, or null without memory.
VITagRecord *NewRecord(const LStr *name, int32 flags, const ZrVariant *value) {
  // Cleared memory leaves name and value null until they are filled, which FreeRecord relies on
  // when one of the copies below fails.
  auto *record = reinterpret_cast<VITagRecord *>(DSNewPClr(sizeof(VITagRecord)));
  if (!record) return nullptr;
  record->flags = flags;
  if (LStrFromPtr(&record->name, name->cnt, name->str) != kErrNone ||
      (value && ZrVariantCopy(value, &record->value) != kErrNone)) {
    FreeRecord(record);
    return nullptr;
  }
  return record;
}

}  // namespace

VITagList::~VITagList() { VITagListClear(this); }

int32 VITagListFind(const VITagList *list, const LStr *name, VITagRecord **record) {
  if (record) *record = nullptr;
  if (!list || !GoodName(name)) return -1;
  for (int32 i = 0; i < list->records.Count(); ++i) {
    VITagRecord *at = *list->records.At(i);
    if (LStrCmp(*at->name, name) == 0) {
      if (record) *record = at;
      return i;
    }
  }
  return -1;
}

// Adds a tag at the end or changes the one of that name in its place. Null flags mean 0 for a new
// tag and no change for an existing one; a null value leaves the tag without a value. The caller
// owns the copy put in previous, which stays null when there was no old value.
MgErr VITagListSet(VITagList *list, const LStr *name, const int32 *flags, const ZrVariant *value,
                   ZrVariant **previous) {
  if (previous) *previous = nullptr;
  if (!list || !GoodName(name)) return kErrArg;
  VITagRecord *record = nullptr;
  if (VITagListFind(list, name, &record) < 0) {
    VITagRecord *added = NewRecord(name, flags ? *flags : 0, value);
    if (!added) return kErrMemFull;
    if (const MgErr err = list->records.Insert(added, -1)) {
      FreeRecord(added);
      return err;
    }
    return kErrNone;
  }
  // Both copies are made before the record is touched, so a failure leaves the old value and flags
  // standing.
  ZrVariant *copy = nullptr;
  if (value) {
    if (const MgErr err = ZrVariantCopy(value, &copy)) return err;
  }
  if (previous && record->value) {
    if (const MgErr err = ZrVariantCopy(record->value, previous)) {
      (void)ZrVariantDispose(&copy);
      return err;
    }
  }
  (void)ZrVariantDispose(&record->value);
  record->value = copy;
  if (flags) record->flags = *flags;
  return kErrNone;
}

// What value points to is disposed first, so it must be null or a valid variant on entry. A
// missing tag is no error: the result is kErrNone with found 0.
MgErr VITagListGet(const VITagList *list, const LStr *name, Bool32 *found, int32 *flags, ZrVariant **value) {
  *found = 0;
  (void)ZrVariantDispose(value);
  if (!GoodName(name)) return kErrArg;
  VITagRecord *record = nullptr;
  if (VITagListFind(list, name, &record) < 0) return kErrNone;
  *found = 1;
  if (flags) *flags = record->flags;
  return record->value ? ZrVariantCopy(record->value, value) : kErrNone;
}

int32 VITagListClear(VITagList *list) {
  const int32 count = list->records.Count();
  for (int32 i = 0; i < count; ++i) FreeRecord(*list->records.At(i));
  // The loop stops when RemoveAt refuses index -1, once the list is empty.
  while (list->records.RemoveAt(list->records.Count() - 1)) {
  }
  return count;
}

// Merges: tags of the same name are overwritten, others in destination stay. An error leaves the
// tags copied so far.
MgErr VITagListCopyInto(const VITagList *source, VITagList *destination) {
  for (int32 i = 0; i < source->records.Count(); ++i) {
    const VITagRecord *record = *source->records.At(i);
    if (const MgErr err = VITagListSet(destination, *record->name, &record->flags, record->value, nullptr))
      return err;
  }
  return kErrNone;
}

namespace vitags {

// A count of 3 in the other byte order reads as 0x03000000, above 0xFFFF, and is turned back to 3.
// The unsigned comparison sends negative counts the same way. In versions outside the two ranges
// the count is left as read.
MgErr RepairCount(uInt32 version, int32 *count) {
  const bool repaired = version < kVersionCountRepairEnds ||
                        (version > kVersionCountRepairAgain && version < kVersionReservedWordGone);
  if (!repaired || uInt32(*count) <= kMaxRepairedCount) return kErrNone;
  uInt32 turned = uInt32(*count);
  RevBL(&turned);
  if (turned > kMaxRepairedCount) return kErrArg;
  *count = int32(turned);
  return kErrNone;
}

void SkipReservedWord(ZRDataReader *reader) {
  if (reader->Version() < kVersionReservedWordGone) (void)reader->ReadInt32();
}

}  // namespace vitags

// Every tag gets the flags passed in. A name stored twice keeps its first position and its last
// value, and tags read before an error remain in the list.
MgErr VITagListRead(VITagList *list, ZRDataReader *reader, int32 flags) {
  int32 count = reader->ReadInt32();
  if (const MgErr err = reader->Error()) return err;
  if (const MgErr err = vitags::RepairCount(reader->Version(), &count)) return err;
  for (int32 i = 0; i < count; ++i) {
    LStrHandle name = reader->ReadLStr();
    MgErr err = reader->Error();
    if (!err && !name) err = kErrArg;  // a tag without a name
    ZrVariant *value = nullptr;
    if (!err) {
      vitags::SkipReservedWord(reader);
      err = reader->Error();
    }
    if (!err) err = ZrVariantUnflatten(&value, reader);
    // VITagListSet stores copies, so name and value are disposed on each pass, failed or not.
    if (!err) err = VITagListSet(list, *name, &flags, value, nullptr);
    (void)ZrVariantDispose(&value);
    (void)DSDisposeHandle(reinterpret_cast<UHandle>(name));
    if (err) return err;
  }
  return kErrNone;
}
