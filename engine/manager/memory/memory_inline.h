// DSGetHandleSize and the check DSSetHandleSize makes before it leaves a
// handle at the size it has, inline for the engine's own hot paths (the
// point that running code appends to a chart's history, the readers that
// put strings back into the handles they came from): the same validation
// without a call through the library's table; and the size of a handle
// of either zone, for the checks of strings that panels show. Everyone
// else calls the exported functions.
#pragma once

#include "manager/memory/memory_zone.h"
#include "zr/prefetch.h"

inline int32 DSGetHandleSizeInline(UHandle h) {
  const memzone::Zone &zone = *memzone::gDS;
  if (!memzone::ZoneValidate(zone, h, "DSGetHandleSize")) return -1;
  return memzone::HandleSize(zone, h);
}

// The data of h where h is a valid DS handle of size bytes, which
// DSSetHandleSize to that size leaves as it is; null otherwise. One
// validation answers both, and nothing is reported or counted: a caller
// that leaves such handles as they are counts them by
// DSCountSameSizeResizes, and takes the general path for the others.
[[gnu::always_inline]] inline UPtr DSValidHandleDataAtSize(UHandle h, int32 size) {
  const UPtr data = *h;
  return memzone::HeaderOfData(memzone::kDSHeaderSize, uintptr_t(data))[memzone::kHdrSize] == size ? data : nullptr;
}
[[gnu::always_inline]] inline UPtr DSHandleDataAtSizeInline(UHandle h, int32 size) {
  return memzone::ZoneCheckHandle(*memzone::gDS, h) ? DSValidHandleDataAtSize(h, size) : nullptr;
}

// DSHandleDataAtSizeInline, and the asking of memory for handles'
// blocks, for a loop over many handles, most of them in the
// master-pointer block of the one before, as handles made together lie:
// the block of the last handle found valid is remembered, and a handle
// within it is checked by its place there and its master pointer alone,
// without the zone's block map (a block in the map stays in it until
// MemFinish). Answers exactly as DSHandleDataAtSizeInline does; one for
// each stream of handles a loop follows, for the loop's lifetime.
class DSHandleChecks {
 public:
  [[gnu::always_inline]] UPtr DataAtSize(UHandle h, int32 size) {
    return Valid(h) ? DSValidHandleDataAtSize(h, size) : nullptr;
  }
  // Asks memory for the block of h without waiting for it, where h is a
  // valid DS handle; nothing otherwise: the line holding its header and
  // the one holding byte kShortString of its data, so that a short
  // string's block is asked for whole however it straddles the two.
  // Reading the master pointer waits for it, so a loop asks for the
  // master pointer a while before. Only where CanPrefetch() holds.
  [[gnu::always_inline]] void PrefetchBlock(UHandle h) {
    if (!Valid(h)) return;
    const UPtr data = *h;
    PrefetchLine(memzone::HeaderOfData(memzone::kDSHeaderSize, uintptr_t(data)));
    PrefetchLine(data + kShortString);
  }

 private:
  [[gnu::always_inline]] bool Valid(UHandle h) {
    if (block_ && memzone::BlockHolds(block_, h)) return memzone::IsLiveMaster(uintptr_t(*h));
    if (!memzone::ZoneCheckHandle(*memzone::gDS, h)) return false;
    block_ = memzone::BlockBase(h);
    return true;
  }
  const UPtr *block_ = nullptr;
};

// The size of h where h is a live handle of the application zone or, if
// not, of the DS zone; -1 otherwise, unreported: what AZIsHandle and
// AZGetHandleSize, then DSIsHandle and DSGetHandleSize answer, with one
// check of each zone instead of two.
[[gnu::always_inline]] inline int32 AnyZoneHandleSizeInline(UHandle h) {
  if (memzone::ZoneCheckHandle(*memzone::gAZ, h)) return memzone::HandleSize(*memzone::gAZ, h);
  if (memzone::ZoneCheckHandle(*memzone::gDS, h)) return memzone::HandleSize(*memzone::gDS, h);
  return -1;
}

// Counts n resizes of handles to the size they have, as DSSetHandleSize
// counts each.
inline void DSCountSameSizeResizes(int32 n) { memzone::CountUp(memzone::gDS->resizes, n); }
