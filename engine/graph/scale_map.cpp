// The least form of scales for colour ramps and slides: the scale's
// private data read from the data space (checked: the record comes from a
// stored VI) and the mapping between values, pixels, angles and points.
// A value lies at a fraction of the way from the minimum to the maximum:
// linearly, or by its logarithm on a logarithmic scale whose two ends lie
// above 0 (any other is mapped linearly). A pixel number is rounded half
// away from zero and kept within +-15000; NaN has a number of its own.
#include "zr/scale_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/arrays/panel_data_pointers.h"
#include "panel/objects/panel_heap_checks.h"
#include "zr/memory.h"
#include "zr/panel_object.h"

namespace {

template <typename T>
T ScaleField(const uInt8 *record, int32 at) {
  T value;
  std::memcpy(&value, record + at, sizeof value);
  return value;
}

constexpr int32 kNaNPixel = 15005;
constexpr double kPixelLimit = 15000;

bool LogScale(const ScaleMap &map) { return map.kind == kScaleMapLogarithmic && map.min > 0 && map.max > 0; }

// A coordinate within +-15000, NaN 15005; the caller rounded it.
int32 Limited(double p) {
  if (std::isnan(p)) return kNaNPixel;
  if (p > kPixelLimit) return int32(kPixelLimit);
  if (p < -kPixelLimit) return -int32(kPixelLimit);
  return int32(p);
}

// The fraction of the way from the minimum to the maximum at which the
// value lies: minus infinity for a value not above 0 on a logarithmic
// scale, 0 for every value of a scale of one value.
double ScaleFraction(const ScaleMap &map, double value) {
  if (LogScale(map)) return value > 0 ? std::log(value / map.min) / std::log(map.max / map.min) : -INFINITY;
  if (map.max == map.min) return 0;
  return (value - map.min) / (map.max - map.min);
}

// The value at the fraction t of the way from the minimum to the maximum.
double ScaleValueAt(const ScaleMap &map, double t) {
  if (LogScale(map)) return map.min * std::pow(map.max / map.min, t);
  return map.min + (map.max - map.min) * t;
}

}  // namespace

bool ReadScaleMap(ObjHeap heap, int32 scale, ScaleMap *map) {
  if (!panelobj::HoldsRecord(heap, scale, sizeof(PanelScale)) || !ObjIsKindOf(heap, scale, kClassScale)) return false;
  const UPtr record = FPHeapDataPtr(heap, PanelRecord<PanelScale>(heap, scale)->priv.dsOffset, kScaleMapSize);
  if (!record) return false;
  map->min = ScaleField<double>(record, kScaleMapMin);
  map->max = ScaleField<double>(record, kScaleMapMax);
  map->startAngle = ScaleField<double>(record, kScaleMapStartAngle);
  map->sweep = ScaleField<double>(record, kScaleMapSweep);
  map->centre = ScaleField<Point>(record, kScaleMapCentre);
  map->radius = ScaleField<int16>(record, kScaleMapRadius);
  map->pixelStart = ScaleField<int16>(record, kScaleMapPixelStart);
  map->pixelEnd = ScaleField<int16>(record, kScaleMapPixelEnd);
  map->kind = ScaleField<int16>(record, kScaleMapKind);
  map->below = ScaleField<DColor>(record, kScaleMapBelowColour);
  map->above = ScaleField<DColor>(record, kScaleMapAboveColour);
  map->stops = ScaleField<UHandle>(record, kScaleMapStops);
  return true;
}

int32 ScaleStopCount(const ScaleMap &map) {
  if (!map.stops || !DSIsHandle(map.stops) || !*map.stops) return 0;
  const int32 bytes = DSGetHandleSize(map.stops);
  if (bytes < 4) return 0;
  const int32 count = ScaleField<int32>(*map.stops, 0);
  if (count <= 0 || count > (bytes - 4) / kScaleStopSize) return 0;
  return count;
}

void ScaleStop(const ScaleMap &map, int32 i, double *value, DColor *colour) {
  const uInt8 *entry = *map.stops + 4 + i * kScaleStopSize;
  *value = ScaleField<double>(entry, 0);
  *colour = ScaleField<DColor>(entry, 8);
}

double ScalePixelToValue(const ScaleMap &map, double pixel) {
  const int32 span = map.pixelEnd - map.pixelStart;
  if (span == 0) return map.min;
  return ScaleValueAt(map, (pixel - map.pixelStart) / span);
}

int32 ScaleValueToPixel(const ScaleMap &map, double value) {
  const double pixel = map.pixelStart + ScaleFraction(map, value) * (map.pixelEnd - map.pixelStart);
  // Half away from zero: toward zero after adding or taking a half.
  return Limited(std::trunc(pixel > 0 ? pixel + 0.5 : pixel - 0.5));
}

int32 ScaleValueToPixelInSpan(const ScaleMap &map, double value) {
  const int32 pixel = ScaleValueToPixel(map, value);
  const int32 low = std::min(map.pixelStart, map.pixelEnd), high = std::max(map.pixelStart, map.pixelEnd);
  return std::clamp(pixel, low, high);
}

double ScaleAngleToValue(const ScaleMap &map, double angle) {
  if (map.sweep == 0) return map.min;
  return ScaleValueAt(map, (map.startAngle - angle) / map.sweep);
}

Point ScaleValueToPoint(const ScaleMap &map, int32 radius, double value) {
  if (radius == 0) return map.centre;
  if (std::isnan(value)) value = map.min;
  value = std::clamp(value, std::min(map.min, map.max), std::max(map.min, map.max));
  double angle = map.startAngle - ScaleFraction(map, value) * map.sweep;
  if (!std::isfinite(angle)) angle = map.startAngle;
  if (!std::isfinite(angle)) return map.centre;
  const double h = map.centre.h + radius * std::cos(angle) + 0.5;
  const double v = map.centre.v - radius * std::sin(angle) + 0.5;
  return Point{int16(Limited(std::trunc(v))), int16(Limited(std::trunc(h)))};
}

Bool32 GetSlideScaleRange(ObjHeap heap, int32 control, double *min, double *max, int16 *pixelMin, int16 *pixelMax) {
  const int32 scale = FindPart(heap, control, kPartSlideScale, 0);
  ScaleMap map{};
  const bool found = scale && ReadScaleMap(heap, scale, &map);
  if (min) *min = map.min;
  if (max) *max = map.max;
  if (pixelMin) *pixelMin = map.pixelStart;
  if (pixelMax) *pixelMax = map.pixelEnd;
  if (!found) return false;
  // True when the values grow leftward or downward on screen.
  const bool pixelsGrow = map.pixelStart < map.pixelEnd, valuesGrow = map.min < map.max;
  if (PanelPartOf(heap, scale)->flags & kScaleHorizontal) return pixelsGrow != valuesGrow;
  return pixelsGrow == valuesGrow;
}

Rect SlideHousingTrack(ObjHeap heap, int32 control) {
  const int32 scale = FindPart(heap, control, kPartSlideScale, 0);
  ScaleMap map{};
  if (!scale || !ReadScaleMap(heap, scale, &map)) return Rect{0, 0, 0, 0};
  Rect track = PanelPartOf(heap, scale)->bounds;
  const int16 lo = map.pixelStart < map.pixelEnd ? map.pixelStart : map.pixelEnd;
  const int16 hi = int16((map.pixelStart < map.pixelEnd ? map.pixelEnd : map.pixelStart) + 1);
  if (PanelPartOf(heap, scale)->flags & kScaleHorizontal) {
    track.left = lo;
    track.right = hi;
  } else {
    track.top = lo;
    track.bottom = hi;
  }
  return track;
}
