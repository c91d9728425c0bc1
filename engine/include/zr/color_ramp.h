// Colour ramps: the colour a scale's colour stops give a value, and the
// strip (part 69 of the scale) drawn from them, straight, from an intensity
// graph's colour table, or as a ring around a circular scale. Drawing goes
// to the current port; main thread only.
#pragma once

#include "zr/colors.h"
#include "zr/objheap.h"
#include "zr/types.h"

// Scale flags (object flags) read by the ramps.
enum : uInt32 {
  kScaleRampHardEdges = 0x80000,     // each stop's colour holds up to the next stop
  kScaleRampColourTable = 0x100000,  // drawn from the owning graph's colour table
};

// The colour of the value: below the first stop the below-range colour,
// past the last the above-range colour, between two stops their blend
// (or, with hard edges, the lower stop's colour). Scales without private
// data are warned of and answer black; without stops, the below-range
// colour.
DColor RampColorAt(ObjHeap heap, int32 scale, double value);
// The blend of a and b at x between their values sa and sb (t = 0 when
// they are equal), each channel truncated toward zero.
DColor InterpColor(DColor a, DColor b, double sa, double sb, double x);
// The straight strip: 0 for a hidden part, else 1.
int32 DrawColorRamp(ObjHeap heap, int32 scale, int32 part);
// The strip from the owning graph's 256-colour table (the table's handle
// is read only below its count; colours past it are white): 1.
int32 DrawColorTableRamp(ObjHeap heap, int32 scale, int32 part);
// The ring around a circular scale: 0 for a hidden part, else 1. Without
// colour stops nothing is drawn (warned).
int32 DrawRotColorRamp(ObjHeap heap, int32 scale, int32 part);
