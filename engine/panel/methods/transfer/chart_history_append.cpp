// Chart histories, the execution threads' side: the table that finds a
// data controller's history records (checked when the data space is laid
// out, since it comes from the VI's file), the appends compiled code makes
// to a record's pending ring under the record's lock, and the lock itself.
#include <cstring>
#include <initializer_list>

#include "data/arrays/history_ring_point.h"
#include "exec/queues/queues_lock.h"
#include "panel/methods/transfer/chart_history_record.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/fpdco.h"
#include "zr/memory.h"
#include "zr/server.h"
#include "zr/thread.h"
#include "zr/vi_run_procs.h"

namespace {

MgErr BadHistoryTable(const char *why) {
  DWarn("the chart-history table of the data space %s", why);
  return kErrBadData;
}
MgErr BadHistoryGroup(int32 group, const char *why) {
  DWarn("chart-history group %ld of the data space %s", long(group), why);
  return kErrBadData;
}

int16 I16At(const uInt8 *p) {
  int16 v;
  std::memcpy(&v, p, 2);
  return v;
}

// The record at a data-space offset; null for an offset inside the header.
ChartHistoryRecord *AppendRecordAt(UPtr ds, int32 offset) {
  return ds && offset >= ZR_DS_HEADER_SIZE ? reinterpret_cast<ChartHistoryRecord *>(ds + offset) : nullptr;
}

// The item's history type names, 24 bytes in, an array type that lies
// wholly inside the type map.
bool HistoryTypeFits(UPtr ds, int32 typeOffset) {
  const UHandle typeMap = DSField<UHandle>(ds, ZR_DS_TYPE_MAP);
  if (!typeMap || !*typeMap || typeOffset < 0) return false;
  const int64 at = int64(typeOffset) + kChartHistoryBufferType;
  const int32 mapSize = DSGetHandleSize(typeMap);
  if (at + 4 > mapSize) return false;
  const TypeDesc *array = *typeMap + at;
  return TDValidate(array, int32(mapSize - at), false) == kErrNone && TDCode(TDPSkipNames(array)) == TypeCode::Array;
}

// The table's bytes lie from tableStart to tableEnd.
MgErr CheckHistoryItem(UPtr ds, int32 group, const ChartHistoryItem &item, int32 dataSpaceSize, int64 tableStart,
                       int64 tableEnd) {
  if (item.recordOffset < ZR_DS_HEADER_SIZE) return BadHistoryGroup(group, "has a record inside the data-space header");
  if (item.recordOffset % 4 != 0) return BadHistoryGroup(group, "has a record off its alignment");
  if (int64(item.recordOffset) + int64(sizeof(ChartHistoryRecord)) > dataSpaceSize)
    return BadHistoryGroup(group, "has a record past its data space");
  if (!HistoryTypeFits(ds, item.typeOffset)) return BadHistoryGroup(group, "has no history array type in the type map");
  // The record's words are the history's alone: laid over the table that
  // names it or over a data controller's transfer record (checked
  // before), it would take their words for its lock and its rings, and
  // write its own over them.
  const int64 start = item.recordOffset, end = start + int64(sizeof(ChartHistoryRecord));
  if (start < tableEnd && tableStart < end) return BadHistoryGroup(group, "has a record over the chart-history table");
  for (int32 i = 0; i < DSControllerCount(ds); ++i) {
    const FPDCO *c = DSController(ds, i);
    if (start < FPDCORecordEnd(c) && c->headerOffset < end)
      return BadHistoryGroup(group, "has a record over a data controller's transfer record");
  }
  // The record's words are the file's too. Its lock is made by the code
  // once the data space is set up, so a record that holds one already
  // holds a pointer from the file; and its rings' buffers are handles of
  // the data space's zone, or none.
  const auto *record = reinterpret_cast<const ChartHistoryRecord *>(ds + item.recordOffset);
  if (record->lock) return BadHistoryGroup(group, "has a record that holds a lock before set-up");
  for (const HistoryRing *ring : {&record->main, &record->pending})
    if (ring->buffer && !DSIsHandle(ring->buffer))
      return BadHistoryGroup(group, "has a record whose ring buffer is not a handle");
  return kErrNone;
}

}  // namespace

MgErr ChartHistorySetUpTable(UPtr ds, int32 count, int32 offset, int32 tableBytes, int32 dataSpaceSize) {
  DSField<int32>(ds, ZR_DS_CHART_HISTORY_COUNT) = 0;
  DSField<int32>(ds, ZR_DS_CHART_HISTORIES) = 0;
  if (count == 0) return kErrNone;
  if (count < 0) return BadHistoryTable("has a negative count");
  if (offset < ZR_DS_HEADER_SIZE) return BadHistoryTable("lies inside the data-space header");
  if (tableBytes < 0 || int64(offset) + tableBytes > dataSpaceSize) return BadHistoryTable("lies past its data space");
  const UPtr end = ds + offset + tableBytes;
  UPtr at = ds + offset;
  for (int32 g = 0; g < count; ++g) {
    if (end - at < kChartHistoryGroupHeader) return BadHistoryGroup(g, "lies past its table");
    const int32 index = I16At(at), items = I16At(at + 2);
    if (index < 0 || index >= DSControllerCount(ds))
      return BadHistoryGroup(g, "names a data controller outside the table");
    if (items < 0 || int64(items) * int64(sizeof(ChartHistoryItem)) > end - at - kChartHistoryGroupHeader)
      return BadHistoryGroup(g, "has more records than its table holds");
    at += kChartHistoryGroupHeader;
    for (int32 i = 0; i < items; ++i, at += sizeof(ChartHistoryItem)) {
      ChartHistoryItem item;
      std::memcpy(&item, at, sizeof item);
      if (const MgErr err = CheckHistoryItem(ds, g, item, dataSpaceSize, offset, int64(offset) + tableBytes)) return err;
    }
  }
  DSField<int32>(ds, ZR_DS_CHART_HISTORY_COUNT) = count;
  DSField<int32>(ds, ZR_DS_CHART_HISTORIES) = offset;
  return kErrNone;
}

