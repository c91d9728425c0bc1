// The pen table: one handle of entries that only grows, by 10 at a time,
// up to the 32,767 a 16-bit count can name. Entry 0 is never used (pen 0
// means none), entry 1 is the normal pen. A freed entry is taken again
// before the table grows. Pen states arrive from stored pictures, so a
// transfer mode outside 0..7 is refused here rather than at drawing time.
#include <cstring>

#include "draw/draw_services.h"
#include "draw/pen_internal.h"
#include "platform/gdi/gdi.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/draw_port.h"
#include "zr/memory.h"

// Table handle, entry count and current pen shared by the functions below. curPen is an index into
// the table; 0 means no pen is known to be selected.
PenModule gPens;
int32 gGrayPatPen = 0;

namespace {
constexpr int16 kTableGrowth = 10;
constexpr int32 kMaxPens = 32767;
constexpr int32 kBadPen = 18;
constexpr int32 kLastMode = 7;

const PenState kDefaultPen{0, 0xFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 1, 0, 0, 0, 0};

// Take and Changed both go through this mapping, so setting kDTransparent on a pen that already
// holds 0 counts as no change.
DColor Stored(DColor colour) { return colour == kDTransparent ? 0 : colour; }

// Reads state only when the mask has kPenMode, so callers must rule out a null state first.
bool ValidMode(int32 mask, const PenState *state) {
  return !(mask & kPenMode) || (state->mode >= 0 && state->mode <= kLastMode);
}

int32 Resolve(int32 pen) { return pen == kCurrentPen ? gPens.curPen : pen; }

// A free entry, growing the table when every one is in use; 0 when none
// can be had.
int32 FreeEntry() {
  if (!gPens.table) {
    gPens.table = AZNewHClr(size_t(kTableGrowth) * sizeof(PenEntry));
    if (!gPens.table) {
      DPrintf("Can't allocate pen table");
      return 0;
    }
    // A new table hands out entry 1 at once. The scan below also starts at 1, which keeps 0 free
    // to mean failure.
    gPens.count = kTableGrowth;
    return 1;
  }
  for (int32 i = 1; i < gPens.count; ++i)
    if (!(Pen(i).flags & kPenEntryInUse)) return i;
  // The count runs 10, 20, up to 32,760; the next step would be 32,770, so growth stops there and
  // the int16 cast below cannot overflow.
  if (gPens.count + kTableGrowth > kMaxPens) return 0;
  const int32 first = gPens.count;
  if (AZSetHandleSize(gPens.table, size_t(first + kTableGrowth) * sizeof(PenEntry)) != kErrNone) return 0;
  // The new entries must read as not in use, or later scans would pass over them. The handle is
  // dereferenced afresh because resizing may have moved the block.
  std::memset(*gPens.table + size_t(first) * sizeof(PenEntry), 0, size_t(kTableGrowth) * sizeof(PenEntry));
  gPens.count = int16(first + kTableGrowth);
  return first;
}

void Take(PenEntry &pen, int32 mask, const PenState &s) {
  if (mask & kPenFore) pen.foreColor = Stored(s.foreColor);
  if (mask & kPenBack) pen.backColor = Stored(s.backColor);
  if (mask & kPenPattern) std::memcpy(pen.pattern, s.pattern, 8);
  if (mask & kPenSize) pen.size = s.size;
  if (mask & kPenMode) pen.mode = s.mode;
  if (mask & kPenStyle) pen.style = s.style;
  if (mask & kPenFillRule) pen.fillRule = s.fillRule;
  if (mask & kPenGeometric) pen.geometric = int8(s.geometric);
}

// The masked fields whose new value differs from the stored one.
int32 Changed(const PenEntry &pen, int32 mask, const PenState &s) {
  int32 changed = 0;
  if ((mask & kPenFore) && pen.foreColor != Stored(s.foreColor)) changed |= kPenFore;
  if ((mask & kPenBack) && pen.backColor != Stored(s.backColor)) changed |= kPenBack;
  if ((mask & kPenPattern) && std::memcmp(pen.pattern, s.pattern, 8) != 0) changed |= kPenPattern;
  if ((mask & kPenSize) && pen.size != s.size) changed |= kPenSize;
  if ((mask & kPenMode) && pen.mode != s.mode) changed |= kPenMode;
  if ((mask & kPenStyle) && pen.style != s.style) changed |= kPenStyle;
  if ((mask & kPenFillRule) && pen.fillRule != s.fillRule) changed |= kPenFillRule;
  // Compares after the same narrowing Take applies: 256 is stored as 0, and without the cast it
  // would look changed on each call.
  if ((mask & kPenGeometric) && pen.geometric != int8(s.geometric)) changed |= kPenGeometric;
  return changed;
}
}  // namespace

