// Selecting pens on the screen. The normal pen is selected by colour: its
// platform pen and brush come from a cache of 256 entries indexed by the
// colour's 8-bit palette index, each counting its uses. When more than 24
// entries hold objects, the least used one (never the one just selected;
// the lowest index on a tie) gives them back. On a deep screen a colour
// the palette does not hold exactly gets a pair of its own, kept among
// the last 8 such colours selected: a picture drawn in a few shades
// selects each again and again, and so makes no new objects. A private
// pen on a black-and-white port paints with the colours the caller passes
// instead of its own for as long as it stays selected there.
#include "draw/draw_services.h"
#include "draw/pen_internal.h"
#include "platform/gdi/gdi.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/draw_port.h"

namespace {
constexpr int32 kMostCached = 24;
constexpr uInt32 kMostUses = 1000000;

// Drawing before the drawing manager made its pens draws nothing.
bool PensReady() {
  if (gPens.table) return true;
  static bool told;
  if (!told) {
    told = true;
    DPrintf("pens selected before the drawing manager started");
  }
  return false;
}

void SelectStockOrAbort(const char *brushFault, const char *penFault) {
  const auto dc = platform::HDC(gPort.hdc);
  if (dc && !platform::SelectObject(dc, gPens.stockWhiteBrush)) DAbort("%s", brushFault);
  if (dc && !platform::SelectObject(dc, gPens.stockBlackPen)) DAbort("%s", penFault);
}

// Empties a cache entry (its objects deleted).
void EmptyEntry(PenCacheEntry &entry, const char *brushFault, const char *penFault) {
  if (entry.gdiBrush && !DeletePenObject(entry.gdiBrush)) DAbort("%s", brushFault);
  if (entry.gdiPen && !DeletePenObject(entry.gdiPen)) DAbort("%s", penFault);
  if (entry.gdiBrush || entry.gdiPen) --gPens.cacheFilled;
  entry = PenCacheEntry{};
}

// A solid brush and pen of one width in the colour; fatal when the
// platform makes none.
void MakePair(DColor colour, uInt32 ref, uInt32 *brush, uInt32 *pen) {
  *brush = colour == 0xFFFFFF ? gPens.stockWhiteBrush : platform::CreateSolidBrush(ref);
  if (!*brush) DAbort("%s", "");
  *pen = platform::CreatePen(platform::PS_SOLID, DScalePenSize(1), ref);
  if (!*pen) DAbort("%s", "");
}

// Whether the colour's objects come from the cache: every colour on a
// port of 8 bits or fewer, a colour the palette holds exactly on a deeper
// one (any other gets an extra pair). *index: its palette index.
bool CachedColour(DColor colour, int32 *index) {
  DColor shown = 0;
  *index = DColorToIndex(colour, 8, &shown);
  return gPort.depth < 9 || shown == colour;
}

// The palette-relative colour of an extra pair's objects.
uInt32 ExtraPairRef(DColor resolved) {
  return 0x02000000 | (resolved & 0xFF) << 16 | (resolved & 0xFF00) | (resolved >> 16 & 0xFF);
}

// The extra pair kept for a resolved colour, its use counted; null when
// none is.
ExtraPenPair *KeptExtraPair(DColor resolved) {
  for (ExtraPenPair &pair : gPens.extra) {
    if (pair.gdiBrush && pair.colour == resolved) {
      pair.lastUse = ++gPens.extraUses;
      return &pair;
    }
  }
  return nullptr;
}

// The extra pair of a resolved colour: the one kept for it, else a new
// one in an empty slot or in the one selected longest ago, whose objects
// come back in *oldBrush and *oldPen to be deleted once the new pair is
// selected (0 when none).
ExtraPenPair &ExtraPairOf(DColor resolved, uInt32 *oldBrush, uInt32 *oldPen) {
  *oldBrush = *oldPen = 0;
  if (ExtraPenPair *kept = KeptExtraPair(resolved)) return *kept;
  ExtraPenPair *slot = nullptr;
  for (ExtraPenPair &pair : gPens.extra)
    if (!slot || (slot->gdiBrush && (!pair.gdiBrush || pair.lastUse < slot->lastUse))) slot = &pair;
  *oldBrush = slot->gdiBrush;
  *oldPen = slot->gdiPen;
  MakePair(resolved, ExtraPairRef(resolved), &slot->gdiBrush, &slot->gdiPen);
  slot->colour = resolved;
  slot->lastUse = ++gPens.extraUses;
  return *slot;
}

// The normal pen's objects from cache entry i; -1 when they are its own
// (on a printer).
int32 TakeFromCache(int32 i, DColor c) {
  PenEntry &normal = Pen(kNormalPen);
  PenCacheEntry &entry = gPens.cache[i];
  const bool pixelPort = HostIsPixelPort() != 0;
  if (entry.gdiBrush && entry.gdiPen && pixelPort) {
    normal.gdiBrush = entry.gdiBrush;
    normal.gdiPen = entry.gdiPen;
    return i;
  }
  if (!pixelPort) {
    SelectStockOrAbort("selecting stock brush while printing", "selecting stock pen while printing");
    EmptyEntry(entry, "rmv all 0", "rmv all 1");
    gPens.curPen = 0;
  } else if (entry.gdiBrush || entry.gdiPen) {
    DAbort("about to lose a win object");
  }
  uInt32 brush = 0, pen = 0;
  MakePair(c, DColorToColorRef(c), &brush, &pen);
  normal.gdiBrush = brush;
  normal.gdiPen = pen;
  if (gPort.printing) {
    normal.flags |= kPenEntryPrivate;
    return -1;
  }
  entry.gdiBrush = brush;
  entry.gdiPen = pen;
  normal.flags &= uInt16(~kPenEntryPrivate);
  ++gPens.cacheFilled;
  return i;
}

// Counts a use of entry i and, past 24 filled entries, gives back the
// least used other one.
void CountUse(int32 i) {
  PenCacheEntry &used = gPens.cache[i];
  if (++used.useCount > kMostUses) used.useCount = 1;
  if (gPens.cacheFilled <= kMostCached) return;
  int32 evict = -1;
  for (int32 k = 0; k < kPenCacheSize; ++k) {
    const PenCacheEntry &e = gPens.cache[k];
    if (k == i || e.useCount == 0) continue;
    if (evict < 0 || e.useCount < gPens.cache[evict].useCount) evict = k;
  }
  if (evict >= 0) EmptyEntry(gPens.cache[evict], "free cache brush", "free cache pen");
}
}  // namespace