int32 ChartHistoryGroup(UPtr ds, int32 index, const ChartHistoryItem **items) {
  const int32 count = ds ? DSField<int32>(ds, ZR_DS_CHART_HISTORY_COUNT) : 0;
  const int32 offset = ds ? DSField<int32>(ds, ZR_DS_CHART_HISTORIES) : 0;
  if (count <= 0 || offset < ZR_DS_HEADER_SIZE) return -1;
  const uInt8 *at = ds + offset;
  for (int32 g = 0; g < count; ++g) {
    const int32 n = I16At(at + 2);
    if (I16At(at) == index) {
      *items = reinterpret_cast<const ChartHistoryItem *>(at + kChartHistoryGroupHeader);
      return n;
    }
    at += kChartHistoryGroupHeader + n * int32(sizeof(ChartHistoryItem));
  }
  return -1;
}

MgErr ChartHistoryAppend(UPtr ds, const void *points, int32 count, int32 recordOffset) {
  if (count == 0) return kErrNone;
  ChartHistoryRecord *record = AppendRecordAt(ds, recordOffset);
  if (!record) return kErrArg;
  // Compiled code appends a point at a time: the record's lock is taken
  // inline, and a single point is written inline too.
  QueuePathLock lock(record->lock);
  return history_ring::Append(record->elementSize, record->firstElement, points, count, &record->pending);
}

MgErr ChartHistoryAppendData(UPtr ds, const TypeDesc *element, const void *points, int32 count, int32 recordOffset,
                             Bool32 *restarted) {
  if (restarted) *restarted = 0;
  if (count == 0) return kErrNone;
  ChartHistoryRecord *record = AppendRecordAt(ds, recordOffset);
  if (!record) return kErrArg;
  ThMutexLock lock(record->lock);
  return HistoryRingAppendData(record->elementSize, record->firstElement, points, count, &record->pending, element,
                               restarted);
}

MgErr IntensityHistoryAppend(UPtr ds, const TypeDesc *type, UHandle columns, int32 recordOffset) {
  ChartHistoryRecord *record = AppendRecordAt(ds, recordOffset);
  if (!record || !type) return kErrArg;
  if (!columns || !*columns) return kErrNone;
  type = TDPSkipNames(type);
  if (TDIsDynamicData(type)) type = TDPSkipNames(TDPSkipDynamicData(type));
  if (TDCode(type) != TypeCode::Array || TDCount(type) != 2) return kErrArg;
  const TypeDesc *element = TDPArrayElement(type);
  const int32 elementSize = DataSize(element);
  if (elementSize != record->elementSize) return kErrArg;
  const int32 first = AlignDatum(element, 8);
  const int32 size = DSGetHandleSize(columns);
  if (size < 8) return kErrArg;
  int32 dims[2];
  std::memcpy(dims, *columns, sizeof dims);
  if (dims[0] < 0 || dims[1] < 0 || first + int64(dims[0]) * dims[1] * elementSize > size) return kErrArg;
  if (dims[0] == 0 || dims[1] == 0) return kErrNone;
  ThMutexLock lock(record->lock);
  return SpectroAccum(elementSize, record->firstElement, *columns + first, dims[0], dims[1], &record->pending,
                      TDHasHandles(element, 1) ? element : nullptr);
}

MgErr ChartHistoryLock(UPtr ds, int32 recordOffset, int32 create) {
  ChartHistoryRecord *record = AppendRecordAt(ds, recordOffset);
  if (!record) return kErrArg;
  if (create) {
    if (!record->lock)
      if (const MgErr err = ThMutexCreate(&record->lock, nullptr)) return err;
  } else {
    (void)ThMutexDestroy(record->lock);
    record->lock = nullptr;
  }
  // The record is known to whoever else draws the chart: an embedded
  // target's host and the remote panels' viewers.
  const int32 registering = create ? 1 : 0;
  const MgErr host = RTIsEmbeddedTarget() ? RTRegisterChartHistory(ds, recordOffset, registering) : kErrNone;
  const MgErr viewers = FPRegisterChartHistory(ds, recordOffset, registering);
  return host != kErrNone ? host : viewers;
}

int32 DCOContainsChart(UPtr ds, int32 index) {
  if (!ds || !DSField<FPDCO *>(ds, ZR_DS_CONTROLLERS)) return 0;
  if (index < 0 || index >= DSControllerCount(ds) || DSController(ds, index)->index != index) {
    DWarn("dcoIndex out of range in DCOContainsChart");
    return 0;
  }
  return (DSController(ds, index)->flagsByte & kFPDCOHasChartHistory) ? 1 : 0;
}
