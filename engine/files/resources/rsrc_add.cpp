// Adding resources to a resource file and replacing their data. Changes go
// to the map in memory; the update writes them. The map keeps its layout:
// type list, reference lists in type order (ids ascending within each),
// then the names in the order they were added.
#include <cstring>

#include "files/resources/rsrc_internal.h"
#include "zr/debug.h"
#include "zr/memory.h"

using namespace rsrc;

namespace {

// Makes room for gap bytes at offset of a map of length bytes (already
// grown by gap): what follows offset moves up.
void OpenGap(uInt8 *map, int32 length, int32 offset, int32 gap) {
  // length is the map's size after growing, so the tail to move is what is left without gap and
  // offset. A map of 100 bytes grown by 12 with the gap at 80 arrives with length 112, and 112 -
  // 12 - 80 = 20 bytes go from 80 to 92. Source and target overlap there, which is why this is
  // memmove.
  std::memmove(map + offset + gap, map + offset, size_t(length - gap - offset));
}

}  // namespace

// Takes data over on each path: a refusal deletes it, a success leaves it with the new holder. The
// steps that can return an error (read-only file, id in use, no memory for the holder or the
// larger map) come before the first byte of the map is changed, so a failed add leaves the entries
// as they were.
MgErr ZRResFile::AddData(ResData *data, uInt32 type, int32 id, ConstPStr name) {
  ThMutexLock lock(ResLock());
  if (!map_ || (FileAttrs() & kResFileReadOnly)) {
    delete data;
    return kErrDenied;
  }
  // The cache remembers an entry by its offset in the map, and the insertion below shifts offsets.
  ResetCache();
  // Names are Pascal strings, stored with their length byte: "abc" takes 4 bytes. A null or empty
  // name takes none and gets the name offset -1 below.
  const int32 nameLength = name && name[0] ? name[0] + 1 : 0;
  int32 typeEntry = HasResources() ? FindType(type) : -1;
  int32 insertAt = 0;
  // When the id is not there, FindRef still leaves in insertAt the place that keeps the ids
  // ascending.
  if (typeEntry >= 0 && FindRef(typeEntry, id, &insertAt) >= 0) {
    delete data;
    return kErrResIdUsed;
  }
  DataHolder *d = new (std::nothrow) DataHolder(this, data);
  ResHolder *holder = d ? ResHolder::New(d) : nullptr;
  if (!holder) {
    // d owns data once it exists, so just one of the two is deleted.
    if (d) delete d;
    else delete data;
    return kErrMemFull;
  }
  const int32 oldLength = MapLength();
  const int32 oldNameList = LoadI32(MapBytes() + kMapNameListOffset);
  // Name offsets count from the start of the name list, and the new name goes to the end of the
  // map. With a map of 300 bytes and the list at 260 the offset is 40; it stays 40 when the whole
  // list moves up. The first name of a file starts the list, hence 0.
  const int32 nameOffset = nameLength == 0 ? -1 : (oldNameList != 0 ? oldLength - oldNameList : 0);
  int32 entry = 0;
  int32 newLength = 0;
  if (!HasResources()) {
    // The first resource: a one-type list at 52, its entry, its name.
    newLength = kMapFixedSize + 4 + kTypeEntrySize + kRefEntrySize + nameLength;
    if (AZSetHandleSize(map_, newLength) != kErrNone) {
      holder->Drop();
      return kErrMemFull;
    }
    // The address is taken only after the resize, because growing a handle can move its block.
    uInt8 *map = MapBytes();
    Store32(map + kMapTypeListOffset, kMapFixedSize);
    // The number of types is stored less one, so 0 stands for one type. The count in a type entry
    // works the same way.
    Store32(map + kMapFixedSize, 0);
    Store32(map + kMapFixedSize + 4 + kTypeCode, type);
    Store32(map + kMapFixedSize + 4 + kTypeCountMinus1, 0);
    Store32(map + kMapFixedSize + 4 + kTypeRefListOffset, 4 + kTypeEntrySize);
    entry = kMapFixedSize + 4 + kTypeEntrySize;
    Store32(map + kMapNameListOffset, nameLength ? uInt32(entry + kRefEntrySize) : 0);
  } else {
    const int32 typeList = TypeListOffset();
    const int32 types = TypeCount();
    const int32 growth = (typeEntry < 0 ? kTypeEntrySize : 0) + kRefEntrySize + nameLength;
    newLength = oldLength + growth;
    if (AZSetHandleSize(map_, newLength) != kErrNone) {
      holder->Drop();
      return kErrMemFull;
    }
    uInt8 *map = MapBytes();
    const int32 firstType = typeList + 4;
    int32 refEnd = firstType + types * kTypeEntrySize;
    // The reference lists lie one after another behind the type list, so adding up their sizes
    // gives the end of the last one, where a new type's list goes and where the names begin.
    for (int32 k = 0; k < types; ++k) refEnd += kRefEntrySize * TypeEntryCount(firstType + k * kTypeEntrySize);
    int32 length = oldLength;
    if (typeEntry < 0) {
      // A new type: its entry closes the type list, its reference list
      // follows all the others.
      const int32 at = firstType + types * kTypeEntrySize;
      length += kTypeEntrySize;
      OpenGap(map, length, at, kTypeEntrySize);
      // The index holds map offsets too and has to follow each gap. Both Moved calls come before
      // Insert, so the new entry's final offset is not shifted again.
      index_.Moved(at, kTypeEntrySize);
      for (int32 k = 0; k < types; ++k) {
        uInt8 *t = map + firstType + k * kTypeEntrySize + kTypeRefListOffset;
        // Reference list offsets count from the type list, which stays in place while the lists
        // behind it have just moved up by one type entry.
        Store32(t, Load32(t) + kTypeEntrySize);
      }
      refEnd += kTypeEntrySize;
      Store32(map + at + kTypeCode, type);
      // Starts at -1 so that the common increment below brings it to 0, which means one resource.
      Store32(map + at + kTypeCountMinus1, uInt32(-1));
      Store32(map + at + kTypeRefListOffset, uInt32(refEnd - typeList));
      Store32(map + typeList, uInt32(types));
      typeEntry = at;
      insertAt = refEnd;
    }
    length += kRefEntrySize;
    OpenGap(map, length, insertAt, kRefEntrySize);
    index_.Moved(insertAt, kRefEntrySize);
    const int32 typeIndex = (typeEntry - firstType) / kTypeEntrySize;
    const int32 allTypes = LoadI32(map + typeList) + 1;
    // Only the lists behind the insertion move. With three types and a new resource in the second,
    // typeIndex is 1 and just the third offset changes. A new type is the last one, so the loop
    // does nothing for it.
    for (int32 k = typeIndex + 1; k < allTypes; ++k) {
      uInt8 *t = map + firstType + k * kTypeEntrySize + kTypeRefListOffset;
      Store32(t, Load32(t) + kRefEntrySize);
    }
    Store32(map + typeEntry + kTypeCountMinus1, Load32(map + typeEntry + kTypeCountMinus1) + 1);
    // The name list moves by the entries put in before it, not by the new name, which is appended
    // behind it. Without a list so far, it starts right after the last reference list, whose end
    // has grown by the new entry.
    if (oldNameList != 0) Store32(map + kMapNameListOffset, uInt32(oldNameList + growth - nameLength));
    else if (nameLength) Store32(map + kMapNameListOffset, uInt32(refEnd + kRefEntrySize));
    entry = insertAt;
  }
  uInt8 *map = MapBytes();
  if (nameLength) std::memcpy(map + newLength - nameLength, name, size_t(nameLength));
  Store32(map + entry + kRefId, uInt32(id));
  Store32(map + entry + kRefNameOffset, uInt32(nameOffset));
  Store32(map + entry + kRefAttrs, kResChanged);
  Store32(map + entry + kRefDataOffset, 0);
  // An opened gap still holds old bytes, so the holder field is cleared before SetHolderAt fills
  // it.
  Store32(map + entry + kRefHolder, 0);
  SetHolderAt(entry, holder);
  index_.Insert(type, id, entry);
  cache_ = Cache{d, type, entry};
  // The size in the header has to match the handle's new length.
  Store32(map + kHdrMapSize, uInt32(newLength));
  SetFileAttrWord(FileAttrs() | kResFileChanged);
  return kErrNone;
}

