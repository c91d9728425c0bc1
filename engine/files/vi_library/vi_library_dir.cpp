// The directory of a VI library ('ADir' 0): a 24-byte header {0, "adir",
// format 2, 8 zero bytes, entry count} followed by the entries back to
// back, each {id, type, version, flags, 8 zero bytes, modification date,
// creation date, Pascal name} padded to a multiple of 4. Everything is
// big-endian and stays so in the handle; the entries keep the order in
// which they were added.
//
// The image comes from a file, so every walk checks the count and each
// entry's extent against the image before it reads a field.
#include <cstring>

#include "platform/big_endian.h"
#include "zr/memory.h"
#include "zr/strings.h"
#include "zr/vi_library.h"

using platform::LoadBig32;
using platform::StoreBig32;

namespace {

constexpr uInt32 kADirTag = FourCharTag("adir");

// Entry fields.
enum : int32 {
  kEntryId = 0,
  kEntryType = 4,
  kEntryVersion = 8,
  kEntryFlags = 12,
  kEntryReserved = 16,
  kEntryModDate = 24,
  kEntryCreateDate = 28,
  kEntryName = 32,
};

void StoreFields(uInt8 *at, const ADirEntry &entry) {
  StoreBig32(at + kEntryId, uInt32(entry.id));
  std::memcpy(at + kEntryType, &entry.type, 4);
  StoreBig32(at + kEntryVersion, entry.version);
  StoreBig32(at + kEntryFlags, entry.flags);
  std::memset(at + kEntryReserved, 0, 8);
  StoreBig32(at + kEntryModDate, entry.modDate);
  StoreBig32(at + kEntryCreateDate, entry.createDate);
}

// Size of the entry at offset, 0 when it does not fit the image.
int32 EntryExtent(const uInt8 *dir, int32 size, int32 offset) {
  if (offset < kADirHeaderSize || offset > size - kADirEntryFixedSize - 1) return 0;
  const int32 extent = ADirEntrySize(dir[offset + kEntryName]);
  return extent <= size - offset ? extent : 0;
}

// Bytes of the header and the counted entries; 0 when malformed.
int32 UsedSize(const uInt8 *dir, int32 size) {
  int32 count = 0;
  if (ADirCheck(dir, size, &count) != kErrNone) return 0;
  int32 offset = kADirHeaderSize;
  for (int32 i = 0; i < count; ++i) offset += EntryExtent(dir, size, offset);
  return offset;
}

}  // namespace

const uInt32 kLibMetaTypes[kLibMetaTypeCount] = {
    FourCharTag("ICON"), FourCharTag("icl8"), FourCharTag("CPTM"), FourCharTag("CPCT"), FourCharTag("CPDI"),
    FourCharTag("STRG"), FourCharTag("HLPP"), FourCharTag("HLPT"), FourCharTag("TITL"),
};

MgErr ADirCheck(const uInt8 *dir, int32 size, int32 *count) {
  *count = 0;
  if (!dir || size < kADirHeaderSize || LoadBig32(dir) != 0 || std::memcmp(dir + 4, &kADirTag, 4) != 0 ||
      LoadBig32(dir + 8) != uInt32(kADirFormat))
    return kErrBadData;
  const uInt32 stored = LoadBig32(dir + kADirCountOffset);
  // Each entry takes at least kADirEntryFixedSize + 4 bytes, so a count the
  // image cannot hold is refused before the walk.
  if (stored > uInt32(size - kADirHeaderSize) / (kADirEntryFixedSize + 4)) return kErrBadData;
  int32 offset = kADirHeaderSize;
  for (uInt32 i = 0; i < stored; ++i) {
    const int32 extent = EntryExtent(dir, size, offset);
    if (extent == 0) return kErrBadData;
    offset += extent;
  }
  *count = int32(stored);
  return kErrNone;
}

MgErr ADirEntryAt(const uInt8 *dir, int32 size, int32 offset, ADirEntry *entry, int32 *next) {
  const int32 extent = dir ? EntryExtent(dir, size, offset) : 0;
  if (extent == 0) return kErrBadData;
  const uInt8 *at = dir + offset;
  entry->id = int32(LoadBig32(at + kEntryId));
  std::memcpy(&entry->type, at + kEntryType, 4);
  entry->version = LoadBig32(at + kEntryVersion);
  entry->flags = LoadBig32(at + kEntryFlags);
  entry->modDate = LoadBig32(at + kEntryModDate);
  entry->createDate = LoadBig32(at + kEntryCreateDate);
  std::memcpy(entry->name, at + kEntryName, 1 + at[kEntryName]);
  *next = offset + extent;
  return kErrNone;
}

