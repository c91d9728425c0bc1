// Appending to chart history rings and resizing them.
#include "data/arrays/chart_history.h"

#include <algorithm>
#include <cstring>

#include "data/arrays/history_ring_point.h"
#include "zr/data_copy.h"
#include "zr/data_size.h"
#include "zr/memory.h"
#include "zr/time.h"
#include "zr/typed_data.h"

namespace {

using history_ring::Capacity;
using history_ring::CopyPoint;
using history_ring::KeepInside;
using history_ring::Slot;

// Drops the first entries when more arrive than the ring holds: the total
// and the next slot move on as if they had been written and overwritten.
int32 SkipOverflow(HistoryRing *ring, int32 capacity, int32 count) {
  // Leaves held alone, because the caller then writes exactly capacity entries and Advance fills
  // it up. With capacity 5, next 3 and count 7, 2 entries are skipped, next becomes (3 + 2) % 5 =
  // 0 and total grows by 2.
  if (count <= capacity) return 0;
  const int32 skipped = count - capacity;
  ring->total += skipped;
  ring->next = int32((int64_t(ring->next) + skipped) % capacity);
  return skipped;
}

// The sums are made in 64 bits so that a large count cannot overflow before the modulo or the
// minimum brings it back into range. held stops at the capacity while total goes on counting.
void Advance(HistoryRing *ring, int32 capacity, int32 count) {
  ring->next = int32((int64_t(ring->next) + count) % capacity);
  ring->held = int32(std::min<int64_t>(int64_t(ring->held) + count, capacity));
  ring->total += count;
}

// Time-stamped entries: {t0, dt, data array handle}.
constexpr int32 kDtOffset = 16;
constexpr int32 kDataOffset = 24;

// The data array's handle points at its i32 size, which is the point count; a null handle counts
// as no points.
int32 PointCount(const uInt8 *entry) {
  UHandle data;
  std::memcpy(&data, entry + kDataOffset, 4);
  return data ? *reinterpret_cast<const int32 *>(*data) : 0;
}
double StartTime(const uInt8 *entry) {
  QJTime t0;
  std::memcpy(&t0, entry, sizeof t0);
  return QJTimeToDouble(t0);
}
// The time of the last point, not of the one after it: t0 = 10 s, dt = 0.5 s and 5 points give 12
// s.
double EndTime(const uInt8 *entry) {
  double dt;
  std::memcpy(&dt, entry + kDtOffset, 8);
  return StartTime(entry) + (PointCount(entry) - 1) * dt;
}

}  // namespace

MgErr HistoryRingAppend(int32 elementSize, int32 entriesOffset, const void *data, int32 count, HistoryRing *ring) {
  return history_ring::Append(elementSize, entriesOffset, data, count, ring);
}

MgErr history_ring::AppendPoints(int32 elementSize, int32 entriesOffset, const void *data, int32 count,
                                 HistoryRing *ring) {
  const int32 capacity = Capacity(ring, elementSize, entriesOffset);
  if (!capacity) return kErrArg;
  if (count <= 0 || !data) return kErrNone;
  // Must come before the arithmetic below, which relies on next lying in 0 to capacity - 1;
  // otherwise capacity - next could be negative or too large.
  KeepInside(ring, capacity);
  const uInt8 *from = static_cast<const uInt8 *>(data);
  const int32 skipped = SkipOverflow(ring, capacity, count);
  from += int64_t(skipped) * elementSize;
  const int32 n = count - skipped;
  // As many as fit before the end of the buffer, the rest from slot 0.
  const int32 first = std::min(n, capacity - ring->next);
  // With capacity 5, next 3 and 4 entries, 2 go to slots 3 and 4 and the other 2 to slots 0 and 1;
  // Advance then sets next to 2. When nothing wraps, the second copy has length 0.
  std::memcpy(Slot(ring, entriesOffset, elementSize, ring->next), from, size_t(first) * elementSize);
  std::memcpy(Slot(ring, entriesOffset, elementSize, 0), from + int64_t(first) * elementSize,
              size_t(n - first) * elementSize);
  Advance(ring, capacity, n);
  return kErrNone;
}

