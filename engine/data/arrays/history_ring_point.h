// The append of flat points to a history ring, with one point appended
// inline for the path that running code takes once per point (a chart's
// newest value): the checks and the bookkeeping of HistoryRingAppend,
// without its calls.
// The ring's words lie in a data space whose values may come from a file,
// so the buffer is checked against its capacity on every append and the
// ring's words are brought inside it before a slot is written.
#pragma once

#include <cstring>

#include "data/arrays/chart_history.h"
#include "manager/memory/memory_inline.h"

namespace history_ring {

// The ring's capacity, or 0 when its buffer cannot hold capacity entries.
inline int32 Capacity(const HistoryRing *ring, int32 elementSize, int32 entriesOffset) {
  if (!ring || !ring->buffer || elementSize <= 0 || entriesOffset < 4) return 0;
  const int32 capacity = *reinterpret_cast<const int32 *>(*ring->buffer);
  if (capacity <= 0) return 0;
  if (int64_t(entriesOffset) + int64_t(capacity) * elementSize > DSGetHandleSizeInline(ring->buffer)) return 0;
  return capacity;
}

inline uInt8 *Slot(const HistoryRing *ring, int32 entriesOffset, int32 elementSize, int32 slot) {
  return *ring->buffer + entriesOffset + slot * elementSize;
}

// A next slot outside the buffer starts again at slot 0, a count of held
// entries outside 0 to the capacity is brought inside, so that no append
// writes past the buffer.
inline void KeepInside(HistoryRing *ring, int32 capacity) {
  if (ring->next < 0 || ring->next >= capacity) ring->next = 0;
  if (ring->held < 0) ring->held = 0;
  if (ring->held > capacity) ring->held = capacity;
}

// One point; the sizes of numbers are moved whole, without a call.
inline void CopyPoint(uInt8 *to, const void *from, int32 size) {
  switch (size) {
    case 4: std::memcpy(to, from, 4); break;
    case 8: std::memcpy(to, from, 8); break;
    default: std::memcpy(to, from, size_t(size)); break;
  }
}

// HistoryRingAppend of one point: 1 for a ring without a buffer or a
// buffer too small for its capacity, else 0 (also for no point).
inline MgErr AppendPoint(int32 elementSize, int32 entriesOffset, const void *point, HistoryRing *ring) {
  const int32 capacity = Capacity(ring, elementSize, entriesOffset);
  if (!capacity) return kErrArg;
  if (!point) return kErrNone;
  KeepInside(ring, capacity);
  CopyPoint(Slot(ring, entriesOffset, elementSize, ring->next), point, elementSize);
  ring->next = ring->next + 1 == capacity ? 0 : ring->next + 1;
  if (ring->held < capacity) ++ring->held;
  ++ring->total;
  return kErrNone;
}

// HistoryRingAppend of any other count.
[[nodiscard]] MgErr AppendPoints(int32 elementSize, int32 entriesOffset, const void *data, int32 count,
                                 HistoryRing *ring);

// HistoryRingAppend: one point inline, more through AppendPoints.
inline MgErr Append(int32 elementSize, int32 entriesOffset, const void *data, int32 count, HistoryRing *ring) {
  if (count == 1) return AppendPoint(elementSize, entriesOffset, data, ring);
  return AppendPoints(elementSize, entriesOffset, data, count, ring);
}

}  // namespace history_ring
