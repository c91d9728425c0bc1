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

// Scale range events (type 0x40000025, level 4) of a graph control: one
// for the scale with its current range and the caller's word, and one for
// each scale from firstScale up to endScale (exclusive) whose minimum or
// maximum differs from its entry in oldRanges (indexed from firstScale).
void GenerateScaleEvent(ObjHeap heap, int32 graph, int32 scale, int32 word);
void GenerateScaleEvents(ObjHeap heap, int32 graph, const ScaleRangeValues *oldRanges, int32 firstScale,
                         int32 endScale);
