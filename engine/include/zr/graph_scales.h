// The current range of a graph's scales. Graphs are not drawn by this
// engine yet: a scale's range is kept per graph control, set by whoever
// changes it and read by the producers of scale-range events.
#pragma once

#include "zr/objheap.h"
#include "zr/types.h"

// A scale's range: the saved block of one scale.
struct ScaleRangeValues {
  double min, max, increment, minorIncrement, start;
};

// Stores the scale's range (scale numbers from 0).
void SetGraphScaleRange(ObjHeap heap, int32 graph, int32 scale, const ScaleRangeValues &range);
// The scale's range: false (and zeros) for a scale never given one.
bool GraphScaleRange(ObjHeap heap, int32 graph, int32 scale, ScaleRangeValues *range);
// The ranges of scales first to last (inclusive) into out, before a
// change that may move them.
void SnapshotScaleRanges(ObjHeap heap, int32 graph, int32 first, int32 last, ScaleRangeValues *out);
// Forgets the scales of a heap (its disposal).
void DropGraphScales(ObjHeap heap);
