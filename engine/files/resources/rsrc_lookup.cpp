// Lookups in an open resource file: by type and id, by name ignoring case,
// by position, string-list items, the resource of a handle or holder,
// counts, types, free ids, the modification date and the file attributes.
#include "files/resources/rsrc_internal.h"
#include "platform/big_endian.h"
#include "zr/debug.h"
#include "zr/strings.h"

using namespace rsrc;

namespace {
constexpr int32 kFirstUniqueID = 128;
// This is 134217727, far below the int32 maximum, so the loop in UniqueID can step past it without
// overflowing.
constexpr int32 kLastUniqueID = 0x7FFFFFF;

// The unique-id counter never hands out an id below 128 twice in a row.
void AdvanceUniqueCounter(int32 handedOut) {
  // The counter is shared state, so callers hold the resource lock. With the counter at 40,
  // handing out 40 sets it to 128; at 200, handing out 200 sets it to 201.
  int32 *counter = ResUniqueCounter();
  *counter = handedOut < kFirstUniqueID ? kFirstUniqueID : *counter + 1;
}
}  // namespace

// Takes no lock and adds no reference: the holder in *out is borrowed from the map, so the caller
// must hold the resource lock and retain the holder if it is to outlive that lock.
MgErr ZRResFile::LoadedHolder(uInt32 type, int32 entry, ResHolder **out) {
  ResHolder *h = HolderAt(entry);
  if (!h || !h->data()) {
    const MgErr err = LoadEntry(entry);
    if (err != kErrNone) return err;
    // Read again because loading may have put a holder in the entry where there was none.
    h = HolderAt(entry);
  }
  // FindRL and FindRLByHandle try this entry first, which spares them a walk of the whole map.
  cache_ = Cache{h->data(), type, entry};
  *out = h;
  return kErrNone;
}

MgErr ZRResFile::HandOutEntry(uInt32 type, int32 entry, bool remember, UHandle *out) {
  ResHolder *h = nullptr;
  const MgErr err = LoadedHolder(type, entry, &h);
  if (err != kErrNone) return err;
  UHandle handle = h->data()->Handle();
  // The resource itself is loaded by now; a null handle means that there was no memory to make
  // one.
  if (!handle) return kErrMemFull;
  // The handle cache keeps no reference to the holder, so this must happen under the same hold of
  // the lock that found it.
  if (remember) ResRememberHandle(handle, h);
  *out = handle;
  return kErrNone;
}

MgErr ZRResFile::Get(uInt32 type, int32 id, ResHolderRef *out) {
  if (!open_) return kErrNotResFile;
  if (!out) return kErrArg;
  ThMutexLock lock(ResLock());
  // Emptied before the search, so a failed lookup leaves no earlier resource in *out.
  out->Reset();
  const int32 entry = FindEntry(type, id);
  if (entry < 0) return kErrNoSuchRes;
  ResHolder *h = nullptr;
  const MgErr err = LoadedHolder(type, entry, &h);
  // Set takes its own reference while the lock still protects the borrowed holder.
  if (err == kErrNone) out->Set(h);
  return err;
}

MgErr ZRResFile::GetHandle(uInt32 type, int32 id, bool remember, UHandle *out) {
  if (!open_) return kErrNotResFile;
  if (!out) return kErrArg;
  ThMutexLock lock(ResLock());
  const int32 entry = FindEntry(type, id);
  if (entry < 0) return kErrNoSuchRes;
  return HandOutEntry(type, entry, remember, out);
}

// Answers from the map alone and never loads the data. A missing resource gives both a flag of 0
// and kErrNoSuchRes.
MgErr ZRResFile::Exists(uInt32 type, int32 id, int32 *flag) {
  if (!open_) return kErrNotResFile;
  if (!flag) return kErrArg;
  ThMutexLock lock(ResLock());
  *flag = 0;
  if (FindEntry(type, id) < 0) return kErrNoSuchRes;
  *flag = 1;
  return kErrNone;
}