void HostSelectPen(int32 pen, DColor fore, DColor back) {
  if (gPort.recording) {
    (void)IRecord(kOpSelectPen, pen, fore, back);
    return;
  }
  if (!PensReady()) return;
  if (pen == kCurrentPen && gPens.curPen == kNormalPen) {
    const DColor own = Pen(kNormalPen).foreColor;
    DSelectNormPen(gPens.penTransparent ? kDTransparent : own, own);
    return;
  }
  if (pen == kCurrentPen) pen = gPens.curPen;
  gPens.penTransparent = 0;
  if (!IGetPortWindow()) DAbort("%s", "");
  // The index is checked before the entry is read.
  if (pen < kNormalPenCopy || !PenInTable(pen)) {
    DAbort("invalid pen was selected");
    gPens.curPen = 0;
    return;
  }
  PenEntry &entry = Pen(pen);
  bool coloursChanged = false;
  if (DIsBW()) {
    if (entry.flags & kPenEntryOverride) {
      if (fore != entry.foreColor || back != entry.backColor) {
        entry.foreColor = fore;
        entry.backColor = back;
        gPens.curPen = 0;
        coloursChanged = true;
      }
    } else {
      entry.savedForeColor = entry.foreColor;
      entry.savedBackColor = entry.backColor;
      entry.flags |= kPenEntryOverride;
      entry.foreColor = fore;
      entry.backColor = back;
      gPens.curPen = 0;
      coloursChanged = true;
    }
  } else if (entry.flags & kPenEntryOverride) {
    entry.foreColor = entry.savedForeColor;
    entry.backColor = entry.savedBackColor;
    entry.flags &= uInt16(~kPenEntryOverride);
    gPens.curPen = 0;
    coloursChanged = true;
  }
  if (pen == gPens.curPen && !(entry.flags & kPenEntryChanged)) return;
  if (!DIsPixelPort() || (coloursChanged && (entry.flags & kPenEntrySolid)))
    DMakePenObjects(pen, PenPatternSolid(entry));
  if (DRealizePen(pen) != kErrNone) DAbort("bad Pen");
}

