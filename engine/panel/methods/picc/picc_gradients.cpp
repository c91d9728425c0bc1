// Lightness gradients for shaded faces.
//
// A strip gradient keeps the hue and saturation of its first colour and
// walks the lightness toward the second one, painting strips of
// extent >> shift pixels (at least 1) from the bottom edge up or from the
// left edge right; the last strip is cut at the rect. On ports of more
// than 8 bits every strip gets its exact colour, the strips gathered and
// painted in their colours by one drawing call a batch (as selecting each
// colour and painting its strip would paint them). On shallower ports each
// strip is mapped to a palette colour; strips of one palette colour merge
// into a run, and each run is painted half solid and half with a dither
// pattern toward the run that follows, so the few palette colours still
// read as a gradient.
//
// A gradient box puts two strip gradients side by side, start to middle
// and middle to end; a gradient rect stacks two boxes, light over dark,
// with the strips halved as often as the face's size allows.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "panel/methods/picc/picc.h"
#include "zr/draw.h"
#include "zr/hls.h"
#include "zr/pens.h"

namespace {
constexpr int32 kDeepPort = 8;  // ports deeper than this take exact colours
constexpr int32 kMaxShift = 30;

// The three dither patterns, least to most mixed: one pixel in eight, in
// four, and in two shows the second colour.
constexpr uInt8 kDitherPatterns[3][8] = {
    {0xFF, 0xEE, 0xFF, 0xBB, 0xFF, 0xEE, 0xFF, 0xBB},
    {0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
};

Rect SidesRect(int32 top, int32 left, int32 bottom, int32 right) {
  return Rect{int16(top), int16(left), int16(bottom), int16(right)};
}

void PaintSolid(const Rect &r, DColor colour) {
  DSelectNormPen(colour, colour);
  DPaintRect(&r);
}

// Strips in their exact colours, painted a batch at a time.
class ExactStrips {
 public:
  ExactStrips() = default;
  ExactStrips(const ExactStrips &) = delete;
  ExactStrips &operator=(const ExactStrips &) = delete;
  ~ExactStrips() { Paint(); }
  void Add(const Rect &r, DColor colour) {
    if (count_ == kRoom) Paint();
    rects_[count_] = r;
    colours_[count_++] = colour;
  }
  void Paint() {
    if (count_) DPaintRectsInColours(rects_, colours_, count_);
    count_ = 0;
  }

 private:
  static constexpr int32 kRoom = 64;
  Rect rects_[kRoom];
  DColor colours_[kRoom];
  int32 count_ = 0;
};

// The run of merged strips of one palette colour being built.
struct Run {
  bool open = false;
  int32 from = 0, to = 0;  // pixel offsets along the gradient, to exclusive
  DColor palette = 0, exact = 0;
};

// The part of the rect between two offsets along the gradient.
Rect SpanRect(const Rect &rect, uInt32 direction, int32 from, int32 to) {
  if (direction == kPiccVertical) return SidesRect(rect.bottom - to, rect.left, rect.bottom - from, rect.right);
  return SidesRect(rect.top, rect.left + from, rect.bottom, rect.left + to);
}
}  // namespace

int32 PiccDitherPen(DColor paletteColour1, DColor colour1, DColor paletteColour2, DColor colour2) {
  const double x = std::fabs(double(int64_t(paletteColour1) - int64_t(colour1)));
  const double y = std::fabs(double(int64_t(paletteColour2) - int64_t(colour2)));
  const double high = std::max(x, y);
  // Both errors 0 take the first pattern.
  const double ratio = high > 0 ? std::min(x, y) / high : 0.0;
  const int32 which = ratio <= 0.25 ? 0 : ratio <= 0.5 ? 1 : 2;
  PenState state{};
  std::copy(kDitherPatterns[which], kDitherPatterns[which] + 8, state.pattern);
  // The colour nearer its exact colour is the pattern's main colour.
  state.foreColor = x <= y ? paletteColour1 : paletteColour2;
  state.backColor = x <= y ? paletteColour2 : paletteColour1;
  return DNewPen(-1, kPenPattern | kPenFore | kPenBack, &state);
}

void PiccDitherStep(const Rect *run, DColor palette, DColor exact, DColor nextPalette, DColor nextExact,
                    uInt32 direction) {
  Rect solid = *run, mixed = *run;
  if (direction == kPiccVertical) {
    const int32 mid = run->bottom - (run->bottom - run->top) / 2;
    solid.top = int16(mid), mixed.bottom = int16(mid);
  } else {
    const int32 mid = run->left + (run->right - run->left) / 2;
    solid.right = int16(mid), mixed.left = int16(mid);
  }
  PaintSolid(solid, palette);
  if (DEmptyRect(&mixed)) return;
  const int32 pen = PiccDitherPen(palette, exact, nextPalette, nextExact);
  if (!pen) {
    PaintSolid(mixed, palette);
    return;
  }
  PenState colours{};
  (void)DGetPenState(pen, kPenFore | kPenBack, &colours);
  DSelectPen(pen, colours.foreColor, colours.backColor);
  DPaintRect(&mixed);
  DSelectNormPen(palette, palette);
  (void)DDestroyPen(pen);
}

void PiccGradientStrip(const Rect *rect, DColor colourA, DColor colourB, uInt32 direction, int32 shift) {
  const int32 extent = direction == kPiccVertical     ? rect->bottom - rect->top
                       : direction == kPiccHorizontal ? rect->right - rect->left
                                                      : 0;
  // An empty extent would divide by zero: it has nothing to paint.
  if (extent <= 0 || rect->right <= rect->left || rect->bottom <= rect->top) return;
  float hueA = 0, lightA = 0, satA = 0, hueB = 0, lightB = 0, satB = 0;
  rgb2hls(colourA, &hueA, &lightA, &satA);
  rgb2hls(colourB, &hueB, &lightB, &satB);
  const int32 strip = std::max<int32>(1, extent >> std::clamp<int32>(shift, 0, kMaxShift));
  const float step = (lightB - lightA) / float(extent);
  const int32 depth = DGetDepth();
  ExactStrips exactStrips;
  Run run;
  for (int32 at = 0; at < extent; at += strip) {
    const int32 end = std::min(extent, at + strip);
    int32 rgb = 0;
    hls2rgb(hueA, lightA + step * float(at), satA, &rgb);
    const DColor exact = DColor(rgb) & 0xFFFFFF;
    if (depth > kDeepPort) {
      exactStrips.Add(SpanRect(*rect, direction, at, end), exact);
      continue;
    }
    DColor palette = 0;
    (void)DColorToIndex(exact, depth, &palette);
    if (run.open && palette == run.palette) {
      run.to = end;
      continue;
    }
    if (run.open) {
      const Rect r = SpanRect(*rect, direction, run.from, run.to);
      PiccDitherStep(&r, run.palette, run.exact, palette, exact, direction);
    }
    run = Run{true, at, end, palette, exact};
  }
  if (run.open) {
    const Rect r = SpanRect(*rect, direction, run.from, run.to);
    PiccDitherStep(&r, run.palette, run.exact, run.palette, run.exact, direction);
  }
}

void PiccGradientBox(const Rect *rect, DColor colourA, DColor colourMid, DColor colourB, uInt32 direction,
                     int32 steps) {
  const int32 shift = steps - 1;
  if (direction == kPiccVertical) {
    const int32 mid = (rect->left + rect->right) >> 1;
    const Rect left = SidesRect(rect->top, rect->left, rect->bottom, mid);
    const Rect right = SidesRect(rect->top, mid, rect->bottom, rect->right);
    PiccGradientStrip(&left, colourA, colourMid, kPiccHorizontal, shift);
    PiccGradientStrip(&right, colourMid, colourB, kPiccHorizontal, shift);
  } else if (direction == kPiccHorizontal) {
    const int32 mid = (rect->top + rect->bottom) >> 1;
    const Rect lower = SidesRect(mid, rect->left, rect->bottom, rect->right);
    const Rect upper = SidesRect(rect->top, rect->left, mid, rect->right);
    PiccGradientStrip(&lower, colourA, colourMid, kPiccVertical, shift);
    PiccGradientStrip(&upper, colourMid, colourB, kPiccVertical, shift);
  }
}

void PiccGradientRect(const Rect *rect, DColor colour, uInt32 direction) {
  if (DIsBW() || colour == kDTransparent) return;
  DColor light = 0, dark = 0;
  DGetHilites(colour, &light, &dark, 0.5, 0.5);
  float hl = 0, ll = 0, sl = 0, hd = 0, ld = 0, sd = 0;
  rgb2hls(light, &hl, &ll, &sl);
  rgb2hls(dark, &hd, &ld, &sd);
  int32 middle = 0;
  hls2rgb((hl + hd) / 2, (ll + ld) / 2, (sl + sd) / 2, &middle);
  const DColor mid = DColor(middle) & 0xFFFFFF;
  const int32 width = rect->right - rect->left, height = rect->bottom - rect->top;
  int32 halvings = 0;
  for (int32 m = std::min(width, height >> 2); m > 1; m >>= 1) ++halvings;
  const int32 cut = rect->top + (height >> 2);
  const Rect upper = SidesRect(rect->top, rect->left, cut, rect->right);
  const Rect lower = SidesRect(cut, rect->left, rect->bottom, rect->right);
  PiccGradientBox(&upper, light, mid, dark, direction, halvings);
  PiccGradientBox(&lower, dark, mid, light, direction, halvings);
}
