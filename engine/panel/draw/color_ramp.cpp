// Colour ramps. A scale's colour stops {value, colour} ascend; a value's
// colour is the blend of the two stops around it (or the lower stop's
// colour with hard edges), the below-range colour under the first stop and
// the above-range colour past the last. The straight strip is painted in
// runs of rows of one colour; the ring around a circular scale is scanned
// one octant at a time: each point inside the ring gives eight symmetric
// pixels, whose angles come from one arctangent table look-up, and each
// pixel takes the colour of the nearest of N angle divisions along the
// sweep. The scanned pixels are kept in a colour buffer and a mask and then
// painted in runs; when a buffer cannot be had the ring is drawn coarser,
// one arc per stop interval.
#include "zr/color_ramp.h"

#include <cmath>
#include <cstring>

#include "data/arrays/panel_data_pointers.h"
#include "panel/draw/panel_draw_internal.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/images.h"
#include "zr/memory.h"
#include "zr/pens.h"
#include "zr/scale_map.h"

using namespace panelobj;
using namespace paneldraw;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreesPerRadian = 57.2957795;
constexpr int32 kArcTableSize = 1025;
constexpr DColor kWhiteColour = 0xFFFFFF;
constexpr int32 kRampTableColours = 254;

DColor CheckedRampColour(DColor colour) { return DValidColor(colour, nullptr, kDNoColor); }

// arctan(i / 1024), filled on first use.
const double *ArcTangents() {
  static double table[kArcTableSize];
  static bool filled = false;
  if (!filled) {
    for (int32 i = 0; i < kArcTableSize; ++i) table[i] = std::atan(double(i) / 1024.0);
    filled = true;
  }
  return table;
}

DColor ResolvedRampColour(DColor colour) {
  (void)DResolveColor(&colour);
  return colour;
}

void PaintRows(const Rect &inner, int32 top, int32 bottom, DColor colour) {
  const Rect run{int16(top), inner.left, int16(bottom), inner.right};
  DSelectNormPen(colour, colour);
  DPaintRect(&run);
}

// Frames the part in its foreground colour: the rect inside the frame.
Rect FrameRampPart(ObjHeap heap, int32 part) {
  const Rect bounds = Rec(heap, part)->bounds;
  const DColor fore =
      HoldsRecord(heap, part, sizeof(PanelCosmetic)) ? PanelRecord<PanelCosmetic>(heap, part)->colors[0] : 0;
  DSelectNormPen(fore, fore);
  DFrameRect(&bounds);
  return Rect{int16(bounds.top + 1), int16(bounds.left + 1), int16(bounds.bottom - 1), int16(bounds.right - 1)};
}

// Scans the inner rows from the lowest upward, painting runs of one colour:
// a run is painted when the colour changes and when the top row is
// reached, so each row ends in its own colour.
template <typename ColourOfValue>
void PaintRampRuns(const ScaleMap &map, const Rect &inner, ColourOfValue colourOf) {
  if (inner.bottom <= inner.top || inner.right <= inner.left) return;
  int32 runBottom = inner.bottom;  // exclusive
  DColor runColour = 0;
  bool inRun = false;
  for (int32 row = inner.bottom - 1; row >= inner.top; --row) {
    const DColor colour = ResolvedRampColour(colourOf(ScalePixelToValue(map, row)));
    if (!inRun) {
      runColour = colour;
      inRun = true;
    } else if (colour != runColour) {
      // The run is painted up to and with the row where the colour
      // changes; the new run starts at that row and paints it over.
      PaintRows(inner, row, runBottom, runColour);
      runBottom = row + 1;
      runColour = colour;
    }
    if (row == inner.top) PaintRows(inner, row, runBottom, runColour);
  }
}

// The colour table of the graph owning the scale: {i32 count, colours}.
UHandle ScaleGraphColourTable(ObjHeap heap, int32 scale) {
  const int32 graph = OwnerHolding(heap, scale, sizeof(PanelGraph));
  if (!graph || !ObjIsKindOf(heap, graph, kClassGraphChart)) return nullptr;
  const UPtr record = FPHeapDataPtr(heap, PanelRecord<PanelGraph>(heap, graph)->colourPriv, 4);
  if (!record) return nullptr;
  UHandle table;
  std::memcpy(&table, record, sizeof table);
  return table && DSIsHandle(table) && DSGetHandleSize(table) >= 4 ? table : nullptr;
}