bool PenPatternSolid(const PenEntry &pen) {
  for (uInt8 row : pen.pattern)
    if (row != 0xFF) return false;
  return true;
}

// A template of -1 starts from kDefaultPen; the masked fields of state then override the
// template's. Everything is checked before an entry is sought, so a refused call leaves the table
// as it was.
int32 DNewPen(int32 templatePen, int32 mask, const PenState *state) {
  PenState from = kDefaultPen;
  if (templatePen != -1 && DGetPenState(templatePen, kPenAll, &from) != kErrNone) return 0;
  if (mask && !state) return 0;
  if (mask && !ValidMode(mask, state)) return 0;
  const int32 index = FreeEntry();
  if (!index) return 0;
  // Taken only after FreeEntry, since growing the table can move it. The template was copied to a
  // local for the same reason.
  PenEntry &pen = Pen(index);
  // A reused entry still carries its former owner's fields.
  pen = PenEntry{};
  Take(pen, kPenAll, from);
  if (mask) Take(pen, mask, *state);
  pen.foreColor = Stored(pen.foreColor);
  pen.backColor = Stored(pen.backColor);
  pen.flags = kPenEntryChanged | kPenEntryInUse | kPenEntrySolid;
  DMakePenObjects(index, PenPatternSolid(pen));
  return index;
}

MgErr DDestroyPen(int32 pen) {
  if (pen < kNormalPenCopy || !PenInTable(pen)) return kErrNone;
  PenEntry &entry = Pen(pen);
  entry.flags &= uInt16(~kPenEntryInUse);
  // GDI does not delete a pen or brush that is selected into a device context, so stock objects go
  // in first. With curPen at 0 the selection is unknown, and this pen may still be in it.
  if ((pen == gPens.curPen || gPens.curPen == 0) && gPort.hdc) {
    const auto dc = platform::HDC(gPort.hdc);
    if (!platform::SelectObject(dc, gPens.stockBlackPen)) DWarn("Failed to select stock pen.");
    if (!platform::SelectObject(dc, gPens.stockWhiteBrush)) DWarn("Failed to select stock brush.");
  }
  if (entry.gdiPen && !DeletePenObject(entry.gdiPen)) DWarn("Failed to delete pen.");
  if (entry.gdiBrush && !DeletePenObject(entry.gdiBrush)) DWarn("Failed to delete brush.");
  // Zeroed handles keep a second destroy from deleting the same objects again.
  entry.gdiPen = entry.gdiBrush = 0;
  if (pen == gPens.curPen) gPens.curPen = 0;
  return kErrNone;
}

// Writes only the masked fields and leaves the rest of state as the caller had it.
MgErr DGetPenState(int32 pen, int32 mask, PenState *state) {
  pen = Resolve(pen);
  if (!PenInTable(pen) || !state) return kBadPen;
  const PenEntry &entry = Pen(pen);
  if (mask & kPenFore) state->foreColor = entry.foreColor;
  if (mask & kPenBack) state->backColor = entry.backColor;
  if (mask & kPenPattern) std::memcpy(state->pattern, entry.pattern, 8);
  if (mask & kPenSize) state->size = entry.size;
  if (mask & kPenMode) state->mode = entry.mode;
  if (mask & kPenStyle) state->style = entry.style;
  if (mask & kPenFillRule) state->fillRule = entry.fillRule;
  if (mask & kPenGeometric) state->geometric = entry.geometric;
  return kErrNone;
}