int32 ADirFindName(const uInt8 *dir, int32 size, ConstPStr name) {
  int32 count = 0;
  if (ADirCheck(dir, size, &count) != kErrNone) return -1;
  int32 offset = kADirHeaderSize;
  for (int32 i = 0; i < count; ++i) {
    if (PStrCaseEqual(dir + offset + kEntryName, name)) return offset;
    offset += EntryExtent(dir, size, offset);
  }
  return -1;
}

int32 ADirFindId(const uInt8 *dir, int32 size, int32 id) {
  int32 count = 0;
  if (ADirCheck(dir, size, &count) != kErrNone) return -1;
  int32 offset = kADirHeaderSize;
  for (int32 i = 0; i < count; ++i) {
    if (int32(LoadBig32(dir + offset + kEntryId)) == id) return offset;
    offset += EntryExtent(dir, size, offset);
  }
  return -1;
}

int32 ADirLargestId(const uInt8 *dir, int32 size) {
  int32 count = 0;
  if (ADirCheck(dir, size, &count) != kErrNone) return 0;
  int32 largest = 0;
  int32 offset = kADirHeaderSize;
  for (int32 i = 0; i < count; ++i) {
    const int32 id = int32(LoadBig32(dir + offset + kEntryId));
    if (id > largest) largest = id;
    offset += EntryExtent(dir, size, offset);
  }
  return largest;
}

MgErr ADirNewEmpty(UHandle *out) {
  *out = AZNewHClr(kADirEmptySize);
  if (!*out) return kErrMemFull;
  uInt8 *dir = **out;
  std::memcpy(dir + 4, &kADirTag, 4);
  StoreBig32(dir + 8, uInt32(kADirFormat));
  return kErrNone;
}

MgErr ADirAppend(UHandle dir, const ADirEntry &entry) {
  if (!dir) return kErrArg;
  const int32 used = UsedSize(*dir, AZGetHandleSize(dir));
  if (used == 0) return kErrBadData;
  const int32 extent = ADirEntrySize(entry.name[0]);
  const MgErr err = AZSetHandleSize(dir, used + extent);
  if (err != kErrNone) return err;
  uInt8 *at = *dir + used;
  std::memset(at, 0, extent);
  StoreFields(at, entry);
  std::memcpy(at + kEntryName, entry.name, 1 + entry.name[0]);
  StoreBig32(*dir + kADirCountOffset, LoadBig32(*dir + kADirCountOffset) + 1);
  return kErrNone;
}

MgErr ADirPutFields(UHandle dir, int32 offset, const ADirEntry &entry) {
  if (!dir || EntryExtent(*dir, AZGetHandleSize(dir), offset) == 0) return kErrBadData;
  StoreFields(*dir + offset, entry);
  return kErrNone;
}

MgErr ADirRemove(UHandle dir, int32 offset) {
  if (!dir) return kErrArg;
  const int32 size = AZGetHandleSize(dir);
  const int32 used = UsedSize(*dir, size);
  const int32 extent = EntryExtent(*dir, size, offset);
  if (used == 0 || extent == 0 || offset + extent > used) return kErrBadData;
  std::memmove(*dir + offset, *dir + offset + extent, size - offset - extent);
  StoreBig32(*dir + kADirCountOffset, LoadBig32(*dir + kADirCountOffset) - 1);
  return AZSetHandleSize(dir, size - extent);
}

MgErr ADirRename(UHandle dir, int32 offset, ConstPStr name) {
  if (!dir || !name) return kErrArg;
  const int32 size = AZGetHandleSize(dir);
  const int32 used = UsedSize(*dir, size);
  const int32 oldExtent = EntryExtent(*dir, size, offset);
  if (used == 0 || oldExtent == 0 || offset + oldExtent > used) return kErrBadData;
  const int32 newExtent = ADirEntrySize(name[0]);
  const int32 tail = size - offset - oldExtent;
  if (newExtent > oldExtent) {
    const MgErr err = AZSetHandleSize(dir, size + newExtent - oldExtent);
    if (err != kErrNone) return err;
  }
  uInt8 *at = *dir + offset;
  std::memmove(at + newExtent, at + oldExtent, tail);
  std::memset(at + kEntryName, 0, newExtent - kEntryName);
  std::memcpy(at + kEntryName, name, 1 + name[0]);
  if (newExtent < oldExtent) return AZSetHandleSize(dir, size + newExtent - oldExtent);
  return kErrNone;
}

MgErr ADirGet(ResRefnum library, UHandle *dir, int32 *count) {
  *dir = nullptr;
  *count = 0;
  UHandle h = nullptr;
  MgErr err = RGet(library, kLibDirType, 0, &h);
  if (err != kErrNone) return err;
  // A malformed directory stays loaded: other users of the library may
  // hold the same handle.
  err = ADirCheck(*h, AZGetHandleSize(h), count);
  if (err != kErrNone) return err;
  *dir = h;
  return kErrNone;
}
