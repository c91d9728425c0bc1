// The state the pen files share: the pen table, the pen realized in the
// port's context, the normal pen's colour cache and the stock objects.
#pragma once

#include "zr/pens.h"

struct PenCacheEntry {
  uInt32 useCount;  // 0: empty
  uInt32 gdiPen;
  uInt32 gdiBrush;
};
constexpr int32 kPenCacheSize = 256;

// A pair of the normal pen for a colour the palette cannot show, on deep
// ports; gdiBrush 0: empty.
struct ExtraPenPair {
  DColor colour;   // resolved
  uInt32 lastUse;  // the selection count when last selected
  uInt32 gdiPen;
  uInt32 gdiBrush;
};
constexpr int32 kExtraPenPairs = 8;

struct PenModule {
  UHandle table;  // PenEntry records
  int16 count;    // entries allocated
  int32 curPen;   // realized in gPort.hdc; 0: none
  int32 penTransparent;
  PenCacheEntry cache[kPenCacheSize];
  int32 cacheFilled;
  ExtraPenPair extra[kExtraPenPairs];  // colours the palette cannot show, on deep ports
  uInt32 extraUses;                    // selections of extra pairs so far
  uInt32 stockWhiteBrush, stockBlackPen, stockNullBrush;
  uintptr_t scratchRegion;
};
extern PenModule gPens;

// The entry of an index (no check).
inline PenEntry &Pen(int32 index) { return reinterpret_cast<PenEntry *>(*gPens.table)[index]; }
// An index of the table.
inline bool PenInTable(int32 index) { return gPens.table && index >= 1 && index < gPens.count; }
// All pattern bytes 0xFF.
bool PenPatternSolid(const PenEntry &pen);
// Builds the pen's platform objects from its state (and selects them
// when it is the current pen or none is).
void DMakePenObjects(int32 pen, bool solid);
// Selects the stock black pen, white brush and system font into the
// port's context, so that no object of the engine stays selected there.
void DSelectStockObjects(void);
// Deletes a platform object unless it is a stock one; false on failure.
bool DeletePenObject(uInt32 object);
// The brush the normal pen would paint the colour with, when it is
// already made and the normal pen is realized solid and opaque on a pixel
// port: a hit counts as a use, as selecting the colour counts it (no
// other entry is given back). 0 otherwise: the colour must be selected.
uInt32 NormPenCachedBrush(DColor colour);
// NormPenCachedBrush in two steps, for many colours under one pen state:
// whether the port and the realized normal pen allow cached brushes at all,
// then (only while that holds and nothing is selected) the colour's brush.
bool NormPenBrushesCached();
uInt32 NormPenCachedBrushOf(DColor colour);
// While NormPenBrushesCached holds: the brush selecting the normal pen in
// the colour would realize, when it is made (a hit counted as
// NormPenCachedBrushOf counts it) or is the stock white one; else 0, with
// *ref the colour the brush made for it would paint.
uInt32 NormPenFillOf(DColor colour, uInt32 *ref);