bool NormPenBrushesCached() {
  if (!PensReady() || gPort.recording || gPort.printing || !DIsPixelPort() || DIsBW()) return false;
  if (gPens.penTransparent || gPens.curPen != kNormalPen) return false;
  return !(Pen(kNormalPen).flags & kPenEntryPrivate);
}

uInt32 NormPenCachedBrush(DColor colour) { return NormPenBrushesCached() ? NormPenCachedBrushOf(colour) : 0; }

uInt32 NormPenCachedBrushOf(DColor colour) {
  if (colour == kDTransparent) return 0;
  int32 i;
  if (CachedColour(colour, &i)) {
    if (i < 0 || i >= kPenCacheSize) return 0;
    PenCacheEntry &entry = gPens.cache[i];
    if (!entry.gdiBrush || !entry.gdiPen) return 0;
    // Counted without giving back another entry: the brush realized in
    // the port stays selected there.
    if (++entry.useCount > kMostUses) entry.useCount = 1;
    return entry.gdiBrush;
  }
  DColor resolved = colour;
  (void)DResolveColor(&resolved);
  const ExtraPenPair *kept = KeptExtraPair(resolved);
  return kept ? kept->gdiBrush : 0;
}

uInt32 NormPenFillOf(DColor colour, uInt32 *ref) {
  if (const uInt32 brush = NormPenCachedBrushOf(colour)) return brush;
  // As HostSelectNormPen would make the pair.
  DColor made = colour;
  int32 index;
  if (CachedColour(colour, &index)) {
    *ref = DColorToColorRef(colour);
  } else {
    (void)DResolveColor(&made);
    *ref = ExtraPairRef(made);
  }
  return made == 0xFFFFFF ? gPens.stockWhiteBrush : 0;
}

void HostSelectNormPen(DColor colour, DColor bwColour) {
  if (gPort.recording) {
    (void)IRecord(kOpSelectNormPen, colour, bwColour);
    return;
  }
  if (!PensReady()) return;
  if (!IGetPortWindow()) DAbort("%s", "");
  PenEntry &normal = Pen(kNormalPen);
  gPens.penTransparent = colour == kDTransparent;
  if (gPens.penTransparent) {
    if (gPens.curPen != kNormalPen) {
      if (!normal.gdiPen && !normal.gdiBrush) {
        // Objects of its own, given back when a colour is selected next.
        DMakePenObjects(kNormalPen, true);
        normal.flags |= kPenEntryPrivate;
      }
      if (DRealizePen(kNormalPen) != kErrNone) DAbort("bad Pen");
    }
    gPens.penTransparent = 1;
    return;
  }
  // The port has a window (checked above), as HostIsBW asks.
  const DColor c = gPort.bw ? bwColour : colour;
  if (gPens.curPen == kNormalPen && normal.foreColor == c) return;
  normal.foreColor = c;
  if (normal.flags & kPenEntryPrivate) {
    SelectStockOrAbort("selecting stock brush while printing", "selecting stock pen while printing");
    if (!DeletePenObject(normal.gdiBrush)) DAbort("%s", "");
    if (!DeletePenObject(normal.gdiPen)) DAbort("%s", "");
    normal.flags &= uInt16(~kPenEntryPrivate);
    normal.gdiBrush = normal.gdiPen = 0;
  }
  int32 i;
  uInt32 oldBrush = 0, oldPen = 0;
  if (CachedColour(c, &i)) {
    i = TakeFromCache(i, c);
  } else {
    DColor resolved = c;
    (void)DResolveColor(&resolved);
    const ExtraPenPair &pair = ExtraPairOf(resolved, &oldBrush, &oldPen);
    normal.gdiBrush = pair.gdiBrush;
    normal.gdiPen = pair.gdiPen;
    i = -1;
  }
  normal.foreRef = DColorToColorRef(c);
  if (DRealizePen(kNormalPen) != kErrNone) DAbort("bad Pen");
  if (i < -1 || i > 255) DAbort("%s", "");
  if (oldBrush && !DeletePenObject(oldBrush)) DAbort("free cache brush");
  if (oldPen && !DeletePenObject(oldPen)) DAbort("free cache pen");
  if (i != -1) CountUse(i);
}
