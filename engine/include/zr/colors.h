// The engine's colours. A DColor is 0x00RRGGBB for a plain colour;
// 0x01000000 is transparent and 0x01000000 + n (n = 1..55) names entry n
// of the system colour table, resolved when it is used (n = 1 and n = 2
// are the default and no-colour markers, which resolve to themselves).
// Every other value with a non-zero high byte is invalid.
//
// The default palette lists the colours a screen of a given depth shows:
// 2 at depths below 4, the 5-level colour cube (125) and four greys at
// depth 4, the 6-level cube (216) and five greys at depth 8 and more. Its
// colours come from the application palette, loaded at start-up with the
// M-index tables that map stored colour numbers to colours and back.
// Main thread only.
#pragma once

#include <atomic>

#include "platform/window/monitors_change_count.h"
#include "zr/types.h"

typedef uInt32 DColor;

constexpr DColor kDTransparent = 0x01000000;
constexpr DColor kDDefaultColor = 0x01000001;
constexpr DColor kDNoColor = 0x01000002;
constexpr int32 kDLastSystemColor = 55;

// Resolves a system colour in place from the system colour table: 0. A
// plain colour is left alone: 0. An invalid reserved value is reported
// ("bad reserved field in color"), replaced by its low 24 bits: 1.
ZR_EXPORT int32 DResolveColor(DColor *colour);
// 0x00BBGGRR to 0x00RRGGBB.
ZR_EXPORT DColor DColorRefToDColor(uInt32 colourRef);
// The device colour of a DColor, 0x02BBGGRR: resolved, and on screens of
// 8 bits or fewer snapped to the default palette (black and white never
// are). Anything that does not resolve to a plain colour is black, after
// the warning "transparent field set in DColor".
//
// Every colour drawn comes here, so the common case, a plain colour on a
// screen already found deeper than 8 bits, is answered inline; the rest,
// and the reading of the screen's depth, is DColorToColorRefFull, which
// gives the same answer for every colour.
ZR_EXPORT uInt32 DColorToColorRefFull(DColor colour);
namespace colour_detail {
// The monitors' change count at which DColorToColorRefFull last found the
// screen deeper than 8 bits; any other value while it is not, or until it
// has looked. Written by the colour model only.
extern std::atomic<uInt32> gDeepScreenAtChange;
// The device colour of a plain colour as it is.
inline uInt32 PlainColourRef(DColor colour) {
  return 0x02000000 | ((colour & 0xFF) << 16) | (colour & 0x00FF00) | ((colour >> 16) & 0xFF);
}
}  // namespace colour_detail
inline uInt32 DColorToColorRef(DColor colour) {
  if (colour <= 0xFFFFFF &&
      colour_detail::gDeepScreenAtChange.load(std::memory_order_relaxed) == platform::MonitorsChangeCount())
    return colour_detail::PlainColourRef(colour);
  return DColorToColorRefFull(colour);
}

// Takes the system colour list ('CLR#') and the application palette
// ('PALT', big-endian words already in machine order) and builds the
// default palette for the screen's depth (gDefaultWinPalette). 1 for a
// missing handle, 2 when the palette record cannot be had, 74 for an
// application palette too short for 221 entries. The handles are the
// colour model's from then on.
ZR_EXPORT MgErr DSetAppColors(UHandle systemColors, UHandle appPalette);
// The number of default-palette entries at a depth: 2, 129 or 221.
ZR_EXPORT int16 GetPaletteSize(int32 depth);
// The default-palette index of a colour at a depth; *matched (when given)
// receives that entry's colour.
ZR_EXPORT int32 DColorToIndex(DColor colour, int32 depth, DColor *matched);
// The colour of a default-palette index at a depth; 0 for an index the
// palette does not hold or before the palette is loaded.
ZR_EXPORT DColor DIndexToColor(int32 index, int32 depth);
// The colour of a stored colour number (M index) at a depth, and the M
// index of a colour; 0 before the tables are loaded. An M index past its
// table gives the table's last colour.
ZR_EXPORT DColor MIndexToDColor(int32 mIndex, int32 depth);
ZR_EXPORT uInt8 DColorToMIndex(DColor colour, int32 depth);

// The 3-D edge colours: hilite = half the colour plus 0x808080, shadow =
// half the colour; transparent gives transparent.
ZR_EXPORT void DCalcHiliteColor(DColor colour, DColor *hilite, DColor *shadow);
// (1 - t) x c1 + t x c2 per channel, truncated and clamped; transparent c1
// gives transparent.
ZR_EXPORT void DBlendColors(DColor c1, DColor c2, double t, DColor *result);
// The light and dark edges of a colour as the current window's depth
// shows them: fixed greys at depth 4, black below, blends toward white and
// black by the fractions above 4. Either out may be null.
ZR_EXPORT void DGetHilites(DColor colour, DColor *light, DColor *dark, double lightFraction, double darkFraction);
// A colour accepted from outside: the default marker takes dflt, the
// no-colour marker and invalid values give 0 with *ok false.
ZR_EXPORT DColor DValidColor(DColor colour, Bool32 *ok, DColor dflt);
// Of c1 and c2, the one farther from the reference (c2 on a tie).
ZR_EXPORT DColor DMoreContrastingColor(DColor c1, DColor c2, DColor reference);
// The platform has no colour dialog: 43 (cancelled), *out untouched.
ZR_EXPORT MgErr DChooseColor(DColor initial, DColor *out);

// The colour resources the application shell loads at start-up, kept by
// the colour model (each replaces and frees the one before): the colour
// of each M index ('4BCT' 401, '8BCT' 800; DColor words in machine
// order), the M index of each default-palette index ('4BIT' 401, '8BIT'
// 800 or 805: bytes), the default-palette index of each M index ('4BIT'
// 410, '8BIT' 810 or 820: bytes) and the preferred colours ('PALT' 2000).
struct DColorMaps {
  UHandle colors4;
  UHandle colors8;
  UHandle inverse4;
  UHandle inverse8;
  UHandle toIndex4;
  UHandle toIndex8;
  UHandle preferred;
};
void DSetColorMaps(const DColorMaps &maps);
const DColorMaps &DGetColorMaps(void);
// The drawing manager's alternate colour mode; it chooses which 8-bit
// inverse table and index map the shell loads. Off by default.
extern int32 gDAltColorMode;
// Frees the application palette, the system colour list and the M-index
// tables (the default palette itself belongs to the window system).
void DDisposeAppColors(void);
