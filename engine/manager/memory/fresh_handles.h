// Fresh DS handles made one after another by a caller that writes each
// one's data as it makes it, so that a reader making many small handles
// walks its input and the new blocks once: the blocks are carved out of
// slabs as ZoneNewHandles carves them (memory_zone.h), one slab at a time
// of the bytes its caller measured for it, and the handles take master
// pointers in the order single allocations would take them.
//
// Made only where ZoneNewHandles may carve (Available); the handles made
// are counted as created when the writer finishes, and the master
// pointers taken but not used go back to the free chain as they were.
// A slab or master pointers that cannot be had make nothing: the caller
// then makes its handles by the general path, which reports the refusal.
#pragma once

#include "manager/memory/memory_zone.h"

class DSFreshHandles {
 public:
  // The bytes a slab holds at most, those its count takes, and those it
  // gives the block of a handle of size bytes.
  static constexpr size_t kSlabBytes = memzone::kSlabBytes;
  static constexpr size_t kSlabHeaderBytes = memzone::kSlabHeaderBytes;
  [[gnu::always_inline]] static size_t BlockBytes(int32 size) { return memzone::CarvedBlockBytes(size_t(size)); }
  // The most handles one slab holds.
  static constexpr int32 kMostPerSlab = int32((kSlabBytes - kSlabHeaderBytes) / 8);

  // Whether handles can be made so now: not while an allocation fault is
  // armed or memory checking is on, nor where the pool checks each
  // block's bounds.
  static bool Available();

  DSFreshHandles() = default;
  DSFreshHandles(const DSFreshHandles &) = delete;
  DSFreshHandles &operator=(const DSFreshHandles &) = delete;
  ~DSFreshHandles() { Finish(); }

  // The slab being filled: its next handle, of size bytes, the sizes
  // taken in the order they were measured, has its data for the caller
  // to write. A value the caller keeps in its own locals while it fills
  // the slab.
  struct Slab {
    uInt8 *base;
    size_t at;
    const UHandle *masters;
    [[gnu::always_inline]] UHandle Next(int32 size) {
      const UHandle h = *masters++;
      at = memzone::CarveBlock(base, at, size, h);
      return h;
    }
  };
  // Opens a slab of bytes, from kSlabHeaderBytes and the BlockBytes of n
  // handles (2 to kMostPerSlab of them), into *slab for the next n
  // handles, which the caller then makes every one of; false, with
  // nothing made, when the slab or their master pointers cannot be had.
  [[nodiscard]] bool OpenSlab(int32 n, size_t bytes, Slab *slab);
  // Counts the handles made as created and returns the master pointers
  // not used; the writer may then make more.
  void Finish();

 private:
  UHandle masters_[kMostPerSlab];
  // Master pointers taken, the first used of them made into handles;
  // handles made since the writer last finished.
  int32 taken_ = 0, used_ = 0, made_ = 0;
};
