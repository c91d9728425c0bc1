// The least form of a scale's private data and of its value-pixel mapping,
// as colour ramps and slides read them. A scale keeps this record in the
// VI's data space at its private-data offset; the graph code that owns
// scales extends it. Offsets are explicit: the record crosses the data
// space as bytes.
#pragma once

#include "zr/colors.h"
#include "zr/geometry.h"
#include "zr/objheap.h"
#include "zr/types.h"

// Byte offsets of the scale's private data (`ScaleMapData`), packed as the
// data space holds it.
enum : int32 {
  kScaleMapMin = 0,              // double: the value at the pixel start
  kScaleMapMax = 8,              // double: the value at the pixel end
  kScaleMapStart = 16,           // double: the first major tick inside the range
  kScaleMapIncrement = 24,       // double: the major tick increment
  kScaleMapMinorIncrement = 32,  // double
  kScaleMapMultiplier = 40,      // double: display multiplier
  kScaleMapOffset = 48,          // double: display offset
  kScaleMapStartAngle = 56,      // double, radians: the angle of the minimum
  kScaleMapSweep = 64,           // double, radians: the minimum lies at start, the maximum at start - sweep
  kScaleMapCentre = 72,          // i16 v, i16 h: a rotary scale's centre (a Point)
  kScaleMapRadius = 76,          // i16: where a rotary scale's tick marks start
  kScaleMapPixelStart = 78,      // i16: the pixel of the minimum
  kScaleMapPixelEnd = 80,        // i16: the pixel of the maximum
  kScaleMapKind = 82,            // i16: 0 linear, 1 logarithmic
  kScaleMapBelowColour = 84,     // DColor
  kScaleMapAboveColour = 88,     // DColor
  kScaleMapStops = 92,           // handle {i32 count, count x {double value, DColor colour}}
  kScaleMapSize = 96,
};
// Flags of the scale object (its Part flags word).
enum : uInt32 {
  kScaleRotary = 0x10000,
  kScaleHorizontal = 0x200000,
};
constexpr int32 kScaleMapLogarithmic = 1;
// A colour stop: {double value, DColor colour}, 12 bytes, behind the count.
constexpr int32 kScaleStopSize = 12;

// The scale's private data read into one record.
struct ScaleMap {
  double min, max, startAngle, sweep;
  Point centre;
  int16 radius, pixelStart, pixelEnd, kind;
  DColor below, above;
  UHandle stops;
};

// The scale's private data: false (and nothing read) for an object that is
// no scale, or a data space that does not hold the record.
bool ReadScaleMap(ObjHeap heap, int32 scale, ScaleMap *map);
// The number of colour stops that fit the stop handle (0 for none, a
// negative count or one past the handle) and stop i.
int32 ScaleStopCount(const ScaleMap &map);
void ScaleStop(const ScaleMap &map, int32 i, double *value, DColor *colour);
// The value at a pixel of the scale's axis, and the pixel of a value
// (linear, or logarithmic for kind 1 with both ends above 0, where a value
// not above 0 lies infinitely far beyond the minimum; a scale of one value
// puts every value at its start): rounded half away from zero, kept within
// +-15000, 15005 for NaN.
double ScalePixelToValue(const ScaleMap &map, double pixel);
int32 ScaleValueToPixel(const ScaleMap &map, double value);
// The pixel of a value kept within the scale's pixel span (NaN at its
// larger end).
int32 ScaleValueToPixelInSpan(const ScaleMap &map, double value);
// The value at an angle of a circular scale (radians).
double ScaleAngleToValue(const ScaleMap &map, double angle);
// The point of a value on a circular scale at the radius from its centre:
// the value kept within the range (NaN counts as the minimum) turns its
// fraction of the range into the angle start - fraction x sweep; a sweep
// that gives no angle puts it at the start angle. Radius 0, or a start
// angle that is no number, gives the centre.
Point ScaleValueToPoint(const ScaleMap &map, int32 radius, double value);

// A slide's scale (part 17): its range and its pixel ends (each pointer
// may be null); true when its values grow leftward or downward on screen.
// False with zeros when the slide has no scale with private data.
Bool32 GetSlideScaleRange(ObjHeap heap, int32 control, double *min, double *max, int16 *pixelMin, int16 *pixelMax);
// The track of a slide's housing: its scale's bounds narrowed along the
// scale's axis to the pixels between its two ends; empty when the slide
// has no scale with private data.
Rect SlideHousingTrack(ObjHeap heap, int32 control);