// The colours a table handle holds (its count, checked against its size).
int32 TableColourCount(UHandle table, int32 entrySize) {
  if (!table) return 0;
  int32 count;
  std::memcpy(&count, *table, 4);
  const int32 room = (DSGetHandleSize(table) - 4) / entrySize;
  return count < 0 ? 0 : count < room ? count : room;
}

// Table colour k; past the table, system colours and transparency: white.
DColor TableColour(UHandle table, int32 count, int32 k, int32 entrySize, int32 colourAt) {
  if (k < 0 || k >= count) return kWhiteColour;
  DColor colour;
  std::memcpy(&colour, *table + 4 + k * entrySize + colourAt, 4);
  return colour > 0xFFFFFF ? kWhiteColour : colour;
}

// --- The ring ---------------------------------------------------------

struct RingScan {
  int32 w, h;       // the ring's bounding rect
  int32 cx, cy;     // the centre's pixel inside it (column, row from the top)
  uInt32 *colours;  // w x h, bottom row first, bytes red, green, blue, 0
  uInt8 *mask;      // h rows of (w + 7) / 8 bytes, top row first
  const DColor *divisionColours;
  int32 divisions;
  double start, sweep, step;
};

uInt32 PackRGB0(DColor c) {
  const uInt8 bytes[4] = {uInt8(c >> 16), uInt8(c >> 8), uInt8(c), 0};
  uInt32 word;
  std::memcpy(&word, bytes, 4);
  return word;
}
DColor UnpackRGB0(uInt32 word) {
  uInt8 bytes[4];
  std::memcpy(bytes, &word, 4);
  return DColor(bytes[0]) << 16 | DColor(bytes[1]) << 8 | bytes[2];
}

// Colours the pixel at (right, up) from the centre when its angle lies in
// the ramp's range.
void RingPixel(RingScan &s, int32 right, int32 up, double angle) {
  const double lowest = s.start - s.sweep;
  if (lowest >= 0) {
    if (angle < lowest || angle > s.start) return;
  } else if (angle > s.start && angle < lowest + 2 * kPi) {
    return;
  }
  const double shifted = angle > s.start ? angle - 2 * kPi : angle;
  int32 index = int32((s.start - shifted) / s.step + 0.5);
  if (index > s.divisions) {
    DPrintf("DrawCircleOctant -- i falls outside the number of divisions this should never happen");
    index = s.divisions;
  }
  const int32 column = s.cx + right;
  const int32 rowFromTop = s.cy - up;
  const int32 bufferRow = s.h - 1 - rowFromTop;  // the colour buffer runs bottom row first
  const int32 bufPos = bufferRow * s.w + column;
  if (column < 0 || column >= s.w || rowFromTop < 0 || rowFromTop >= s.h) {
    DPrintf(
        "DrawCircleOctant -- outside bounds of mesa buffer returning: bufPos=%d, angle=%f, endAngle=%f, startAngle = "
        "%f, bufsize = %d",
        int(bufPos), angle, lowest, s.start, int(s.w * s.h));
    return;
  }
  s.colours[bufPos] = PackRGB0(s.divisionColours[index]);
  const int32 maskRow = s.h - 1 - bufferRow;
  s.mask[maskRow * ((s.w + 7) / 8) + column / 8] |= uInt8(0x80 >> (column % 8));
}

void ScanRingOctants(RingScan &s, int32 rIn, int32 rOut) {
  const double *table = ArcTangents();
  const int64_t inner4 = 4LL * rIn * rIn, outer4 = 4LL * rOut * rOut;
  const int32 lowestRow = int32(rIn * 0.7071065623731627);
  for (int32 y = rOut; y >= lowestRow && y > 0; --y) {
    const int64_t dy = 2LL * y - 1;
    int64_t d = dy * dy;  // (2y - 1)^2 + (2x)^2, grown as x steps
    for (int32 x = 0; x <= y; ++x) {
      if (x > 0) d += 8LL * x - 4;  // (2x)^2 - (2x - 2)^2
      if (d < inner4 || d > outer4) continue;
      const double base = table[x * 1024 / y];
      RingPixel(s, y, x, base);
      RingPixel(s, x, y, kPi / 2 - base);
      RingPixel(s, -y, x, kPi - base);
      RingPixel(s, -x, y, kPi / 2 + base);
      RingPixel(s, -y, -x, kPi + base);
      RingPixel(s, -x, -y, 3 * kPi / 2 - base);
      RingPixel(s, x, -y, 3 * kPi / 2 + base);
      RingPixel(s, y, -x, 2 * kPi - base);
    }
  }
}

