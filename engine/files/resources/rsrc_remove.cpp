// Removing a resource from a resource file's map. Its data item stays in
// the file until the next update drops it.
#include <cstring>

#include "files/resources/rsrc_internal.h"
#include "zr/memory.h"

using namespace rsrc;

namespace {

// Removes gap bytes at offset from a map of length bytes.
void CloseGap(uInt8 *map, int32 length, int32 offset, int32 gap) {
  std::memmove(map + offset, map + offset + gap, size_t(length - offset - gap));
}

// Lowers a name list offset; 0 means the file has no names and stays 0.
void LowerNameList(uInt8 *map, int32 by) {
  const uInt32 nameList = Load32(map + kMapNameListOffset);
  if (nameList != 0) Store32(map + kMapNameListOffset, nameList - uInt32(by));
}

}  // namespace

MgErr ZRResFile::Remove(ResHolderRef *holder) {
  if (!open_) {
    if (holder) holder->Reset();
    return kErrNotResFile;
  }
  DataHolder *d = holder ? holder->data() : nullptr;
  if (!d) return kErrArg;
  ThMutexLock lock(ResLock());
  uInt32 type = 0;
  int32 entry = 0;
  const MgErr err = FindRL(d, &type, &entry);
  if (err != kErrNone) return err;
  if (FileAttrs() & kResFileReadOnly) return kErrDenied;
  if (LoadI32(MapBytes() + entry + kRefAttrs) & kResProtected) return kErrNoSuchRes;
  SetHolderAt(entry, nullptr);
  holder->Reset();
  ResetCache();

  const int32 typeList = TypeListOffset();
  const int32 types = TypeCount();
  const int32 typeEntry = FindType(type);
  const int32 count = TypeEntryCount(typeEntry);
  if (count == 1 && types == 1) {
    // The last resource: the map is its fixed part again.
    (void)AZSetHandleSize(map_, kMapFixedSize);
    uInt8 *map = MapBytes();
    Store32(map + kHdrMapOffset, kHeaderSize);
    Store32(map + kHdrMapSize, 0);
    Store32(map + kHdrDataOffset, kHeaderSize);
    Store32(map + kHdrDataSize, 0);
    Store32(map + kMapTypeListOffset, kMapFixedSize);
    Store32(map + kMapNameListOffset, 0);
    SetFileAttrWord(FileAttrs() | kResFileChanged);
    index_.Clear();
    return kErrNone;
  }

  uInt8 *map = MapBytes();
  int32 length = MapLength();
  // The name first: it lies after everything else that moves.
  const int32 nameOffset = LoadI32(map + entry + kRefNameOffset);
  ConstPStr name = NameAt(entry);
  if (name) {
    const int32 nameLength = name[0] + 1;
    CloseGap(map, length, int32(name - map), nameLength);
    length -= nameLength;
    ForEachEntry([&](int32, int32 other) {
      const int32 otherName = LoadI32(map + other + kRefNameOffset);
      if (otherName > nameOffset) Store32(map + other + kRefNameOffset, uInt32(otherName - nameLength));
    });
  }
  // Then the reference entry; the lists of later types move down.
  const int32 firstType = typeList + 4;
  const int32 typeIndex = (typeEntry - firstType) / kTypeEntrySize;
  index_.Erase(type, LoadI32(map + entry + kRefId));
  CloseGap(map, length, entry, kRefEntrySize);
  index_.Moved(entry, -kRefEntrySize);
  length -= kRefEntrySize;
  for (int32 k = typeIndex + 1; k < types; ++k) {
    uInt8 *t = map + firstType + k * kTypeEntrySize + kTypeRefListOffset;
    Store32(t, Load32(t) - kRefEntrySize);
  }
  LowerNameList(map, kRefEntrySize);
  if (count == 1) {
    // The type goes too; every reference list moves down by its entry.
    CloseGap(map, length, typeEntry, kTypeEntrySize);
    index_.Moved(typeEntry, -kTypeEntrySize);
    length -= kTypeEntrySize;
    for (int32 k = 0; k < types - 1; ++k) {
      uInt8 *t = map + firstType + k * kTypeEntrySize + kTypeRefListOffset;
      Store32(t, Load32(t) - kTypeEntrySize);
    }
    Store32(map + typeList, uInt32(types - 2));
    LowerNameList(map, kTypeEntrySize);
  } else {
    Store32(map + typeEntry + kTypeCountMinus1, uInt32(count - 2));
  }
  (void)AZSetHandleSize(map_, length);
  map = MapBytes();
  Store32(map + kHdrMapSize, uInt32(length));
  SetFileAttrWord(FileAttrs() | kResFileChanged);
  return kErrNone;
}
