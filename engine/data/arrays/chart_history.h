// Chart history: the circular buffer in which a chart keeps the values
// written to it. The ring never holds more than its capacity; older
// entries are overwritten.
#pragma once

#include "zr/type_desc.h"

// One per chart. The buffer handle starts with its capacity (i32; an
// intensity chart's second i32 is its points per column), and holds its
// entries, each of a fixed size, from a byte offset the caller gives.
struct HistoryRing {
  int32 total;   // entries ever appended
  int32 held;    // entries held, at most the capacity
  int32 next;    // slot of the next entry to write
  UHandle buffer;
};
static_assert(sizeof(HistoryRing) == 16);

// Appends count flat entries of elementSize bytes; when more arrive than
// the ring holds, only the last capacity of them are kept (the total still
// counts them all). 1 for a ring without a buffer or a buffer too small for
// its capacity.
ZR_EXPORT [[nodiscard]] MgErr HistoryRingAppend(int32 elementSize, int32 entriesOffset, const void *data, int32 count,
                                                HistoryRing *ring);

// Appends count entries that hold handles, deep-copying each (2 when a
// copy runs out of memory). Entries of a waveform type are time-stamped
// {t0, dt, data array}: one with data that starts before the newest held
// waveform ends (t0 + (points - 1) * dt) empties the history first and
// appending goes on from slot 0; *restarted (when given) then says so, for
// the chart to tell its remote panels and reset its X scale.
ZR_EXPORT [[nodiscard]] MgErr HistoryRingAppendData(int32 elementSize, int32 entriesOffset, const void *entries,
                                                    int32 count, HistoryRing *ring, const TypeDesc *element,
                                                    Bool32 *restarted);

// Appends count columns of pointsPerColumn points each (the points of a
// column follow one another) to an intensity history, whose buffer holds
// its capacity in columns and, in its second i32, its points per column.
// Columns of another length resize the history to them and empty it first.
// When more columns arrive than the ring holds, only the last capacity of
// them are kept. With an element descriptor the points are deep-copied (2
// when a copy runs out of memory); 1 for a ring without a buffer or a
// buffer too small for its capacity.
ZR_EXPORT [[nodiscard]] MgErr SpectroAccum(int32 elementSize, int32 entriesOffset, const void *columns, int32 count,
                                           int32 pointsPerColumn, HistoryRing *ring, const TypeDesc *element);

// Reallocates the buffer to capacity × pointsPerColumn entries after a
// header of headerSize bytes (pointsPerColumn is stored in its second i32
// when the header has room) and empties the ring. With an element
// descriptor the old entries are freed first.
[[nodiscard]] MgErr HistoryResize(HistoryRing *ring, int32 elementSize, int32 headerSize, int32 pointsPerColumn,
                                  const TypeDesc *element);
