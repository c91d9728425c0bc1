// Pens: fore and back colour, an 8 x 8 pattern, a size, a transfer mode, a
// line style and a fill rule, kept in one engine-wide table and named by
// index. Pen 1 is the normal pen, selected by colour (DSelectNormPen); the
// others are made, changed and selected by callers (DSelectPen). On the
// screen each pen owns a platform pen and brush; the normal pen takes its
// pair from a cache keyed by the colour's 8-bit palette index. Main thread
// only.
#pragma once

#include "zr/colors.h"
#include "zr/types.h"

// What callers say of a pen; the mask bits of each field select it.
struct PenState {
  DColor foreColor;  // 0x08; transparent is stored as black
  DColor backColor;  // 0x10; the same
  uInt8 pattern[8];  // 0x40; a row a byte, 0x80 leftmost, 1 paints the fore colour
  int16 size;        // 0x01; in pixels
  int16 mode;        // 0x02; transfer mode 0..7: copy, or, xor, bic and their "not" forms
  int32 style;       // 0x04; 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
  int32 fillRule;    // 0x20; 0 even-odd, other winding
  int32 geometric;   // 0x80; non-zero: a pen wider than 1 has flat ends even when solid
};
static_assert(__builtin_offsetof(PenState, pattern) == 8 && __builtin_offsetof(PenState, size) == 16 &&
              __builtin_offsetof(PenState, style) == 20 && __builtin_offsetof(PenState, geometric) == 28 &&
              sizeof(PenState) == 32);

enum : int32 {
  kPenSize = 0x01,
  kPenMode = 0x02,
  kPenStyle = 0x04,
  kPenFore = 0x08,
  kPenBack = 0x10,
  kPenFillRule = 0x20,
  kPenPattern = 0x40,
  kPenGeometric = 0x80,
  kPenAll = 0xFF,
};

// One entry of the pen table.
struct PenEntry {
  DColor foreColor;
  DColor savedForeColor;  // the pen's own while a black-and-white override is on
  DColor backColor;
  DColor savedBackColor;
  uInt8 pattern[8];
  int16 size;
  int16 mode;
  int32 style;
  int32 fillRule;
  uInt16 flags;  // kPenEntry* below
  uInt8 brushOriginH, brushOriginV;
  int8 geometric;
  uInt32 gdiPen, gdiBrush;  // the platform's objects; 0 when none
  uInt32 foreRef, backRef;  // the colours as the device takes them
};
static_assert(__builtin_offsetof(PenEntry, flags) == 36 && __builtin_offsetof(PenEntry, geometric) == 40 &&
              __builtin_offsetof(PenEntry, gdiPen) == 44 && __builtin_offsetof(PenEntry, backRef) == 56 &&
              sizeof(PenEntry) == 60);

enum : uInt16 {
  kPenEntryChanged = 0x01,  // must be realized again
  kPenEntryInUse = 0x02,
  kPenEntryOverride = 0x04,  // black-and-white colours stand in for its own
  kPenEntrySolid = 0x08,     // no pattern and no dithered colour
  kPenEntryPrivate = 0x10,   // the normal pen's objects are its own, not the cache's
};

constexpr int32 kNormalPen = 1;
constexpr int32 kNormalPenCopy = 2;
constexpr int32 kGrayOutPen = 3;
constexpr int32 kCurrentPen = -2;  // stands for the current pen where a pen is asked for
// The pen of the 50% grey pattern the control shapes and dialogs use.
extern int32 gGrayPatPen;

// A new pen: the template's state (-1: the default pen) with the masked
// fields from state. 0 for a bad template, a transfer mode outside 0..7,
// no memory, or a table already of 32,767 entries.
ZR_EXPORT int32 DNewPen(int32 templatePen, int32 mask, const PenState *state);
// Frees a pen of index 2 or more: 0.
ZR_EXPORT MgErr DDestroyPen(int32 pen);
// The masked fields of a pen (kCurrentPen: the current one): 0, or 18
// for no such pen.
ZR_EXPORT MgErr DGetPenState(int32 pen, int32 mask, PenState *state);
// Changes the masked fields of a pen of index 2 or more: 0, or 18 for no
// such pen or a transfer mode outside 0..7 (the pen unchanged).
ZR_EXPORT MgErr DSetPenState(int32 pen, int32 mask, const PenState *state);

struct SavedPen {
  int32 pen;
  DColor colour;  // the normal pen's
};
ZR_EXPORT void DSaveCurPen(SavedPen *saved);
ZR_EXPORT void DRestoreCurPen(const SavedPen *saved);
// The port's device context changed: the next selection selects all.
ZR_EXPORT void DForgetCurPen(void);
// Rebuilds the objects of pens whose system colours changed.
ZR_EXPORT void DRefreshSystemColorPens(void);
// The device width of a pen size (scaled on printers).
ZR_EXPORT int16 DScalePenSize(int16 size);
// Selects the pen's objects, raster operation, fill mode, colours and
// brush origin into the port's context: 0, or 18 for no such pen.
MgErr DRealizePen(int32 pen);

// Start-up (the four pens, the stock objects) and shutdown (every object
// made deleted) of the drawing manager.
[[nodiscard]] MgErr DInitDrawMgr(void);
void DDisposeDrawMgr(void);

// The screen table's pen selections.
void HostSelectNormPen(DColor colour, DColor bwColour);
void HostSelectPen(int32 pen, DColor fore, DColor back);