// h stays the caller's when the file is not open or the handle fails the check. After that it is
// given up even on failure: it is disposed here, or AddData deletes the data object made from it.
MgErr ZRResFile::AddHandle(UHandle h, uInt32 type, int32 id, ConstPStr name) {
  if (!open_) return kErrNotResFile;
  if (!h) return kErrResIdUsed;
  const MgErr check = AZCheckHandle(h);
  if (check != kErrNone) {
    DInternalWarn("RAdd of non-AZ Handle");
    return check;
  }
  ResData *data = NewHandleData(h);
  if (!data) {
    AZDisposeHandle(h);
    return kErrMemFull;
  }
  return AddData(data, type, id, name);
}

// Stores a copy, so the caller keeps its buffer. A negative length is answered with kErrMemFull
// before anything is allocated.
MgErr ZRResFile::AddBytes(const void *bytes, int32 length, uInt32 type, int32 id, ConstPStr name) {
  if (!open_) return kErrNotResFile;
  if (!bytes) return kErrResIdUsed;
  UHandle h = nullptr;
  if (length < 0 || AZNewHandleFromPtr(bytes, &h, length) != kErrNone || !h) return kErrMemFull;
  ResData *data = NewHandleData(h);
  if (!data) {
    AZDisposeHandle(h);
    return kErrMemFull;
  }
  return AddData(data, type, id, name);
}