MgErr DSetPenState(int32 pen, int32 mask, const PenState *state) {
  pen = Resolve(pen);
  if (pen < kNormalPenCopy || !PenInTable(pen) || !state || !ValidMode(mask, state)) return kBadPen;
  // While recording, the call goes into the picture under the resolved pen number, and the table
  // entry stays unchanged.
  if (gPort.recording) {
    (void)IRecord(kOpSetPenState, pen, mask, state);
    return kErrNone;
  }
  PenEntry &entry = Pen(pen);
  // Read before an override is undone, so the reselection at the end gets the colours that were in
  // force on entry.
  const DColor foreBefore = entry.foreColor, backBefore = entry.backColor;
  bool overrideUndone = false;
  // The pen's own colours come back before the comparison. With red saved under a blue override,
  // setting red is then no change, though overrideUndone still keeps the call from returning
  // early.
  if (entry.flags & kPenEntryOverride) {
    entry.foreColor = entry.savedForeColor;
    entry.backColor = entry.savedBackColor;
    entry.flags &= uInt16(~kPenEntryOverride);
    overrideUndone = true;
  }
  const bool solid = entry.flags & kPenEntrySolid;
  // From here the mask holds only fields that really differ, so repeating a state costs no new
  // objects.
  mask = Changed(entry, mask, *state);
  Take(entry, mask, *state);
  if (mask) entry.flags |= kPenEntryChanged;
  if (!mask && !overrideUndone) return kErrNone;
  // An xor pen draws in white whatever its colours: they need no new objects.
  const bool rebuild = (mask & (kPenSize | kPenMode | kPenStyle | kPenPattern | kPenGeometric)) ||
                       ((mask & (kPenFore | kPenBack)) && entry.mode != 2) || (overrideUndone && solid);
  // A change of fill rule alone sets the changed flag but rebuilds nothing.
  if (rebuild) DMakePenObjects(pen, PenPatternSolid(entry));
  if (pen == gPens.curPen) {
    // Cleared first so that DSelectPen runs with no pen current rather than with this one.
    gPens.curPen = 0;
    DSelectPen(pen, foreBefore, backBefore);
  }
  return kErrNone;
}

void DSaveCurPen(SavedPen *saved) {
  if (!saved) {
    DInternalWarn("bad parameter");
    return;
  }
  saved->pen = gPens.curPen;
  // The colour is written for the normal pen only, and DRestoreCurPen reads it only in that case.
  if (gPens.curPen == kNormalPen) saved->colour = gPens.penTransparent ? kDTransparent : Pen(kNormalPen).foreColor;
}

// Table pens come back with the colours their entries hold now, not those at the time of saving.
void DRestoreCurPen(const SavedPen *saved) {
  if (!saved) {
    DInternalWarn("bad parameter");
    return;
  }
  if (saved->pen == 0)
    gPens.curPen = 0;
  else if (saved->pen == kNormalPen)
    DSelectNormPen(saved->colour, saved->colour);
  else if (PenInTable(saved->pen))
    DSelectPen(saved->pen, Pen(saved->pen).foreColor, Pen(saved->pen).backColor);
  else
    DSelectPen(saved->pen, 0, 0);  // reported as an invalid pen
}

// Touches no GDI state. Until a pen is selected again, DDestroyPen puts stock objects in for
// whichever pen it frees.
void DForgetCurPen(void) { gPens.curPen = 0; }

void DRefreshSystemColorPens(void) {
  for (int32 i = kNormalPenCopy; gPens.table && i < gPens.count; ++i) {
    const PenEntry &pen = Pen(i);
    if (!(pen.flags & kPenEntryInUse)) continue;
    // Only colours with kDTransparent bits are resolved again; a plain RGB value cannot shift with
    // the system colours. Objects are remade only when the result differs from the stored
    // reference.
    const bool foreChanged = (pen.foreColor & kDTransparent) && DColorToColorRef(pen.foreColor) != pen.foreRef;
    const bool backChanged = (pen.backColor & kDTransparent) && DColorToColorRef(pen.backColor) != pen.backRef;
    if (foreChanged || backChanged) DMakePenObjects(i, PenPatternSolid(pen));
  }
}