MgErr ZRResFile::GetNamedHandle(uInt32 type, ConstPStr name, UHandle *out) {
  if (!out) return kErrArg;
  if (!open_) return kErrNotResFile;
  ThMutexLock lock(ResLock());
  if (!name) return kErrNoSuchRes;
  const int32 typeEntry = FindType(type);
  if (typeEntry < 0) return kErrNoSuchRes;
  // Entries are in id order, so of names that differ only in case the
  // lower id wins.
  const int32 start = RefListStart(typeEntry);
  const int32 count = TypeEntryCount(typeEntry);
  for (int32 i = 0; i < count; ++i) {
    const int32 entry = start + i * kRefEntrySize;
    ConstPStr entryName = NameAt(entry);
    // The first match decides the result: if its data cannot be loaded, that error is returned and
    // no later entry is tried.
    if (entryName && PStrCaseEqual(entryName, name)) return HandOutEntry(type, entry, true, out);
  }
  return kErrNoSuchRes;
}

MgErr ZRResFile::GetListItem(const uInt8 **out, int32 id, int32 index, uInt32 type) {
  if (!open_) return kErrNotResFile;
  if (!out) return kErrArg;
  *out = nullptr;
  ResHolderRef holder;
  // Get takes the resource lock itself, so it is not taken here.
  MgErr err = Get(type, id, &holder);
  if (err != kErrNone) return err;
  const uInt8 *bytes = holder.data()->Pointer();
  const int32 size = holder.data()->Size();
  // {u16 count, Pascal strings}: each step is checked against the size.
  if (size < 2 || index < 1) return kErrNoSuchRes;
  const int32 count = platform::LoadBig16(bytes);
  if (index > count) return kErrNoSuchRes;
  // Walks over index - 1 strings by their length bytes. For the 8 bytes 00 02 03 'a' 'b' 'c' 01
  // 'x' and index 2, at goes from 2 to 6, and 6 + 1 + 1 = 8 just fits. The result points into the
  // resource's bytes and is no copy, so it lasts only while they stay loaded.
  int32 at = 2;
  for (int32 i = 1; i < index; ++i) {
    if (at >= size) return kErrNoSuchRes;
    at += 1 + bytes[at];
  }
  if (at >= size || at + 1 + bytes[at] > size) return kErrNoSuchRes;
  *out = bytes + at;
  return kErrNone;
}

MgErr ZRResFile::FindRL(DataHolder *key, uInt32 *type, int32 *entry) {
  if (!type || !entry) {
    DWarn("ResCache::FindRL, outType or outRLEntry are NULL");
    return kErrNoSuchRes;
  }
  // A null key must stop here: it would equal the key of an empty cache and the data of any holder
  // that is not loaded.
  if (!map_ || !key) return kErrNoSuchRes;
  if (cache_.key == key) {
    ResHolder *h = HolderAt(cache_.entry);
    if (!h || !h->data()) DInternalWarn("ResCache::FindRL, Error in cache logic. Hit on stale entry.");
    *type = cache_.type;
    *entry = cache_.entry;
    return kErrNone;
  }
  MgErr err = kErrNoSuchRes;
  // ForEachEntry cannot be left early, so once err is kErrNone the remaining visits do nothing and
  // the first match stands.
  ForEachEntry([&](int32 typeEntry, int32 at) {
    ResHolder *h = HolderAt(at);
    if (err == kErrNone || !h || h->data() != key) return;
    *type = Load32(MapBytes() + typeEntry + kTypeCode);
    *entry = at;
    cache_ = Cache{key, *type, at};
    err = kErrNone;
  });
  return err;
}

MgErr ZRResFile::FindRLByHandle(UHandle handle, uInt32 *type, int32 *entry) {
  if (!map_ || !handle) return kErrNoSuchRes;
  // An empty cache has a null key, which has to be tested before it is asked about the handle.
  if (cache_.key && cache_.key->IsDataHandle(handle)) {
    *type = cache_.type;
    *entry = cache_.entry;
    return kErrNone;
  }
  MgErr err = kErrNoSuchRes;
  ForEachEntry([&](int32 typeEntry, int32 at) {
    ResHolder *h = HolderAt(at);
    // Only loaded resources can match; the search loads nothing.
    if (err == kErrNone || !h || !h->data() || !h->data()->IsDataHandle(handle)) return;
    *type = Load32(MapBytes() + typeEntry + kTypeCode);
    *entry = at;
    cache_ = Cache{h->data(), *type, at};
    err = kErrNone;
  });
  return err;
}

