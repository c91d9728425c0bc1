// The tags of panel objects: one entry per object that has tags, keyed by
// its heap and offset, and the reader of the stored panel tags.
#include <new>

#include "editor/vi_tags_internal.h"
#include "zr/variant.h"
#include "zr/vi.h"
#include "zr/vi_tags.h"

namespace {

// A linear search by heap and offset together; a null registry gives -1 like a missing entry, so
// the lookups built on this accept one.
int32 IndexOf(const ObjTags *registry, ObjHeap heap, int32 object) {
  if (!registry) return -1;
  for (int32 i = 0; i < registry->entries.Count(); ++i) {
    const ObjTagEntry *entry = *registry->entries.At(i);
    if (entry->heap == heap && entry->object == object) return i;
  }
  return -1;
}

// Frees the entry at index: the number of tags it held.
int32 RemoveAt(ObjTags *registry, int32 index) {
  ObjTagEntry *entry = *registry->entries.At(index);
  // The count is taken first because the tags go with the entry.
  const int32 count = entry->tags.records.Count();
  (void)registry->entries.RemoveAt(index);
  delete entry;
  return count;
}

// The object's entry, appended when it has none; null without memory.
ObjTagEntry *FindOrAdd(ObjTags *registry, ObjHeap heap, int32 object) {
  const int32 at = IndexOf(registry, heap, object);
  if (at >= 0) return *registry->entries.At(at);
  auto *entry = new (std::nothrow) ObjTagEntry{heap, object, {}};
  if (!entry) return nullptr;
  // Until the insert succeeds the registry does not hold the entry, so a failure here must delete
  // it.
  if (!entry->tags.records.Valid() || registry->entries.Insert(entry, -1) != kErrNone) {
    delete entry;
    return nullptr;
  }
  return entry;
}

// An entry left without tags (a read that failed at once) goes again.
void DropIfEmpty(ObjTags *registry, ObjHeap heap, int32 object) {
  const int32 at = IndexOf(registry, heap, object);
  if (at >= 0 && (*registry->entries.At(at))->tags.records.Count() == 0) (void)RemoveAt(registry, at);
}

}  // namespace

ObjTags::~ObjTags() { ObjTagsClear(this); }

// The pointer leads into a separately allocated entry: it survives other entries being added or
// removed, but not the removal of its own.
VITagList *ObjTagsOf(const ObjTags *registry, ObjHeap heap, int32 object) {
  const int32 at = IndexOf(registry, heap, object);
  return at >= 0 ? &(*registry->entries.At(at))->tags : nullptr;
}

MgErr ObjTagGet(const ObjTags *registry, ObjHeap heap, int32 object, const LStr *name, Bool32 *found, int32 *flags,
                ZrVariant **value) {
  *found = 0;
  // An object without an entry is no error: found stays 0, any old value is disposed of and flags
  // is left untouched.
  if (const VITagList *tags = ObjTagsOf(registry, heap, object)) return VITagListGet(tags, name, found, flags, value);
  (void)ZrVariantDispose(value);
  return kErrNone;
}

void ObjTagsRemoveObject(ObjTags *registry, ObjHeap heap, int32 object) {
  const int32 at = IndexOf(registry, heap, object);
  if (at >= 0) (void)RemoveAt(registry, at);
}

void ObjTagsRemoveHeap(ObjTags *registry, ObjHeap heap) {
  if (!registry) return;
  // Runs backwards because a removal shifts later entries down: with matches at 1 and 2, removing
  // 1 first would move the other to 1 and a rising index would miss it.
  for (int32 i = registry->entries.Count() - 1; i >= 0; --i)
    if ((*registry->entries.At(i))->heap == heap) (void)RemoveAt(registry, i);
}

// The copy lands in the registry of the VI owning destHeap, made on first need. No source tags, or
// no owner, counts as success.
MgErr ObjTagsCopyObject(const ObjTags *registry, ObjHeap heap, int32 object, ObjHeap destHeap, int32 destObject) {
  const VITagList *source = ObjTagsOf(registry, heap, object);
  VI *owner = ObjHeapOwnerVI(destHeap);
  if (!source || source->records.Count() == 0 || !owner) return kErrNone;
  if (!owner->objTags) {
    owner->objTags = new (std::nothrow) ObjTags;
    if (!owner->objTags) return kErrMemFull;
  }
  ObjTagEntry *entry = FindOrAdd(owner->objTags, destHeap, destObject);
  if (!entry) return kErrMemFull;
  const MgErr err = VITagListCopyInto(source, &entry->tags);
  DropIfEmpty(owner->objTags, destHeap, destObject);
  return err;
}

int32 ObjTagsClear(ObjTags *registry) {
  int32 count = 0;
  while (registry->entries.Count() > 0) count += RemoveAt(registry, registry->entries.Count() - 1);
  return count;
}

// Entries read before a failure stay in the registry. An object listed twice gets both lists read
// into the same entry.
MgErr ObjTagsRead(ObjTags *registry, ObjHeap heap, ZRDataReader *reader, int32 flags) {
  vitags::SkipReservedWord(reader);
  int32 count = reader->ReadInt32();
  if (const MgErr err = reader->Error()) return err;
  if (const MgErr err = vitags::RepairCount(reader->Version(), &count)) return err;
  for (int32 i = 0; i < count; ++i) {
    const int32 object = reader->ReadInt32();
    // Older versions store one more word here; it must be consumed or the tag list would be read
    // from the wrong place.
    if (reader->Version() < vitags::kVersionObjectWordGone) (void)reader->ReadInt32();
    if (const MgErr err = reader->Error()) return err;
    ObjTagEntry *entry = FindOrAdd(registry, heap, object);
    if (!entry) return kErrMemFull;
    const MgErr err = VITagListRead(&entry->tags, reader, flags);
    // Comes before the error check so that a failed read leaves no empty entry either.
    DropIfEmpty(registry, heap, object);
    if (err) return err;
  }
  return kErrNone;
}
