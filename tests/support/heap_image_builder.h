// Writes stored object-heap images ('FPHP', 'DTHP' and the other heap kinds)
// straight from the heap format, independent of the engine's object heap:
// the 56-byte header, then used blocks, free blocks and slivers in the order
// they are added. Every number is big-endian as stored; the kind tag is its
// four characters in reading order. The image is plain bytes, so a test can
// damage any word afterwards with PutBig32.
//
// Block sizes: a used block is 12 header bytes (size word, scratch word,
// class id) plus the object rounded up to a multiple of 4; bit 1 of its size
// word says the rounding added 2 bytes, so the object's length is (size with
// the two low bits cleared) - (bit 1) - 12. A free block's size word is its
// length with bit 0 set and its word 4 links to the next free block; a
// sliver is a 4-byte free block (size word 5) that is never on the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/rsrc_builder.h"

namespace heapimg {

// Header words by byte offset.
constexpr uint32_t kFlagsWord = 0;
constexpr uint32_t kKindWord = 4;
constexpr uint32_t kRootWord = 8;
constexpr uint32_t kNextWord = 12;
constexpr uint32_t kFirstWord = 16;
constexpr uint32_t kFirstCopyWord = 20;
constexpr uint32_t kFreeHeadWord = 24;
constexpr uint32_t kScratchWord = 28;
constexpr uint32_t kLastWord = 32;
constexpr uint32_t kRefsWord = 36;
constexpr uint32_t kHeaderSize = 56;
// A used block's header in front of its object.
constexpr uint32_t kBlockHeaderSize = 12;

// Object bodies field by field, big-endian as stored.
class Fields {
 public:
  Fields &U8(uint8_t v);
  Fields &U16(uint16_t v);
  Fields &U32(uint32_t v);
  Fields &I32(int32_t v);
  Fields &Raw(const Bytes &bytes);
  Fields &Zeros(size_t n);
  const Bytes &Data() const { return bytes_; }

 private:
  Bytes bytes_;
};

// A stored heap image, written from the format alone: the 56-byte header
// (flags, kind, root, next 0, first 56, firstCopy 56, freeHead, scratch 0,
// last = size - 1, refs 0, words 40..52 zero) and its blocks in the order
// added.
class Builder {
 public:
  explicit Builder(const std::string &kind);  // four characters, e.g. "FPHP"
  Builder &Flags(uint32_t flags);
  Builder &Root(uint32_t objectOffset);  // default 0: no root
  // A used block: size word = 12 + body rounded to even then to 4 (bit 1 set
  // when that added 2), scratch word, class id, body then zero padding.
  // Returns the object's offset (block offset + 12). Body length must be
  // even (throws std::invalid_argument otherwise).
  uint32_t Object(uint32_t classId, uint32_t scratch, const Bytes &body);
  // A free block of length bytes (multiple of 4, at least 8), linked into the
  // free list in ascending order. Returns the block's offset.
  uint32_t Free(uint32_t length);
  // A 4-byte free block (size word 5), never listed. Returns its offset.
  uint32_t Sliver();
  // The offset the next block will take.
  uint32_t End() const { return uint32_t(kHeaderSize + blocks_.size()); }
  Bytes Build() const;

 private:
  std::string kind_;
  uint32_t flags_ = 0;
  uint32_t root_ = 0;
  Bytes blocks_;                  // everything after the header
  std::vector<uint32_t> free_;    // listed free blocks, ascending
};

// The size word of a used block holding an object of length bytes (even).
uint32_t UsedSizeWord(uint32_t length);

}  // namespace heapimg
