// Charts: what the panel asks of a chart control's data.
#pragma once

#include "zr/objheap.h"
#include "zr/types.h"

// Kinds of Graph/Chart controls that are charts (they keep a history).
constexpr int16 kFirstChartKind = 101;
constexpr int16 kLastChartKind = 199;

// Empties the history of a chart control (a graph of a chart kind) in its
// panel's data space: 0; 1 for an object that is no chart or whose history
// record does not lie in the data space. Least form: the history's counts
// are reset, so the chart shows no values and writing starts again at its
// first slot; its scales and drawing are the graph's own work.
int32 ClearChart(ObjHeap heap, int32 graph);
