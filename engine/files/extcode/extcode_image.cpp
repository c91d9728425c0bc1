// Relocatable code images ('ZRSB' resources that begin with "MQ"). The
// image header gives the image's size in 512-byte pages, the size of the
// header in 16-byte units, extra memory in 4096-byte units, the entry
// offset and a table of relocations: u32 offsets of 32-bit (bit 31 set) or
// 16-bit words to which the load address is added. Every size, offset and
// relocation is checked against the resource and the image memory before
// it is used: a malformed image is refused with 74, never followed.
#include <cstring>

#include "files/extcode/extcode_internal.h"
#include "platform/big_endian.h"

namespace {
uInt16 Word(const uInt8 *p) { return uInt16(p[0] | p[1] << 8); }
uInt32 Long(const uInt8 *p) { return uInt32(p[0] | p[1] << 8 | p[2] << 16 | uInt32(p[3]) << 24); }

constexpr size_t kImageHeaderBytes = 26;
constexpr size_t kCodeHeaderBytes = sizeof(ExtCodeHeader);
}  // namespace

bool ExtIsImage(const uInt8 *bytes, size_t size) { return size >= 2 && Word(bytes) == kExtImageMagic; }

MgErr ExtLoadImage(const uInt8 *bytes, size_t size, void *routineTable, ExtImage *out) {
  *out = ExtImage{};
  if (size < kImageHeaderBytes) return kErrBadData;
  const uInt32 lastPage = Word(bytes + 2), pages = Word(bytes + 4), relocations = Word(bytes + 6);
  const uInt32 headerBytes = uInt32(Word(bytes + 8)) * 16, extra = uInt32(Word(bytes + 10)) * 4096;
  const uInt32 entryOffset = Long(bytes + 20), table = Word(bytes + 24);
  if (pages == 0 || lastPage >= 512) return kErrBadData;
  const uInt32 imageBytes = pages * 512 - (lastPage ? 512 - lastPage : 0);
  if (imageBytes > size || headerBytes < kImageHeaderBytes || headerBytes > imageBytes) return kErrBadData;
  if (size_t(table) + size_t(relocations) * 4 > size) return kErrBadData;
  const size_t loaded = imageBytes - headerBytes;
  const size_t memorySize = loaded + extra;
  if (memorySize < kCodeHeaderBytes) return kExtErrNoHeader;

  platform::CodeMemory memory;
  if (!platform::CodeMemoryCreate(memorySize, &memory)) return kErrMemFull;
  uInt8 *image = memory.writable;
  memcpy(image, bytes + headerBytes, loaded);
  const uInt32 base = uInt32(uintptr_t(memory.executable));
  MgErr err = kErrNone;
  for (uInt32 i = 0; i < relocations && !err; ++i) {
    const uInt32 entry = Long(bytes + table + 4 * i);
    const size_t offset = entry & 0x7FFFFFFF;
    const bool wide = entry & 0x80000000;
    if (offset + (wide ? 4 : 2) > memorySize) {
      err = kErrBadData;
    } else if (wide) {
      uInt32 word;
      memcpy(&word, image + offset, 4);
      word += base;
      memcpy(image + offset, &word, 4);
    } else {
      uInt16 word;
      memcpy(&word, image + offset, 2);
      word = uInt16(word + base);
      memcpy(image + offset, &word, 2);
    }
  }
  auto *header = reinterpret_cast<ExtCodeHeader *>(image);
  const uInt32 version = err ? 0 : platform::LoadBig32(image + 12);
  if (!err && version < 2) err = kExtErrTooOld;
  if (!err && version > 4) err = kExtErrTooNew;
  uInt32 entry = entryOffset;
  if (!err && version <= 3 && entryOffset == 0) {
    // The image starts with a near jump to its entry.
    if (image[0] != 0xE9) {
      err = kErrBadData;
    } else {
      entry = 5 + Long(image + 1);
      if (entry >= loaded) err = kErrBadData;
    }
  }
  if (!err && entry >= loaded) err = kErrBadData;
  if (!err) {
    if (version <= 3) header->word0 = header->word4 = 0;
    header->word24 = header->word32 = 0;
    header->module = nullptr;
    header->routineTable = routineTable;
    header->entryAddress = memory.executable + entry;
    if (!platform::CodeMemoryFinish(&memory)) err = kErrMemFull;
  }
  if (err) {
    platform::CodeMemoryRelease(&memory);
    return err;
  }
  out->memory = memory;
  out->header = header;
  return kErrNone;
}
