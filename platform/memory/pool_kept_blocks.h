// Large blocks the pool keeps for a while after they are freed, so that a
// block of about the same size asked for soon after reuses their pages
// instead of mapping and faulting in fresh ones. A block is kept at most
// kKeptBlockDelayMs after it was freed, and only kKeptBlockCount blocks at
// once: the memory kept is bounded by what was freed within the delay.
//
// The record does no locking and reads no clock: the pool holds a lock
// around it and passes the time in milliseconds of a steady clock. Blocks
// it lets go are handed back to the caller to free.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

constexpr int64_t kKeptBlockDelayMs = 1000;
constexpr int kKeptBlockCount = 8;

class KeptBlocks {
 public:
  // Keeps the freed block of the given usable bytes at time now. Blocks
  // freed more than the delay before now are let go into *released, and
  // so is the oldest one when the record is full; returns how many
  // (at most kKeptBlockCount).
  int Keep(void *block, size_t bytes, int64_t now, void **released);
  // Takes out the smallest kept block of at least size bytes that wastes
  // no more than a quarter of size; NULL when none fits.
  void *Take(size_t size);
  // Lets go into *released the blocks freed more than the delay before
  // now, or all of them with everything set; returns how many.
  int Expire(int64_t now, bool everything, void **released);
  bool Empty() const { return count_ == 0; }

 private:
  struct Kept {
    void *block;
    size_t bytes;
    int64_t freedAt;
  };
  void Remove(int i);
  // Oldest first.
  Kept kept_[kKeptBlockCount] = {};
  int count_ = 0;
};

}  // namespace platform
