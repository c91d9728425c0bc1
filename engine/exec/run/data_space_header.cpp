// Aligned buffers ('FAKE'): records that stand in for handles so that a
// data space or a code block starts on the alignment the code generator
// asked for.
#include <cstring>

#include "zr/codegen_target.h"
#include "zr/data_space.h"
#include "zr/memory.h"

namespace {
bool PowerOfTwo(int32 n) { return n > 0 && (n & (n - 1)) == 0; }

bool SizeFits(int32 size, int32 alignment) { return size >= 0 && size <= 0x7FFFFFFF - alignment; }

UPtr AlignedStart(UPtr raw, int32 alignment) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t mask = uintptr_t(alignment) - 1;
  return raw + ((uintptr_t(alignment) - (at & mask)) & mask);
}

bool IsFake(const DSHdr *header) { return header && header->tag == kTagFAKE; }

// Bytes of the raw block after the aligned start.
int32 RoomFromStart(const DSHdr *header) { return header->capacity - int32(header->data - header->raw); }
}  // namespace

MgErr DSHdrInit(DSHdr *header, int32 alignment, int32 size) {
  if (!header) return kErrArg;
  // A set-up record is refused untouched: clearing it would lose its block.
  if (header->alignment != 0) return kErrArg;
  MgErr err = kErrNone;
  UPtr raw = nullptr;
  if (!PowerOfTwo(alignment))
    err = kErrArg;
  else if (!SizeFits(size, alignment) || !(raw = DSNewPClr(size_t(size) + size_t(alignment))))
    err = kErrMemFull;
  if (err != kErrNone) {
    // Cleared whole, so that a failed record reads as one not set up.
    const UHandle td = header->tdHandle;
    std::memset(static_cast<void *>(header), 0, sizeof *header);
    header->tdHandle = td;
    return err;
  }
  header->data = AlignedStart(raw, alignment);
  header->self = header;
  header->tag = kTagFAKE;
  header->raw = raw;
  header->size = size;
  header->alignment = alignment;
  header->capacity = size + alignment;
  return kErrNone;
}

DSHdr *NewDSHdrHandle(int32 size) {
  const int32 alignment = CurrentCodeGenTarget()->cacheAlign;
  DSHdr *header = reinterpret_cast<DSHdr *>(DSNewPClr(sizeof(DSHdr)));
  if (!header) return nullptr;
  if (DSHdrInit(header, alignment ? alignment : 1, size) != kErrNone) {
    DSDisposePtr(reinterpret_cast<UPtr>(header));
    return nullptr;
  }
  return header;
}

MgErr DSHdrSetSize(DSHdr *header, int32 size) {
  if (!IsFake(header) || header->alignment == 0) return kErrArg;
  if (size >= header->size && size <= RoomFromStart(header)) {
    std::memset(header->data + header->size, 0, size_t(size - header->size));
    header->size = size;
    return kErrNone;
  }
  if (!SizeFits(size, header->alignment)) return kErrMemFull;
  UPtr raw = DSNewPClr(size_t(size) + size_t(header->alignment));
  if (!raw) return kErrMemFull;
  UPtr data = AlignedStart(raw, header->alignment);
  std::memcpy(data, header->data, size_t(size < header->size ? size : header->size));
  DSDisposePtr(header->raw);
  header->raw = raw;
  header->data = data;
  header->size = size;
  header->capacity = size + header->alignment;
  return kErrNone;
}

int32 DSHdrGetSize(const DSHdr *header) { return IsFake(header) ? header->size : 0; }

MgErr DSHdrDispose(DSHdr *header) {
  if (!IsFake(header)) return kErrArg;
  DSDisposePtr(header->raw);
  header->tag = 0;
  DSDisposePtr(reinterpret_cast<UPtr>(header));
  return kErrNone;
}
