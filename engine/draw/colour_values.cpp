// Colour values: resolving system colours through the system colour table,
// validating colours from outside, and the small arithmetic on colours
// (edges, blends, contrast).
#include "zr/colors.h"
#include "zr/debug.h"
#include "zr/support.h"
#include "zr/window_ops.h"

namespace {
constexpr uInt32 kChannels = 0xFFFFFF;
constexpr int32 kCancelled = 43;

int32 Channel(DColor c, int shift) { return int32((c >> shift) & 0xFF); }

DColor Resolved(DColor c) {
  (void)DResolveColor(&c);
  return c;
}

int32 BlendChannel(int32 a, int32 b, double t) {
  const double v = (1.0 - t) * a + t * b;
  if (!(v > 0)) return 0;  // NaN too
  return v >= 255 ? 255 : int32(v);
}

// The blend of two resolved colours. Half way, (a + b) / 2 is exact in
// doubles and truncates to (a + b) >> 1, so the common case (every bevel's
// edges) takes integers and gives the same channels bit for bit.
DColor BlendResolved(DColor a, DColor b, double t) {
  if (t == 0.5) return ((a & 0xFEFEFE) >> 1) + ((b & 0xFEFEFE) >> 1) + (a & b & 0x010101);
  DColor out = 0;
  for (int shift = 0; shift <= 16; shift += 8)
    out |= DColor(BlendChannel(Channel(a, shift), Channel(b, shift), t)) << shift;
  return out;
}

int64 SquaredDistance(DColor a, DColor b) {
  int64 sum = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int64 d = Channel(a, shift) - Channel(b, shift);
    sum += d * d;
  }
  return sum;
}
}  // namespace

int32 DResolveColor(DColor *colour) {
  if (!colour) DAbort("%s", "");
  const DColor c = *colour;
  if (!(c & ~kChannels)) return 0;
  if ((c >> 24) == 1 && (c & kChannels) <= uInt32(kDLastSystemColor)) {
    *colour = SystemColorTable()[c & kChannels];
    return 0;
  }
  DevAssert(__FILE__, "", __LINE__, 0).Printf("bad reserved field in color");
  *colour = c & kChannels;
  return 1;
}

DColor DColorRefToDColor(uInt32 colourRef) {
  return (colourRef & 0x00FF00) | ((colourRef & 0xFF) << 16) | ((colourRef >> 16) & 0xFF);
}

void DCalcHiliteColor(DColor colour, DColor *hilite, DColor *shadow) {
  if (colour == kDTransparent) {
    *hilite = *shadow = kDTransparent;
    return;
  }
  const DColor c = Resolved(colour);
  *hilite = ((c >> 1) & 0x7F7F7F) | 0x808080;
  *shadow = (c >> 1) & 0x7F7F7F;
}

void DBlendColors(DColor c1, DColor c2, double t, DColor *result) {
  if (!result) DAbort("%s", "");
  if (c1 == kDTransparent) {
    *result = kDTransparent;
    return;
  }
  *result = BlendResolved(Resolved(c1), Resolved(c2), t);
}

void DGetHilites(DColor colour, DColor *light, DColor *dark, double lightFraction, double darkFraction) {
  DColor l = kDTransparent, d = kDTransparent;
  if (colour != kDTransparent) {
    // The depth recorded for the current window; the screen's without one.
    const WindHandle window = WResolveWindow(kCurrentWindow);
    const int32 depth = WGetDepth(window ? window : 0);
    if (depth == 4) {
      l = 0xE4E4E4;
      d = 0x666666;
    } else if (depth < 4) {
      l = d = 0;
    } else if (!(colour & ~kChannels)) {
      // A plain colour's edges depend on nothing else: the last ones asked
      // for (each bevel of a panel asks for the same few) are kept.
      struct Edges {
        DColor colour, light, dark;
        double lightFraction, darkFraction;
        bool set;
      };
      thread_local Edges last{};
      if (!last.set || last.colour != colour || last.lightFraction != lightFraction ||
          last.darkFraction != darkFraction) {
        last = Edges{colour,
                     BlendResolved(colour, 0xFFFFFF, lightFraction),
                     BlendResolved(colour, 0, darkFraction),
                     lightFraction,
                     darkFraction,
                     true};
      }
      l = last.light;
      d = last.dark;
    } else {
      DBlendColors(colour, 0xFFFFFF, lightFraction, &l);
      DBlendColors(colour, 0, darkFraction, &d);
    }
  }
  if (light) *light = l;
  if (dark) *dark = d;
}

DColor DValidColor(DColor colour, Bool32 *ok, DColor dflt) {
  bool valid = true;
  DColor out = colour;
  if (colour == kDDefaultColor) {
    valid = dflt != kDNoColor;
    out = valid ? dflt : 0;
  } else if (colour == kDNoColor) {
    valid = false;
  } else if (colour & ~kChannels) {
    valid = (colour >> 24) == 1 && (colour & kChannels) <= uInt32(kDLastSystemColor);
  }
  if (!valid) out = 0;
  if (ok) *ok = valid ? 1 : 0;
  return out;
}

DColor DMoreContrastingColor(DColor c1, DColor c2, DColor reference) {
  const DColor a = Resolved(c1), b = Resolved(c2), r = Resolved(reference);
  if (a == kDTransparent) return b == kDTransparent ? r : b;
  if (b == kDTransparent) return a;
  return SquaredDistance(a, r) > SquaredDistance(b, r) ? a : b;
}

MgErr DChooseColor(DColor, DColor *) { return kCancelled; }