MgErr ZRResFile::FindByHandle(UHandle h, ResHolderRef *out) {
  if (!out) return kErrArg;
  out->Reset();
  if (!open_) return kErrNoSuchRes;
  // Taken under the lock: other threads may be changing this map.
  ThMutexLock lock(ResLock());
  uInt32 type = 0;
  int32 entry = 0;
  const MgErr err = FindRLByHandle(h, &type, &entry);
  if (err == kErrNone) {
    // A match implies a holder with data, so HolderAt is not null here.
    out->Set(HolderAt(entry));
    ResRememberHandle(h, HolderAt(entry));
  }
  return err;
}

// A type that is not in the map is no error: the count is 0.
MgErr ZRResFile::CountOfType(uInt32 type, int32 *count) {
  if (!open_) return kErrNotResFile;
  if (!count) return kErrArg;
  ThMutexLock lock(ResLock());
  const int32 typeEntry = FindType(type);
  *count = typeEntry < 0 ? 0 : TypeEntryCount(typeEntry);
  return kErrNone;
}

MgErr ZRResFile::CountTypes(int32 *count) {
  if (!open_) return kErrNotResFile;
  if (!count) return kErrArg;
  ThMutexLock lock(ResLock());
  *count = TypeCount();
  return kErrNone;
}

MgErr ZRResFile::GetHandleByIndex(uInt32 type, int32 index, UHandle *out) {
  if (!out) return kErrArg;
  if (!open_) return kErrNotResFile;
  ThMutexLock lock(ResLock());
  const int32 typeEntry = FindType(type);
  // The order matters: TypeEntryCount may be asked only once typeEntry is known to be valid.
  if (index < 1 || typeEntry < 0 || index > TypeEntryCount(typeEntry)) return kErrNoSuchRes;
  // Positions count from 1, so index 3 lies 2 * 20 = 40 bytes into the reference list.
  return HandOutEntry(type, RefListStart(typeEntry) + (index - 1) * kRefEntrySize, true, out);
}

MgErr ZRResFile::TypeAtIndex(uInt32 *type, int32 index) {
  if (!open_) return kErrNotResFile;
  if (!type) return kErrArg;
  ThMutexLock lock(ResLock());
  *type = 0;
  // The 4 below skips the type count that heads the list; index 3 then reads the code at 4 + 2 *
  // 12 = 28 bytes into it.
  if (index < 1 || index > TypeCount()) return kErrNoSuchRes;
  *type = Load32(MapBytes() + TypeListOffset() + 4 + (index - 1) * kTypeEntrySize + kTypeCode);
  return kErrNone;
}

int32 ZRResFile::UniqueID(uInt32 type) {
  if (!open_) return kErrNotResFile;
  ThMutexLock lock(ResLock());
  // With no resources every id is free, so the counter is left alone.
  if (!HasResources()) return kFirstUniqueID;
  int32 *counter = ResUniqueCounter();
  const int32 typeEntry = FindType(type);
  // No id of this type is in use, so the counter's value needs no search.
  if (typeEntry < 0) {
    const int32 id = *counter;
    AdvanceUniqueCounter(id);
    return id;
  }
  for (int32 id = *counter; id <= kLastUniqueID; ++id) {
    if (FindRef(typeEntry, id, nullptr) < 0) {
      AdvanceUniqueCounter(*counter);
      return id;
    }
  }
  // No id from the counter to kLastUniqueID is free.
  return 0;
}

MgErr ZRResFile::GetModDate(Path, uInt32 *seconds, int32 *readOnly) {
  if (!open_) return kErrNotResFile;
  if (!seconds) {
    DWarn("ZRResFile::RGetModDate modDate is NULL");
    return kErrArg;
  }
  // The path argument is ignored: the date comes from the file already open behind io_.
  return io_->ModDate(seconds, readOnly);
}

MgErr ZRResFile::GetFileAttrs(int32 *attributes) {
  if (!open_) return kErrNotResFile;
  if (!attributes) return kErrArg;
  ThMutexLock lock(ResLock());
  *attributes = FileAttrs();
  return kErrNone;
}

MgErr ZRResFile::SetFileAttrs(int32 attributes) {
  if (!open_) return kErrNotResFile;
  ThMutexLock lock(ResLock());
  // The attributes now in force are tested, not the new ones, so a call that would clear the
  // read-only bit is refused as well.
  if (FileAttrs() & kResFileReadOnly) {
    DPrintf("Tried to call RSetFileAttrs on a readonly file");
    return kErrDenied;
  }
  SetFileAttrWord(attributes);
  return kErrNone;
}