// Paints the masked pixels of the buffers into the rect, in runs along
// each row.
void PaintRingBuffers(const RingScan &s, const Rect &rect) {
  const int32 maskRowBytes = (s.w + 7) / 8;
  for (int32 row = 0; row < s.h; ++row) {
    const uInt8 *maskRow = s.mask + row * maskRowBytes;
    const uInt32 *colourRow = s.colours + (s.h - 1 - row) * s.w;
    int32 x = 0;
    while (x < s.w) {
      if (!(maskRow[x / 8] & (0x80 >> (x % 8)))) {
        ++x;
        continue;
      }
      const uInt32 word = colourRow[x];
      int32 end = x + 1;
      while (end < s.w && (maskRow[end / 8] & (0x80 >> (end % 8))) && colourRow[end] == word) ++end;
      const DColor colour = UnpackRGB0(word);
      DSelectNormPen(colour, colour);
      const Rect run{int16(rect.top + row), int16(rect.left + x), int16(rect.top + row + 1), int16(rect.left + end)};
      DPaintRect(&run);
      x = end;
    }
  }
}

// The pen of the arcs, made for the one drawing (the pen table belongs to
// the drawing manager, which may be started again): 0 when none can be
// had.
int32 NewArcPen() {
  PenState state{};
  state.size = 1;
  state.geometric = 1;
  return DNewPen(-1, kPenSize | kPenGeometric, &state);
}

double PointDistance(Point a, Point b) { return std::hypot(double(a.h - b.h), double(a.v - b.v)); }

// The coarse ring: one arc per stop interval in that stop's colour.
void DrawRingArcs(const ScaleMap &map, int32 stops, Point first, Point second) {
  const int32 pen = NewArcPen();
  if (!pen) {
    DPrintf("DrawRotColRamp --- no pen for the arcs");
    return;
  }
  PenState width{};
  width.size = int16(PointDistance(first, second) + 0.5);
  (void)DSetPenState(pen, kPenSize, &width);
  const int32 radius = int32(PointDistance(map.centre, second) + 0.5);
  const Rect arcRect{int16(map.centre.v - radius), int16(map.centre.h - radius), int16(map.centre.v + radius),
                     int16(map.centre.h + radius)};
  const double degrees = map.startAngle * kDegreesPerRadian;
  int32 angle = int32(90 - (degrees + (map.startAngle < 0 ? -0.5 : 0.5)));
  double s0 = 0, sLast = 0;
  DColor unused;
  ScaleStop(map, 0, &s0, &unused);
  ScaleStop(map, stops - 1, &sLast, &unused);
  const bool logarithmic = map.kind == kScaleMapLogarithmic && s0 > 0 && sLast > 0;
  const double span = logarithmic ? std::log(sLast / s0) : sLast - s0;
  const double k = span != 0 ? map.sweep / span : 0;
  const bool reversed = map.min > map.max;
  for (int32 n = 0; n + 1 < stops; ++n) {
    const int32 i = reversed ? stops - 2 - n : n;
    double a = 0, b = 0;
    DColor colour = 0;
    ScaleStop(map, i, &a, &colour);
    ScaleStop(map, i + 1, &b, &unused);
    const double d = logarithmic ? (a > 0 && b > 0 ? std::log(b / a) : 0) : b - a;
    const int32 arc = int32(d * k * kDegreesPerRadian + 0.5);
    PenState fore{};
    fore.foreColor = ResolvedRampColour(CheckedRampColour(colour));
    (void)DSetPenState(pen, kPenFore, &fore);
    DSelectPen(pen, fore.foreColor, kWhiteColour);
    DFrameArc(&arcRect, angle, arc);
    angle += arc;
  }
  DSelectNormPen(0, 0);
  (void)DDestroyPen(pen);
}

}  // namespace

