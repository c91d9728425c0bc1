// Data-space header objects: a value buffer aligned to the cache line.
#include <cstring>

#include "zr/data_space.h"
#include "zr/memory.h"

namespace {
// Keeps a value buffer on a cache-line boundary by allocating kDSCacheAlign spare bytes and
// recording both the raw block, which is the one to dispose, and the aligned address inside it,
// which holds the value.
constexpr uInt32 kFakeTag = FourCharTag("FAKE");

// With an alignment of 64, a block at 100 moves up 28 bytes to 128; the outer remainder keeps a
// block already at 128 from moving 64 more.
UPtr Aligned(UPtr block) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(block);
  return block + (kDSCacheAlign - at % kDSCacheAlign) % kDSCacheAlign;
}
}  // namespace

DSHdr *NewDSHdrHandle(int32 size) {
  if (size < 0 || size > 0x7FFFFFFF - kDSCacheAlign) return nullptr;
  DSHdr *header = reinterpret_cast<DSHdr *>(DSNewPClr(sizeof(DSHdr)));
  if (!header) return nullptr;
  header->block = DSNewPClr(size_t(size) + kDSCacheAlign);
  if (!header->block) {
    DSDisposePtr(reinterpret_cast<UPtr>(header));
    return nullptr;
  }
  header->tag = kFakeTag;
  header->size = size;
  header->data = Aligned(header->block);
  return header;
}

MgErr DSHdrSetSize(DSHdr *header, int32 size) {
  if (!header || header->tag != kFakeTag) return kErrArg;
  if (size < 0 || size > 0x7FFFFFFF - kDSCacheAlign) return kErrMemFull;
  // The old block is disposed only after the copy, so a failed allocation leaves the header and
  // its value as they were.
  UPtr block = DSNewPClr(size_t(size) + kDSCacheAlign);
  if (!block) return kErrMemFull;
  UPtr data = Aligned(block);
  std::memcpy(data, header->data, size_t(size < header->size ? size : header->size));
  DSDisposePtr(header->block);
  header->block = block;
  header->data = data;
  header->size = size;
  return kErrNone;
}

void DisposeDSHdr(DSHdr *header) {
  if (!header) return;
  DSDisposePtr(header->block);
  DSDisposePtr(reinterpret_cast<UPtr>(header));
}
