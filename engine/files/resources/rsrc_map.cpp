// Walking a resource file's map in memory: types, reference entries and
// their index, names, the holders kept in the entries and the file
// attribute word. The map was checked when it was read and every change
// keeps its layout, so offsets taken from it lie inside it.
#include <algorithm>
#include <new>
#include <vector>

#include "files/resources/rsrc_internal.h"
#include "zr/memory.h"

using namespace rsrc;

int32 ZRResFile::MapLength() const { return map_ ? AZGetHandleSize(map_) : 0; }

// A map without resources keeps a size field of 0 although its block still holds the fixed part,
// so the field is tested and not MapLength.
bool ZRResFile::HasResources() const { return map_ && Load32(MapBytes() + kHdrMapSize) > uInt32(kHeaderSize); }

int32 ZRResFile::TypeListOffset() const { return LoadI32(MapBytes() + kMapTypeListOffset); }

// The file stores the count less one. An empty map is caught first because its type list offset
// points just past the fixed part, where there is no count word to read.
int32 ZRResFile::TypeCount() const { return HasResources() ? LoadI32(MapBytes() + TypeListOffset()) + 1 : 0; }

// The stored offset counts from the type list, not from the map's start, so removing a type entry
// means lowering it in every remaining type.
int32 ZRResFile::RefListStart(int32 typeEntry) const {
  return TypeListOffset() + LoadI32(MapBytes() + typeEntry + kTypeRefListOffset);
}

int32 ZRResFile::TypeEntryCount(int32 typeEntry) const {
  return LoadI32(MapBytes() + typeEntry + kTypeCountMinus1) + 1;
}

int32 ZRResFile::FindType(uInt32 type) const {
  const int32 types = TypeCount();
  const int32 first = TypeListOffset() + 4;
  for (int32 k = 0; k < types; ++k) {
    const int32 entry = first + k * kTypeEntrySize;
    if (Load32(MapBytes() + entry + kTypeCode) == type) return entry;
  }
  return -1;
}

// Binary search, which relies on ids ascending within the type. With ids 128, 130 and 140, a
// search for 135 ends at low = 2, so insertAt receives the offset of the entry for 140 and the
// result is -1.
int32 ZRResFile::FindRef(int32 typeEntry, int32 id, int32 *insertAt) const {
  const int32 start = RefListStart(typeEntry);
  int32 low = 0;
  int32 high = TypeEntryCount(typeEntry);
  while (low < high) {
    const int32 mid = low + (high - low) / 2;
    const int32 midId = LoadI32(MapBytes() + start + mid * kRefEntrySize + kRefId);
    if (midId == id) {
      if (insertAt) *insertAt = start + mid * kRefEntrySize;
      return start + mid * kRefEntrySize;
    }
    if (midId < id) low = mid + 1;
    else high = mid;
  }
  if (insertAt) *insertAt = start + low * kRefEntrySize;
  return -1;
}

int32 ZRResFile::FindEntry(uInt32 type, int32 id) const {
  if (index_.Usable()) return index_.Find(type, id);
  const int32 typeEntry = FindType(type);
  return typeEntry < 0 ? -1 : FindRef(typeEntry, id, nullptr);
}

// Makes one pass to count the keys and collect type codes, then a second to fill the index. A
// repeated type, ids that don't strictly ascend or a lack of memory drop the index, and FindEntry
// then searches the map itself.
void ZRResFile::IndexMap() {
  const int32 types = TypeCount();
  const int32 firstType = TypeListOffset() + 4;
  int32 keys = 0;
  std::vector<uInt32> codes;
  try {
    for (int32 k = 0; k < types; ++k) {
      codes.push_back(Load32(MapBytes() + firstType + k * kTypeEntrySize + kTypeCode));
      keys += TypeEntryCount(firstType + k * kTypeEntrySize);
    }
  } catch (const std::bad_alloc &) {
    index_.Drop();
    return;
  }
  // Sorting brings equal codes together, which adjacent_find needs to see a repeat.
  std::sort(codes.begin(), codes.end());
  if (std::adjacent_find(codes.begin(), codes.end()) != codes.end() || !index_.Build(keys)) {
    index_.Drop();
    return;
  }
  for (int32 k = 0; k < types; ++k) {
    const int32 typeEntry = firstType + k * kTypeEntrySize;
    const uInt32 type = Load32(MapBytes() + typeEntry + kTypeCode);
    const int32 start = RefListStart(typeEntry);
    const int32 count = TypeEntryCount(typeEntry);
    for (int32 i = 0; i < count; ++i) {
      const int32 entry = start + i * kRefEntrySize;
      const int32 id = LoadI32(MapBytes() + entry + kRefId);
      if (i > 0 && id <= LoadI32(MapBytes() + entry - kRefEntrySize + kRefId)) {
        index_.Drop();
        return;
      }
      index_.Insert(type, id, entry);
    }
  }
}

ResHolder *ZRResFile::HolderAt(int32 entry) const {
  return reinterpret_cast<ResHolder *>(uintptr_t(Load32(MapBytes() + entry + kRefHolder)));
}

// Takes over the caller's reference to h; null empties the entry. The new value is stored before
// the old holder is dropped, so the entry doesn't point at a released holder.
void ZRResFile::SetHolderAt(int32 entry, ResHolder *h) {
  ResHolder *old = HolderAt(entry);
  Store32(MapBytes() + entry + kRefHolder, uInt32(uintptr_t(h)));
  if (old) {
    ResForgetHolder(old);
    old->Drop();
  }
}

// The result points into the map block, so it holds only until the map is resized or its names
// move. A negative name offset marks an unnamed entry.
ConstPStr ZRResFile::NameAt(int32 entry) const {
  const int32 nameOffset = LoadI32(MapBytes() + entry + kRefNameOffset);
  const int32 nameList = LoadI32(MapBytes() + kMapNameListOffset);
  if (nameOffset < 0 || nameList == 0) return nullptr;
  return MapBytes() + nameList + nameOffset;
}

int32 ZRResFile::FileAttrs() const { return LoadI32(MapBytes() + kMapFileAttrs); }

void ZRResFile::SetFileAttrWord(int32 attributes) { Store32(MapBytes() + kMapFileAttrs, uInt32(attributes)); }

// The map begins with a copy of the file header, so header fields are read from it.
uInt32 ZRResFile::FileType() const { return map_ ? Load32(MapBytes() + kHdrFileType) : 0; }

uInt32 ZRResFile::Creator() const { return map_ ? Load32(MapBytes() + kHdrCreator) : 0; }

// Must run before the map is disposed of, since the holders are reached through its entries.
void ZRResFile::DropAllHolders() {
  ForEachEntry([this](int32, int32 entry) {
    ResHolder *h = HolderAt(entry);
    if (!h) return;
    // Holders that callers still keep outlive the file: they lose their
    // data and their owner, so later calls on them answer "no resource".
    if (DataHolder *d = h->data()) {
      d->DestroyData();
      d->Disown();
    }
    SetHolderAt(entry, nullptr);
  });
}
