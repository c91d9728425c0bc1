// Chart histories, the main thread's side: moving the points appended to a
// record's pending ring into the main ring the chart draws from, after a
// control update and before a chart is drawn or cleared.
//
// Every flush appends the pending points oldest first, whatever the main
// ring's capacity: a history resized between two flushes leaves the two
// rings of different capacities, and then the pending storage order put
// right afterwards by moving the main ring's next index would name slots
// past the main buffer. The main ring's total counts every point appended,
// also those the pending ring overwrote before the flush.
#include <algorithm>
#include <cstring>

#include "data/arrays/panel_data_pointers.h"
#include "data/type_heap/type_heap.h"
#include "panel/methods/transfer/chart_history_record.h"
#include "panel/objects/panel_heap_checks.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/graph_chart.h"
#include "zr/memory.h"
#include "zr/panel_object.h"
#include "zr/thread.h"
#include "zr/typed_data.h"

namespace {

// The pending ring's capacity when its buffer holds capacity entries of
// entrySize bytes after the record's header bytes; 0 otherwise.
int32 PendingCapacity(const ChartHistoryRecord *record, int32 entrySize) {
  const UHandle buffer = record->pending.buffer;
  if (!buffer || !DSIsHandle(buffer) || entrySize <= 0 || record->firstElement < 4) return 0;
  const int32 size = DSGetHandleSize(buffer);
  if (size < 4) return 0;
  int32 capacity;
  std::memcpy(&capacity, *buffer, 4);
  if (capacity <= 0 || int64(record->firstElement) + int64(capacity) * entrySize > size) return 0;
  return capacity;
}

// The pending ring's next index, 0 when it does not name a slot.
int32 PendingNext(const ChartHistoryRecord *record, int32 capacity) {
  const int32 next = record->pending.next;
  return next >= 0 && next < capacity ? next : 0;
}

void ClearPending(ChartHistoryRecord *record) {
  record->pending.total = record->pending.held = record->pending.next = 0;
}

const uInt8 *PendingSlot(const ChartHistoryRecord *record, int32 entrySize, int32 slot) {
  return *record->pending.buffer + record->firstElement + int64(slot) * entrySize;
}

// Appends the pending slots [first, first + count) to the main ring.
using AppendSlots = MgErr (*)(ChartHistoryRecord *record, int32 first, int32 count, const TypeDesc *element);

MgErr AppendFlat(ChartHistoryRecord *record, int32 first, int32 count, const TypeDesc *) {
  return HistoryRingAppend(record->elementSize, record->firstElement, PendingSlot(record, record->elementSize, first),
                           count, &record->main);
}
MgErr AppendWithHandles(ChartHistoryRecord *record, int32 first, int32 count, const TypeDesc *element) {
  return HistoryRingAppendData(record->elementSize, record->firstElement,
                               PendingSlot(record, record->elementSize, first), count, &record->main, element, nullptr);
}
int32 PointsPerColumn(const ChartHistoryRecord *record) {
  int32 points;
  std::memcpy(&points, *record->pending.buffer + 4, 4);
  return points;
}
MgErr AppendColumns(ChartHistoryRecord *record, int32 first, int32 count, const TypeDesc *element) {
  const int32 points = PointsPerColumn(record);
  return SpectroAccum(record->elementSize, record->firstElement,
                      PendingSlot(record, points * record->elementSize, first), count, points, &record->main, element);
}

// The n newest of the pending ring's slots, oldest first: when the ring
// wrapped, from its next index to its end and then from its start.
MgErr AppendOldestFirst(ChartHistoryRecord *record, int32 capacity, bool wrapped, int32 n, AppendSlots append,
                        const TypeDesc *element) {
  if (!wrapped) return append(record, 0, n, element);
  const int32 next = PendingNext(record, capacity);
  if (const MgErr err = append(record, next, capacity - next, element)) return err;
  return next ? append(record, 0, next, element) : kErrNone;
}

// The bytes of a pending ring's entry: a point, or a column of points
// (their number in the buffer's second word); 0 when it has none.
int32 PointSize(const ChartHistoryRecord *record) { return record->elementSize; }
int32 ColumnSize(const ChartHistoryRecord *record) {
  const UHandle buffer = record->pending.buffer;
  if (record->firstElement < 8 || !buffer || !DSIsHandle(buffer) || DSGetHandleSize(buffer) < 8) return 0;
  const int64 size = int64(PointsPerColumn(record)) * record->elementSize;
  return size > 0 && size <= kMaxArrayBytes ? int32(size) : 0;
}

// Under the record's lock: the pending ring's points into the main ring;
// 1 when some were moved.
int32 Flush(ChartHistoryRecord *record, AppendSlots append, int32 (*entrySize)(const ChartHistoryRecord *),
            const TypeDesc *element, bool byHeld) {
  ThMutexLock lock(record->lock);
  const int32 capacity = PendingCapacity(record, entrySize(record));
  // Points appended since the last flush (held points for waveforms,
  // whose total restarts with their time).
  const int32 n = byHeld ? record->pending.held : record->pending.total;
  // A record without a usable pending buffer is left as it is.
  if (!capacity) return 0;
  int32 moved = 0;
  if (n > 0) {
    const int32 kept = std::min(n, capacity);
    const int32 oldTotal = record->main.total;
    const bool wrapped = byHeld ? n == capacity : n >= capacity;
    if (const MgErr err = AppendOldestFirst(record, capacity, wrapped, kept, append, element)) {
      DWarn("chart history not brought up to date (%ld)", long(err));
    } else if (byHeld) {
      // The pending total also counts what the pending ring overwrote.
      if (wrapped && record->main.total > oldTotal) record->main.total = oldTotal + record->pending.total;
      moved = 1;
    } else {
      record->main.total += n - kept;
      moved = 1;
    }
  }
  ClearPending(record);
  return moved;
}

}  // namespace