DColor InterpColor(DColor a, DColor b, double sa, double sb, double x) {
  (void)DResolveColor(&a);
  (void)DResolveColor(&b);
  const double t = sb == sa ? 0 : (x - sa) / (sb - sa);
  DColor out = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    const int32 ca = int32((a >> shift) & 0xFF), cb = int32((b >> shift) & 0xFF);
    const int32 channel = int32(ca + (cb - ca) * t);  // truncated toward zero
    out |= DColor(channel & 0xFF) << shift;
  }
  return out;
}

DColor RampColorAt(ObjHeap heap, int32 scale, double value) {
  ScaleMap map{};
  if (!ReadScaleMap(heap, scale, &map)) {
    DWarn("RampColorAt: scale 0x%lx has no private data", long(scale));
    return 0;
  }
  const int32 stops = ScaleStopCount(map);
  if (stops == 0) return CheckedRampColour(map.below);
  double s0 = 0;
  DColor c0 = 0;
  ScaleStop(map, 0, &s0, &c0);
  if (value < s0) return CheckedRampColour(map.below);
  for (int32 k = 1; k < stops; ++k) {
    double sk = 0, sPrev = 0;
    DColor ck = 0, cPrev = 0;
    ScaleStop(map, k, &sk, &ck);
    if (!(sk > value)) continue;
    ScaleStop(map, k - 1, &sPrev, &cPrev);
    if (Rec(heap, scale)->flags & kScaleRampHardEdges) return CheckedRampColour(cPrev);
    return CheckedRampColour(InterpColor(cPrev, ck, sPrev, sk, value));
  }
  double sLast = 0;
  DColor cLast = 0;
  ScaleStop(map, stops - 1, &sLast, &cLast);
  return CheckedRampColour(value == sLast ? cLast : map.above);
}

int32 DrawColorRamp(ObjHeap heap, int32 scale, int32 part) {
  if (!HoldsRecord(heap, part, sizeof(PanelPart)) || Hidden(heap, part)) return 0;
  if (HoldsRecord(heap, scale, sizeof(PanelPart)) && (Rec(heap, scale)->flags & kScaleRampColourTable)) {
    (void)DrawColorTableRamp(heap, scale, part);
    return 1;
  }
  const Rect inner = FrameRampPart(heap, part);
  ScaleMap map{};
  if (!ReadScaleMap(heap, scale, &map)) {
    DWarn("DrawColorRamp: scale 0x%lx has no private data", long(scale));
    return 1;
  }
  PaintRampRuns(map, inner, [&](double value) { return RampColorAt(heap, scale, value); });
  return 1;
}

int32 DrawColorTableRamp(ObjHeap heap, int32 scale, int32 part) {
  if (!HoldsRecord(heap, part, sizeof(PanelPart))) return 1;
  const Rect inner = FrameRampPart(heap, part);
  ScaleMap map{};
  if (!ReadScaleMap(heap, scale, &map)) {
    DWarn("DrawColorTableRamp: scale 0x%lx has no private data", long(scale));
    return 1;
  }
  const UHandle table = ScaleGraphColourTable(heap, scale);
  if (Rec(heap, scale)->flags & kScaleRampHardEdges) {
    // Entries {double value, colour} ascending: a row's value takes the
    // first entry whose value is not below it.
    const int32 count = TableColourCount(table, kScaleStopSize);
    PaintRampRuns(map, inner, [&](double value) -> DColor {
      for (int32 k = 0; k < count; ++k) {
        double at;
        std::memcpy(&at, *table + 4 + k * kScaleStopSize, 8);
        if (!(at < value))
          return k == 0 && value < at ? CheckedRampColour(map.below) : TableColour(table, count, k, kScaleStopSize, 8);
      }
      return CheckedRampColour(map.above);
    });
    return 1;
  }
  if (inner.bottom <= inner.top || inner.right <= inner.left) return 1;
  const int32 count = TableColourCount(table, 4);
  const double lo = map.min < map.max ? map.min : map.max;
  const double hi = map.min < map.max ? map.max : map.min;
  const double step = (hi - lo) * 0.003937007874015748;
  int32 from = ScaleValueToPixel(map, lo);
  for (int32 k = 1; k <= kRampTableColours; ++k) {
    const int32 to = ScaleValueToPixel(map, lo + k * step);
    int32 top = from < to ? from : to, bottom = from < to ? to : from;
    if (top < inner.top) top = inner.top;  // never above the strip's top
    if (bottom > inner.bottom) bottom = inner.bottom;
    if (bottom > top) PaintRows(inner, top, bottom, TableColour(table, count, k, 4, 0));
    from = to;
  }
  return 1;
}

