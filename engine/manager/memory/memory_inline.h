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
[[gnu::always_inline]] inline UPtr DSHandleDataAtSizeInline(UHandle h, int32 size) {
  const memzone::Zone &zone = *memzone::gDS;
  if (!memzone::ZoneCheckHandle(zone, h)) return nullptr;
  const UPtr data = *h;
  return memzone::HeaderOfData(zone, uintptr_t(data))[memzone::kHdrSize] == size ? data : nullptr;
}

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

// Asks memory for the block of h without waiting for it, where h is a
// valid DS handle; nothing otherwise: the line holding its header and the
// one holding byte kShortString of its data, so that a short string's
// block is asked for whole however it straddles the two. Reading the
// master pointer waits for it, so a loop asks for the master pointer a
// while before. Only where CanPrefetch() holds.
[[gnu::always_inline]] inline void DSPrefetchHandleBlock(UHandle h) {
  const memzone::Zone &zone = *memzone::gDS;
  if (!memzone::ZoneCheckHandle(zone, h)) return;
  PrefetchLine(memzone::HandleHeader(zone, h));
  PrefetchLine(*h + kShortString);
}
