// Byte order of resource-file headers and maps, and the checks that make a
// map read from outside safe to walk and to edit.
#include "files/resources/rsrc_internal.h"
#include <algorithm>
#include <new>
#include <vector>

#include "zr/byte_order.h"

namespace rsrc {
namespace {

// Stored words are big-endian; on a little-endian machine each one is
// reversed, on a big-endian one nothing changes.
void Swap32(uInt8 *p) {
  if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) RevBL(p);
}
void Swap16(uInt8 *p) {
  if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) SwapBW(p);
}

void SwapMapFixed(uInt8 *map) {
  SwapHeader(map);
  Swap32(map + kMapFileAttrs);
  Swap32(map + kMapTypeListOffset);
  Swap32(map + kMapNameListOffset);
}

void SwapRefEntry(uInt8 *entry) {
  for (int32 field = 0; field < kRefHolder; field += 4) Swap32(entry + field);
}

// Checks the reference entries' names: each lies inside the name list and
// no two resources share one.
MgErr CheckNames(const uInt8 *map, int64_t length, int64_t refStart, int64_t refCount, int64_t nameList) {
  std::vector<int32> offsets;
  for (int64_t i = 0; i < refCount; ++i) {
    const int32 nameOffset = LoadI32(map + refStart + i * kRefEntrySize + kRefNameOffset);
    if (nameOffset == -1) continue;
    if (nameList == 0 || nameOffset < 0) return kErrIO;
    const int64_t at = nameList + nameOffset;
    if (at + 1 > length || at + 1 + map[at] > length) return kErrIO;
    offsets.push_back(nameOffset);
  }
  std::sort(offsets.begin(), offsets.end());
  if (std::adjacent_find(offsets.begin(), offsets.end()) != offsets.end()) return kErrIO;
  return kErrNone;
}

}  // namespace

void SwapHeader(uInt8 *header) {
  Swap16(header + kHdrVersion);
  for (int32 field = kHdrMapOffset; field <= kHdrDataSize; field += 4) Swap32(header + field);
}

bool IsValidHeader(const uInt8 *header) {
  if (Load32(header + kHdrMagic) != kMagic) return false;
  const int16 version = Load16(header + kHdrVersion);
  if (version == 2) return true;
  return version >= 3 && header[kHdrCrLf] == 0x0D && header[kHdrCrLf + 1] == 0x0A;
}

void MakeEmptyHeader(uInt8 *header, uInt32 type, uInt32 creator) {
  std::memset(header, 0, kHeaderSize);
  Store32(header + kHdrMagic, kMagic);
  header[kHdrCrLf] = 0x0D;
  header[kHdrCrLf + 1] = 0x0A;
  Store16(header + kHdrVersion, kVersion);
  Store32(header + kHdrFileType, type);
  Store32(header + kHdrCreator, creator);
  Store32(header + kHdrMapOffset, kHeaderSize);
  Store32(header + kHdrDataOffset, kHeaderSize);
}

MgErr MapToMachine(uInt8 *map, int32 length) {
  if (length < kMapFixedSize) return kErrIO;
  SwapMapFixed(map);
  const uInt32 recorded = Load32(map + kHdrMapSize);
  const uInt32 typeList = Load32(map + kMapTypeListOffset);
  const uInt32 nameList = Load32(map + kMapNameListOffset);
  if (typeList > recorded || nameList > recorded) return kErrIO;
  // Beyond the recorded size the map must hold its lists in the layout the
  // engine edits in place: the type list, then each type's references in
  // type order without gaps, then the names.
  if (typeList < uInt32(kMapFixedSize) || int64_t(typeList) + 4 > length) return kErrIO;
  Swap32(map + typeList);
  const int64_t types = int64_t(LoadI32(map + typeList)) + 1;
  const int64_t refLists = 4 + kTypeEntrySize * types;
  if (types < 1 || typeList + refLists > length) return kErrIO;
  int64_t refCount = 0;
  for (int64_t k = 0; k < types; ++k) {
    uInt8 *entry = map + typeList + 4 + k * kTypeEntrySize;
    Swap32(entry + kTypeCountMinus1);
    Swap32(entry + kTypeRefListOffset);
    const int64_t count = int64_t(LoadI32(entry + kTypeCountMinus1)) + 1;
    if (count < 1 || Load32(entry + kTypeRefListOffset) != refLists + kRefEntrySize * refCount) return kErrIO;
    refCount += count;
    if (typeList + refLists + kRefEntrySize * refCount > length) return kErrIO;
  }
  const int64_t refStart = typeList + refLists;
  const int64_t refEnd = refStart + kRefEntrySize * refCount;
  // Without names the map ends with the last reference entry.
  if (nameList != 0 ? nameList != refEnd : refEnd != length) return kErrIO;
  for (int64_t i = 0; i < refCount; ++i) SwapRefEntry(map + refStart + i * kRefEntrySize);
  try {
    return CheckNames(map, length, refStart, refCount, nameList);
  } catch (const std::bad_alloc &) {
    return kErrMemFull;
  }
}

void MapToStored(uInt8 *map, int32 length) {
  const uInt32 typeList = Load32(map + kMapTypeListOffset);
  if (Load32(map + kHdrMapSize) > uInt32(kHeaderSize) && length > kMapFixedSize) {
    const int32 types = LoadI32(map + typeList) + 1;
    int32 refCount = 0;
    for (int32 k = 0; k < types; ++k) {
      uInt8 *entry = map + typeList + 4 + k * kTypeEntrySize;
      refCount += LoadI32(entry + kTypeCountMinus1) + 1;
      Swap32(entry + kTypeCountMinus1);
      Swap32(entry + kTypeRefListOffset);
    }
    uInt8 *refs = map + typeList + 4 + types * kTypeEntrySize;
    for (int32 i = 0; i < refCount; ++i) {
      uInt8 *entry = refs + i * kRefEntrySize;
      SwapRefEntry(entry);
      Store32(entry + kRefHolder, 0);
    }
    Swap32(map + typeList);
  }
  SwapMapFixed(map);
}

}  // namespace rsrc
