// The least form of clearing a chart, which the charts' own history
// handling replaces: the points appended since the chart was last drawn
// are brought in first, so that none comes back after the clear, and the
// history record's main ring in the data space is emptied.
#include <cstddef>
#include <cstring>

#include "data/arrays/chart_history.h"
#include "data/arrays/panel_data_pointers.h"
#include "panel/methods/transfer/chart_history_record.h"
#include "panel/objects/panel_heap_checks.h"
#include "zr/graph_chart.h"
#include "zr/panel_object.h"

int32 ClearChart(ObjHeap heap, int32 graph) {
  if (!panelobj::HoldsRecord(heap, graph, sizeof(PanelGraph)) || !ObjIsKindOf(heap, graph, kClassGraphChart)) return 1;
  const PanelGraph *g = PanelRecord<PanelGraph>(heap, graph);
  if (g->kind < kFirstChartKind || g->kind > kLastChartKind) return 1;
  UPtr history = FPHeapDataPtr(heap, g->history.dsOffset, sizeof(HistoryRing));
  if (!history) return 1;
  SyncChartHistory(heap, graph);
  // total, held and next: the buffer stays for the values to come.
  std::memset(history, 0, offsetof(HistoryRing, buffer));
  return 0;
}
