// Palette indexes of colours, and the device colours the drawing back end
// hands to the platform.
//
// A colour's index is its cell in the colour cube of the depth: 5 levels a
// channel at depth 4 (index 25r + 5g + b), 6 levels at depth 8 and more
// (36r + 6g + b). The 6-level cube's grey diagonal lies at the indexes 43k
// (k = 0..5); five extra greys 216 + k sit between cube greys k and k + 1.
// A colour near that diagonal takes the nearer extra grey: only the seven
// cells of each grey's neighbourhood whose offset g = index mod 43 is 0, 1,
// 6, 7, 36, 37 or 42 are looked at, each with one linear test against the
// threshold h = 25 + 51k. The levels come from 256-byte tables, so an index
// costs three loads, and the grey rule a modulo and one or two compares.
#include <atomic>

#include "draw/colour_internal.h"
#include "platform/window/window.h"
#include "zr/colors.h"
#include "zr/debug.h"
#include "zr/window_ops.h"

namespace {
struct Levels {
  uInt8 six[256];
  uInt8 five[256];
  constexpr Levels() : six(), five() {
    for (int c = 0; c < 256; ++c) {
      six[c] = uInt8((c + 25) / 51);
      five[c] = uInt8((c + 32) >> 6);
    }
  }
};
constexpr Levels kLevels;

constexpr DColor kWhite = 0xFFFFFF;
constexpr int32 kExtraGreys = 216;

int32 Red(DColor c) { return int32((c >> 16) & 0xFF); }
int32 Green(DColor c) { return int32((c >> 8) & 0xFF); }
int32 Blue(DColor c) { return int32(c & 0xFF); }

// The cell of a resolved colour in the cube of the depth.
int32 DColorToCubeIndex(DColor c, int32 depth) {
  if (depth < 4) return c == kWhite ? 1 : 0;
  if (depth == 4) return 25 * kLevels.five[Red(c)] + 5 * kLevels.five[Green(c)] + kLevels.five[Blue(c)];
  return 36 * kLevels.six[Red(c)] + 6 * kLevels.six[Green(c)] + kLevels.six[Blue(c)];
}

// The extra grey a colour near the grey diagonal takes, or its cell.
int32 NearGrey(DColor c, int32 base) {
  const int32 g = base % 43, k = base / 43, h = 25 + 51 * k;
  const int32 r = Red(c), gr = Green(c), b = Blue(c);
  bool nearer = false;
  switch (g) {
    case 0: nearer = r + gr + b > 3 * h - 38; break;
    case 1: nearer = r + gr - b - h > -38; break;
    case 6: nearer = r - gr + b - h > -38; break;
    case 7: nearer = r - gr - b + h > -38; break;
    case 36: nearer = r - gr - b + h < 38; break;
    case 37: nearer = r - gr + b - h < 38; break;
    case 42: nearer = r + gr - b - h < 38; break;
    default: return base;
  }
  if (k < 5 && nearer) return kExtraGreys + k;
  if (g == 0 && k > 0 && r + gr + b < 3 * (h - 51) + 38) return kExtraGreys + k - 1;
  return base;
}

// The screen's depth, read again only when the monitors change: gDepth
// holds it for the monitors' change count gDepthSeen, and
// gDeepScreenAtChange is that count while the depth is over 8 bits
// (another one when it is not).
std::atomic<uInt32> gDepthSeen{~0u};
int32 gDepth;

int32 ScreenDepth() {
  const uInt32 changes = platform::MonitorsChangeCount();
  if (changes != gDepthSeen.load(std::memory_order_relaxed)) {
    gDepth = WGetDepth(0);
    colour_detail::gDeepScreenAtChange.store(gDepth > 8 ? changes : changes - 1, std::memory_order_relaxed);
    gDepthSeen.store(changes, std::memory_order_relaxed);
  }
  return gDepth;
}

// Whether the depth last read is still the screen's and over 8 bits; false
// too when it must be read again.
bool KnownDeepScreen() {
  return colour_detail::gDeepScreenAtChange.load(std::memory_order_relaxed) == platform::MonitorsChangeCount();
}
}  // namespace

std::atomic<uInt32> colour_detail::gDeepScreenAtChange{~0u};

int32 DColorToIndex(DColor colour, int32 depth, DColor *matched) {
  (void)DResolveColor(&colour);
  int32 index = DColorToCubeIndex(colour & 0xFFFFFF, depth);
  if (depth >= 8 && colour != 0 && colour != kWhite) index = NearGrey(colour, index);
  if (matched) *matched = DIndexToColor(index, depth) & 0xFFFFFF;
  return index;
}

namespace {
using colour_detail::PlainColourRef;

// Colours with a high byte, and colours snapped to the palette of a screen
// of 8 bits or less. Kept out of DColorToColorRefFull so that its common
// path calls nothing and saves no registers.
[[gnu::noinline]] uInt32 ResolvedOrSnappedRef(DColor colour) {
  if (colour >> 24) (void)DResolveColor(&colour);
  if (colour >> 24) {
    DInternalWarn("transparent field set in DColor");
    return PlainColourRef(0);
  }
  if (colour != 0 && colour != kWhite && DHasAppPalette()) {
    const int32 depth = ScreenDepth();
    if (depth <= 8) colour = DIndexToColor(DColorToIndex(colour, depth, nullptr), depth);
  }
  return PlainColourRef(colour);
}
}  // namespace

uInt32 DColorToColorRefFull(DColor colour) {
  // Plain colours, the most drawn, need no lookup of the system colours;
  // on a screen deeper than 8 bits they go to the device as they are.
  if (colour <= 0xFFFFFF && (KnownDeepScreen() || colour == 0 || colour == kWhite || !DHasAppPalette()))
    return PlainColourRef(colour);
  return ResolvedOrSnappedRef(colour);
}