int32 DrawRotColorRamp(ObjHeap heap, int32 scale, int32 part) {
  if (!HoldsRecord(heap, part, sizeof(PanelCosmetic)) || Hidden(heap, part)) return 0;
  ScaleMap map{};
  const int32 stops = ReadScaleMap(heap, scale, &map) ? ScaleStopCount(map) : 0;
  if (stops == 0) {
    // The stops come from a stored VI: a ring without them is not drawn.
    DWarn("DrawRotColorRamp: Why are there no values in the color array?");
    return 1;
  }
  int32 pair[2] = {0, 0};
  (void)IProcImageGetSize(ImageID(PanelRecord<PanelCosmetic>(heap, part)->imageTag), pair, nullptr);
  Point first, second;
  std::memcpy(&first, &pair[0], 4);
  std::memcpy(&second, &pair[1], 4);
  const int32 rIn = int32(PointDistance(map.centre, first) + 0.5);
  const int32 rOut = int32(PointDistance(map.centre, second) + 0.5);
  // The ring's pixels reach R_out from the centre on every side.
  const Rect rect{int16(map.centre.v - rOut), int16(map.centre.h - rOut), int16(map.centre.v + rOut + 1),
                  int16(map.centre.h + rOut + 1)};
  RingScan s{};
  s.w = rect.right - rect.left;
  s.h = rect.bottom - rect.top;
  s.cx = map.centre.h - rect.left;
  s.cy = map.centre.v - rect.top;
  s.start = map.startAngle;
  s.sweep = map.sweep;
  s.divisions = int32(4 * rOut * map.sweep / kPi + 0.5);
  if (s.w <= 0 || s.h <= 0 || s.divisions <= 0) return 1;
  s.step = map.sweep / s.divisions;
  const size_t colourBytes = size_t(s.w) * size_t(s.h) * 4;
  s.colours = reinterpret_cast<uInt32 *>(DSNewPClr(colourBytes));
  UPtr mask = nullptr, divisionColours = nullptr;
  if (!s.colours) {
    DPrintf("DrawRotColRamp --- Failed to allocate mesa buffer of size 0x%x", unsigned(colourBytes));
  } else if (!(mask = DSNewPClr(size_t(s.h) * size_t((s.w + 7) / 8)))) {
    DPrintf("DrawRotColRamp --- Failed to allocate mesa buffer of size 0x%x", unsigned(s.h * ((s.w + 7) / 8)));
  } else if (!(divisionColours = DSNewPtr(size_t(s.divisions + 1) * sizeof(DColor)))) {
    DPrintf("DrawRotColRamp --- Failed to allocate angleColors buffer of size 0x%x",
            unsigned((s.divisions + 1) * sizeof(DColor)));
  }
  if (s.colours && mask && divisionColours) {
    DColor *colours = reinterpret_cast<DColor *>(divisionColours);
    for (int32 i = 0; i <= s.divisions; ++i)
      colours[i] = ResolvedRampColour(RampColorAt(heap, scale, ScaleAngleToValue(map, s.start - i * s.step)));
    s.mask = mask;
    s.divisionColours = colours;
    ScanRingOctants(s, rIn, rOut);
    PaintRingBuffers(s, rect);
  } else {
    DrawRingArcs(map, stops, first, second);
  }
  if (divisionColours && DSDisposePtr(divisionColours) != kErrNone)
    DPrintf("DrawRotColRamp --- error Disposing angleColors buffer 0x%x", unsigned(uintptr_t(divisionColours)));
  if (s.colours && DSDisposePtr(reinterpret_cast<UPtr>(s.colours)) != kErrNone)
    DPrintf("DrawRotColRamp --- error disposing color ramp buffer 0x%x", unsigned(uintptr_t(s.colours)));
  if (mask && DSDisposePtr(mask) != kErrNone)
    DPrintf("DrawRotColRamp --- error disposing mask buffer 0x%x", unsigned(uintptr_t(mask)));
  return 1;
}