MgErr HistoryRingAppendData(int32 elementSize, int32 entriesOffset, const void *entries, int32 count,
                            HistoryRing *ring, const TypeDesc *element, Bool32 *restarted) {
  if (restarted) *restarted = 0;
  const int32 capacity = Capacity(ring, elementSize, entriesOffset);
  // Slots are elementSize apart while CopyData goes by the descriptor, so the two sizes must
  // agree.
  if (!capacity || !element || DataSize(element) != elementSize) return kErrArg;
  if (count <= 0 || !entries) return kErrNone;
  KeepInside(ring, capacity);
  // The size test makes sure that the 4-byte handle at offset 24 lies inside the entry before
  // PointCount reads it.
  const bool stamped = TDIsWaveform(TDPSkipNames(element)) && elementSize >= kDataOffset + 4;
  const uInt8 *from = static_cast<const uInt8 *>(entries);
  const int32 skipped = SkipOverflow(ring, capacity, count);
  for (int32 i = skipped; i < count; ++i) {
    const uInt8 *entry = from + int64_t(i) * elementSize;
    if (stamped && ring->held > 0 && PointCount(entry) > 0) {
      const uInt8 *newest = Slot(ring, entriesOffset, elementSize, (ring->next + capacity - 1) % capacity);
      // The comparison is strict: a waveform starting exactly at the newest one's last point is
      // appended without a restart.
      if (StartTime(entry) < EndTime(newest)) {
        ring->held = ring->next = ring->total = 0;
        if (restarted) *restarted = 1;
      }
    }
    // The ring advances only after a successful copy, so on an error the entries appended before
    // it stay counted and the failed one is not.
    if (const MgErr err = CopyData(element, entry, Slot(ring, entriesOffset, elementSize, ring->next))) return err;
    Advance(ring, capacity, 1);
  }
  return kErrNone;
}

MgErr SpectroAccum(int32 elementSize, int32 entriesOffset, const void *columns, int32 count, int32 pointsPerColumn,
                   HistoryRing *ring, const TypeDesc *element) {
  if (!ring || !ring->buffer || elementSize <= 0 || entriesOffset < 8) return kErrArg;
  if (count <= 0 || !columns || pointsPerColumn <= 0) return kErrNone;
  if (element && DataSize(element) != elementSize) return kErrArg;
  if (DSGetHandleSize(ring->buffer) < 8) return kErrArg;
  int32 ringPoints;
  std::memcpy(&ringPoints, *ring->buffer + 4, 4);
  // The resize keeps the capacity in columns, changes the points in each and leaves the ring
  // empty, so columns of two lengths never share a buffer.
  if (ringPoints != pointsPerColumn)
    if (const MgErr err = HistoryResize(ring, elementSize, entriesOffset, pointsPerColumn, element)) return err;
  // Checked in 64 bits so that the 32-bit product below cannot overflow.
  if (int64_t(pointsPerColumn) * elementSize > kMaxArrayBytes) return kErrArg;
  // A column is one entry of the ring.
  const int32 columnSize = pointsPerColumn * elementSize;
  // Passing the column size makes the buffer check cover whole columns: 10 columns of 100 points
  // of 8 bytes need 8000 bytes after entriesOffset.
  const int32 capacity = Capacity(ring, columnSize, entriesOffset);
  if (!capacity) return kErrArg;
  KeepInside(ring, capacity);
  const uInt8 *from = static_cast<const uInt8 *>(columns);
  const int32 skipped = SkipOverflow(ring, capacity, count);
  for (int32 i = skipped; i < count; ++i) {
    const uInt8 *column = from + int64_t(i) * columnSize;
    uInt8 *slot = Slot(ring, entriesOffset, columnSize, ring->next);
    if (!element) {
      std::memcpy(slot, column, size_t(columnSize));
    } else {
      for (int32 p = 0; p < pointsPerColumn; ++p)
        if (const MgErr err = CopyData(element, column + p * elementSize, slot + p * elementSize)) return err;
    }
    Advance(ring, capacity, 1);
  }
  return kErrNone;
}

MgErr HistoryResize(HistoryRing *ring, int32 elementSize, int32 headerSize, int32 pointsPerColumn,
                    const TypeDesc *element) {
  if (!ring || !ring->buffer || elementSize <= 0 || headerSize < 4 || pointsPerColumn < 1) return kErrArg;
  UHandle h = ring->buffer;
  const int32 capacity = *reinterpret_cast<const int32 *>(*h);
  if (capacity <= 0) return kErrArg;
  const int64_t entries = int64_t(capacity) * pointsPerColumn;
  if (headerSize + entries * elementSize > kMaxArrayBytes) return kErrMemFull;
  // Must run before the buffer is resized and zeroed, since the handles in the old entries would
  // be lost after that.
  if (element) {
    // Every whole entry the old buffer holds.
    const int32 held = (DSGetHandleSize(h) - headerSize) / elementSize;
    for (int32 i = 0; i < held; ++i) {
      uInt8 *at = *h + headerSize + i * elementSize;
      DeflateData(element, at, at + elementSize);
    }
  }
  // Reset before the resize, so the ring counts no freed entries even when the resize fails.
  ring->held = ring->next = ring->total = 0;
  const int32 size = headerSize + int32(entries) * elementSize;
  if (const MgErr err = DSSetHandleSize(h, size)) return err;
  // Starts after the header, so the capacity survives, and clears what the old entries left
  // behind.
  std::memset(*h + headerSize, 0, size_t(size - headerSize));
  if (headerSize >= 8) std::memcpy(*h + 4, &pointsPerColumn, 4);
  return kErrNone;
}
