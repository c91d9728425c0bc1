/*
 * Keeps freed blocks in an array in the order they came: additions go at the end and removals
 * close the gap, so expiry and eviction work from the front.
 */
#include "platform/memory/pool_kept_blocks.h"

namespace platform {

void KeptBlocks::Remove(int i) {
  for (; i + 1 < count_; ++i) kept_[i] = kept_[i + 1];
  --count_;
}

int KeptBlocks::Keep(void *block, size_t bytes, int64_t now, void **released) {
  int n = Expire(now, false, released);
  // Still full only if nothing expired, so n is 0 here and at most kKeptBlockCount blocks are
  // released.
  if (count_ == kKeptBlockCount) {
    released[n++] = kept_[0].block;
    Remove(0);
  }
  kept_[count_++] = {block, bytes, now};
  return n;
}

void *KeptBlocks::Take(size_t size) {
  int best = -1;
  // Size 1000 accepts 1000 to 1250 bytes; checking bytes >= size first keeps the unsigned
  // subtraction from wrapping.
  for (int i = 0; i < count_; ++i)
    if (kept_[i].bytes >= size && kept_[i].bytes - size <= size / 4 && (best < 0 || kept_[i].bytes < kept_[best].bytes))
      best = i;
  if (best < 0) return nullptr;
  void *block = kept_[best].block;
  Remove(best);
  return block;
}

int KeptBlocks::Expire(int64_t now, bool everything, void **released) {
  // Oldest first, so the expired ones lead.
  int n = 0;
  // A block freed exactly kKeptBlockDelayMs ago stays.
  while (n < count_ && (everything || now - kept_[n].freedAt > kKeptBlockDelayMs)) {
    released[n] = kept_[n].block;
    ++n;
  }
  for (int i = n; i < count_; ++i) kept_[i - n] = kept_[i];
  count_ -= n;
  return n;
}

}  // namespace platform
