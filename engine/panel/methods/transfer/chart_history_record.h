// Chart histories in the data space: the record the compiler lays out for
// each chart, the table that finds a data controller's records, the
// appends compiled code makes on its execution thread and the flushes that
// move the appended points into the history the chart draws from.
//
// Execution threads append only to the pending ring, under the record's
// lock; only the main thread touches the main ring, so drawing never waits
// for running code.
#pragma once

#include <cstddef>

#include "data/arrays/chart_history.h"
#include "zr/exec_abi.h"
#include "zr/objheap.h"
#include "zr/type_desc.h"
#include "zr/types.h"

struct ThMutex;

struct ChartHistoryRecord {
  HistoryRing main;     // the history the chart draws from (main thread only)
  int32 elementSize;    // bytes a point (a column's point for intensity histories)
  int16 kind;           // kChartHistoryPoints, or any other value: intensity columns
  int16 firstElement;   // offset of the first element in a buffer handle
  ThMutex *lock;        // guards the pending ring
  HistoryRing pending;  // points appended since the last flush
};
static_assert(offsetof(ChartHistoryRecord, elementSize) == 16 && offsetof(ChartHistoryRecord, kind) == 20);
static_assert(offsetof(ChartHistoryRecord, firstElement) == 22 && offsetof(ChartHistoryRecord, lock) == 24);
static_assert(offsetof(ChartHistoryRecord, pending) == 28 && sizeof(ChartHistoryRecord) == 44);
constexpr int16 kChartHistoryPoints = 1;

// The chart-history table: groups of {i16 data-controller index, i16 item
// count, items}, packed one after the other; an item names a chart
// display object, its history type and its record.
struct ChartHistoryItem {
  int32 chart;         // the display object's offset in the panel heap
  int32 typeOffset;    // byte offset of the history's type in the type map
  int32 recordOffset;  // data-space offset of the ChartHistoryRecord
};
static_assert(sizeof(ChartHistoryItem) == 12);
constexpr int32 kChartHistoryGroupHeader = 4;
// The history buffer's array type lies this many bytes into the history's type.
constexpr int32 kChartHistoryBufferType = 24;
// Entry byte 47: the data controller has chart-history records.
constexpr uInt8 kFPDCOHasChartHistory = 0x04;

// The group of the data controller, its items in *items; 0 when the table
// has none.
int32 ChartHistoryGroup(UPtr ds, int32 index, const ChartHistoryItem **items);

// Appends count flat points to the pending ring of the record at
// recordOffset, under its lock. 0 for count 0; the ring's error.
extern "C" MgErr ChartHistoryAppend(UPtr ds, const void *points, int32 count, int32 recordOffset);
// The same for points that hold handles or carry time stamps, of the
// element type given; *restarted as for HistoryRingAppendData.
extern "C" MgErr ChartHistoryAppendData(UPtr ds, const TypeDesc *element, const void *points, int32 count,
                                        int32 recordOffset, Bool32 *restarted);
// Appends the columns of a two-dimensional array {i32 columns, i32 points
// per column, elements} (or the columns held by dynamic data of that
// shape) of the type given to the pending ring.
extern "C" MgErr IntensityHistoryAppend(UPtr ds, const TypeDesc *type, UHandle columns, int32 recordOffset);
// Creates (create 1) or destroys and clears (0) the record's lock, then
// registers the record with the remote panels' chart tables (and, on an
// embedded target, with its host), or takes it out. The lock's error, or
// the registration's.
extern "C" MgErr ChartHistoryLock(UPtr ds, int32 recordOffset, int32 create);

// 1 when the data controller's entry has chart-history records.
int32 DCOContainsChart(UPtr ds, int32 index);
// After a control update: flushes every history record of the controller.
void UpdateChartHistoryRecord(UPtr ds, int32 index);
// Before a chart is drawn or cleared: flushes its history record.
void SyncChartHistory(ObjHeap heap, int32 chart);

// The flushes: move the pending points into the main ring, oldest first,
// and empty the pending ring; 1 when points were moved, else 0. The
// element type is the history's point type (intensity histories take it
// only when it holds handles, null otherwise).
int32 FlushChartHistory(ChartHistoryRecord *record);
int32 FlushWaveformHistory(ObjHeap heap, int32 chart, ChartHistoryRecord *record, const TypeDesc *element);
int32 FlushIntensityHistory(ObjHeap heap, int32 chart, ChartHistoryRecord *record, const TypeDesc *element);