// Like AddHandle, but the handle belongs to the zone named by zoneKind, so it has to be disposed
// through ZoneHandle with that same kind.
MgErr ZRResFile::AddZoneHandle(UHandle h, int32 zoneKind, uInt32 type, int32 id, ConstPStr name) {
  if (!open_) return kErrNotResFile;
  if (!h) return kErrResIdUsed;
  ResData *data = NewZoneData(ZoneHandle(h, zoneKind));
  if (!data) {
    (void)ZoneHandle(h, zoneKind).Dispose();
    return kErrMemFull;
  }
  return AddData(data, type, id, name);
}

// Rewrites the data inside the handle the resource already has, so the handle value that callers
// got from RGet stays the same. The bytes must not lie in that handle, since resizing it can move
// them; ReplaceHandle passes a copy for this reason.
MgErr ZRResFile::Replace(const void *bytes, int32 length, uInt32 type, int32 id) {
  ResHolderRef holder;
  if (length < 0 || Get(type, id, &holder) != kErrNone) return kErrResIdUsed;
  ThMutexLock lock(ResLock());
  DataHolder *d = holder.data();
  UHandle target = d ? d->Handle() : nullptr;
  if (!target || AZSetHandleSize(target, length) != kErrNone) return kErrResIdUsed;
  if (length > 0) std::memmove(*target, bytes, size_t(length));
  uInt32 foundType = 0;
  int32 entry = 0;
  // Finds the map entry from the holder, as the changed flag is kept there and not with the data.
  if (FindRL(d, &foundType, &entry) != kErrNone) return kErrNoSuchRes;
  if (FileAttrs() & kResFileReadOnly) return kErrDenied;
  // Both marks are set, on the entry and on the file, as AddData does for a new resource.
  Store32(MapBytes() + entry + kRefAttrs, Load32(MapBytes() + entry + kRefAttrs) | kResChanged);
  SetFileAttrWord(FileAttrs() | kResFileChanged);
  return kErrNone;
}

MgErr ZRResFile::ReplaceBytes(const void *bytes, int32 length, uInt32 type, int32 id) {
  if (!bytes) return kErrResIdUsed;
  if (!open_) return kErrNotResFile;
  return Replace(bytes, length, type, id);
}

MgErr ZRResFile::ReplaceHandle(UHandle h, uInt32 type, int32 id) {
  if (!h || AZCheckHandle(h) != kErrNone) return kErrResIdUsed;
  if (!open_) return kErrNotResFile;
  // The source may move while the target grows: copy it first.
  UHandle copy = nullptr;
  if (AZNewHandleFromPtr(*h, &copy, AZGetHandleSize(h)) != kErrNone || !copy) return kErrMemFull;
  const MgErr err = Replace(*copy, AZGetHandleSize(copy), type, id);
  AZDisposeHandle(copy);
  return err;
}
