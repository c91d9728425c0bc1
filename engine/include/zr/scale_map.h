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

// Byte offsets of the scale's private data.
enum : int32 {
  kScaleMapMin = 0,           // double
  kScaleMapMax = 8,           // double
  kScaleMapStartAngle = 16,   // double, radians: the angle of the minimum
  kScaleMapSweep = 24,        // double, radians: the minimum lies at start, the maximum at start - sweep
  kScaleMapCentre = 32,       // packed point (vertical low, horizontal high)
  kScaleMapPixelStart = 36,   // i16: the pixel of the minimum
  kScaleMapPixelEnd = 38,     // i16: the pixel of the maximum
  kScaleMapKind = 40,         // i16: 1 logarithmic
  kScaleMapFlags = 42,        // u32: see below
  kScaleMapBelowColour = 46,  // DColor
  kScaleMapAboveColour = 50,  // DColor
  kScaleMapStops = 54,        // handle {i32 count, count x {double value, DColor colour}}
  kScaleMapTrack = 58,        // Rect: a slide housing's track in panel coordinates
  kScaleMapSize = 66,
};
// Flags of the scale's private data.
enum : uInt32 {
  kScaleMapCircular = 0x10000,
};
constexpr int32 kScaleMapLogarithmic = 1;
// A colour stop: {double value, DColor colour}, 12 bytes, behind the count.
constexpr int32 kScaleStopSize = 12;

// The scale's private data read into one record.
struct ScaleMap {
  double min, max, startAngle, sweep;
  Point centre;
  int16 pixelStart, pixelEnd, kind;
  uInt32 flags;
  DColor below, above;
  UHandle stops;
  Rect track;
};

// The scale's private data: false (and nothing read) for an object that is
// no scale, or a data space that does not hold the record.
bool ReadScaleMap(ObjHeap heap, int32 scale, ScaleMap *map);
// The number of colour stops that fit the stop handle (0 for none, a
// negative count or one past the handle) and stop i.
int32 ScaleStopCount(const ScaleMap &map);
void ScaleStop(const ScaleMap &map, int32 i, double *value, DColor *colour);
// The value at a pixel of the scale's axis, and the pixel of a value
// (linear, or logarithmic for kind 1 with both ends above 0).
double ScalePixelToValue(const ScaleMap &map, double pixel);
int32 ScaleValueToPixel(const ScaleMap &map, double value);
// The value at an angle of a circular scale (radians).
double ScaleAngleToValue(const ScaleMap &map, double angle);

// A slide's scale (part 17): its range and its pixel ends; true when they
// run in opposite directions (the minimum's pixel above the maximum's).
// False with zeros when the slide has no scale with private data.
Bool32 GetSlideScaleRange(ObjHeap heap, int32 control, double *min, double *max, int16 *pixelMin, int16 *pixelMax);
// The track of a slide's housing: its scale's track rectangle; empty when
// there is none.
Rect SlideHousingTrack(ObjHeap heap, int32 control);