int32 FlushChartHistory(ChartHistoryRecord *record) {
  return record ? Flush(record, AppendFlat, PointSize, nullptr, false) : 0;
}

int32 FlushWaveformHistory(ObjHeap, int32, ChartHistoryRecord *record, const TypeDesc *element) {
  return record ? Flush(record, AppendWithHandles, PointSize, element, true) : 0;
}

int32 FlushIntensityHistory(ObjHeap, int32, ChartHistoryRecord *record, const TypeDesc *element) {
  return record ? Flush(record, AppendColumns, ColumnSize, element, false) : 0;
}

void UpdateChartHistoryRecord(UPtr ds, int32 index) {
  if (!DCOContainsChart(ds, index)) return;
  const ChartHistoryItem *items = nullptr;
  const int32 count = ChartHistoryGroup(ds, index, &items);
  if (count < 0) return DWarn("dcoIndex out of range in UpdateChartHistoryRecord()");
  const UHandle typeMap = DSField<UHandle>(ds, ZR_DS_TYPE_MAP);
  const ObjHeap heap = DSField<ObjHeap>(ds, ZR_DS_PANEL_HEAP);
  for (int32 i = 0; i < count; ++i) {
    ChartHistoryItem item;
    std::memcpy(&item, items + i, sizeof item);
    auto *record = reinterpret_cast<ChartHistoryRecord *>(ds + item.recordOffset);
    // The table was checked when the data space was laid out: the array
    // type lies inside the type map.
    const TypeDesc *array = TDPSkipNames(*typeMap + item.typeOffset + kChartHistoryBufferType);
    const TypeDesc *element = TDPArrayElement(array);
    if (record->kind != kChartHistoryPoints)
      (void)FlushIntensityHistory(heap, item.chart, record, TDHasHandles(element, 1) ? element : nullptr);
    else if (TDCode(TDPSkipNames(element)) == TypeCode::MeasureType)
      (void)FlushWaveformHistory(heap, item.chart, record, element);
    else
      (void)FlushChartHistory(record);
  }
}

void SyncChartHistory(ObjHeap heap, int32 chart) {
  if (!panelobj::HoldsRecord(heap, chart, sizeof(PanelGraph)) || !ObjIsKindOf(heap, chart, kClassGraphChart)) return;
  const PanelGraph *g = PanelRecord<PanelGraph>(heap, chart);
  if (g->kind < kFirstChartKind || g->kind > kLastChartKind || g->history.dsOffset < ZR_DS_HEADER_SIZE) return;
  auto *record =
      reinterpret_cast<ChartHistoryRecord *>(FPHeapDataPtr(heap, g->history.dsOffset, sizeof(ChartHistoryRecord)));
  const TypeDesc *type = FindTypeIDTD(heap, g->ddo.typeId, 0);
  if (!record || !type) return;
  type = TDPSkipNames(type);
  if (TDIsDynamicData(type)) type = TDPSkipNames(TDPSkipDynamicData(type));
  const bool array = TDCode(type) == TypeCode::Array;
  const TypeDesc *element = array ? TDPArrayElement(type) : nullptr;
  if (array && (TDCount(type) == 2 || (TDCount(type) == 1 && TDIsWaveform(TDPSkipNames(element)))))
    (void)FlushIntensityHistory(heap, chart, record, TDHasHandles(element, 1) ? element : nullptr);
  else if (!TDIsWaveform(type) && !TDClusterHasWaveform(type, -1))
    (void)FlushChartHistory(record);
  else
    (void)FlushWaveformHistory(heap, chart, record, type);
}
