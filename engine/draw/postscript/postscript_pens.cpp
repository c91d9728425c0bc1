// Pens of the PostScript table. They share the pen table and the current
// pen with the screen's pens, but realizing a pen means writing what
// changed since the pen written last: its colour ("setgray" or
// "setrgbcolor"), its dash and line cap, its width. Selecting the pen in
// force again writes nothing. A pen with a pattern paints through the
// prolog's fillpat, whose operands (colours, background, pattern) are kept
// ready in psPatternOperands.
#include <cmath>
#include <cstring>
#include <string>

#include "draw/pen_internal.h"
#include "draw/postscript/postscript_internal.h"
#include "editor/print_state.h"
#include "zr/colors.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/printf.h"

// Set while the pen in force has a pattern. PSSelectNormPen clears it, and PSSelectPen sets it
// from the pen entry and rebuilds psPatternOperands at the same time, so that flag and operands
// describe the same pen.
int32 psPatternFlag = 0;
char psPatternOperands[160];

namespace {
// A name here must be defined in the prolog with the same eight rows, because a match writes the
// name in place of the bytes.
struct NamedPattern {
  const char *name;
  uInt8 rows[8];
};
// The patterns the prolog defines.
constexpr NamedPattern kPrologPatterns[] = {
    {"graypatd", {0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}},
    {"ltgraypatd", {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}},
    {"dkgraypatd", {0x77, 0xdd, 0x77, 0xdd, 0x77, 0xdd, 0x77, 0xdd}},
    {"diag44patd", {0xf0, 0xe1, 0xc3, 0x87, 0x0f, 0x1e, 0x3c, 0x78}},
    {"diag22patd", {0xcc, 0x99, 0x33, 0x66, 0xcc, 0x99, 0x33, 0x66}},
    {"diag53patd", {0xF1, 0xE3, 0xC7, 0x8F, 0x1F, 0x3E, 0x7C, 0xF8}},
    {"diagX53patd", {0x09, 0x12, 0x24, 0x48, 0x90, 0x21, 0x42, 0x84}},
    {"selectpatd", {0x33, 0x55, 0xaa, 0xcc, 0x33, 0x55, 0xaa, 0xcc}},
};

void Channels(DColor c, float *r, float *g, float *b) {
  (void)DResolveColor(&c);
  *r = float((c >> 16) & 0xFF) / 255.0f;
  *g = float((c >> 8) & 0xFF) / 255.0f;
  *b = float(c & 0xFF) / 255.0f;
}

// Builds the last four operands of fillpat in the order it pops them back: foreground, background,
// whether the background is painted, pattern. Mode 0 gives "true", so the pattern's zero bits are
// painted in the background colour; any other mode leaves them untouched.
void BuildPatternOperands(const PenEntry &pen) {
  float r, g, b;
  Channels(pen.foreColor, &r, &g, &b);
  int32 n = SPrintf(psPatternOperands, "%.;[%.2{fS}f %.2{fS}f %.2{fS}f]", &r, &g, &b);
  Channels(pen.backColor, &r, &g, &b);
  n += SPrintf(psPatternOperands + n, "%.;[%.2{fS}f %.2{fS}f %.2{fS}f] ", &r, &g, &b);
  n += SPrintf(psPatternOperands + n, pen.mode == 0 ? "true " : "false ");
  for (const NamedPattern &p : kPrologPatterns)
    if (std::memcmp(p.rows, pen.pattern, 8) == 0) {
      SPrintf(psPatternOperands + n, "%s", p.name);
      return;
    }
  // A pattern the prolog has no name for is written as a hexadecimal string, high digit first:
  // rows of 0x80 followed by seven zeros become <8000000000000000>.
  static const char kHexDigits[] = "0123456789ABCDEF";
  psPatternOperands[n++] = '<';
  for (int32 i = 0; i < 8; ++i) {
    psPatternOperands[n++] = kHexDigits[pen.pattern[i] >> 4];
    psPatternOperands[n++] = kHexDigits[pen.pattern[i] & 15];
  }
  psPatternOperands[n++] = '>';
  psPatternOperands[n] = 0;
}

int32 Ceil(float x) { return int32(std::ceil(x)); }

// Lengths are scaled by the line unit, so with u = 4 style 1 gives [48 16] and any style above 3
// gives [32 8 8 8 8 8]. Dashes get butt caps, since round caps would lengthen each dash into the
// gaps; solid lines get round ones.
void AppendDash(std::string *text, int32 style, float u) {
  char part[96];
  switch (style) {
    case 0: SPrintf(part, "[] 0 setdash "); break;
    case 1: SPrintf(part, "[%d %d] 0 setdash ", Ceil(12 * u), Ceil(4 * u)); break;
    case 2: SPrintf(part, "[%d %d] 0 setdash ", Ceil(2 * u), Ceil(2 * u)); break;
    case 3: SPrintf(part, "[%d %d %d %d] 0 setdash ", Ceil(8 * u), Ceil(4 * u), Ceil(2 * u), Ceil(4 * u)); break;
    default: {
      const int32 d = Ceil(2 * u);
      SPrintf(part, "[%d %d %d %d %d %d] 0 setdash ", Ceil(8 * u), d, d, d, d, d);
      break;
    }
  }
  *text += part;
  *text += style == 0 ? "1 setlinecap " : "0 setlinecap ";
}

void WriteLine(std::string *text) {
  // When nothing changed, no line goes out at all, not even an empty one.
  if (text->empty()) return;
  *text += kPSLineEnd;
  PSWrite(text->c_str());
}
}  // namespace

void PSColorText(DColor colour, char *buffer, int32 withOperator) {
  (void)DResolveColor(&colour);
  // Black and white need one operand, every other colour three, greys included: 0x808080 goes out
  // as three equal channels for setrgbcolor. Without the operator, the caller has to allow for
  // either count.
  if (colour == 0 || colour == 0xFFFFFF) {
    SPrintf(buffer, "%s%s", colour == 0 ? "0 " : "1 ", withOperator ? "setgray " : "");
    return;
  }
  float r, g, b;
  Channels(colour, &r, &g, &b);
  int32 n = 0;
  for (const float c : {r, g, b}) {
    n += PSPutFixed(buffer + n, c, 4);
    buffer[n++] = ' ';
  }
  std::strcpy(buffer + n, withOperator ? "setrgbcolor " : "");
}

// The unit is 1 unless the port has the printer's own resolution. Then it is the whole number of
// dots in a point, the smaller of the two directions: 600 by 300 gives 8 and 4, so 4.
float PSLineUnit(void) {
  int32 h = 0, v = 0, ph = 0, pv = 0;
  DGetResolution(&h, &v, 0);
  GetPrinterResolution(&pv, &ph);
  if (h != ph || v != pv) return 1;
  const int32 uh = h / 72, uv = v / 72;
  return float(uh < uv ? uh : uv);
}

void PSSelectNormPen(DColor colour, DColor bwColour) {
  if (!gPens.table) return;
  // This is set before the early returns, because going transparent and back to the same colour
  // changes nothing in the output, yet the shapes must see the new state.
  gPens.penTransparent = colour == kDTransparent;
  if (gPens.penTransparent && gPens.curPen == kNormalPen) return;
  PenEntry &normal = Pen(kNormalPen);
  const DColor c = gPens.penTransparent ? normal.foreColor : PSIsBW() ? bwColour : colour;
  if (gPens.curPen == kNormalPen && c == normal.foreColor) return;
  const bool known = PenInTable(gPens.curPen);
  std::string text;
  char part[96];
  // Without a known current pen there is nothing to compare with, so colour, dash and width are
  // all written.
  if (!known || c != Pen(gPens.curPen).foreColor) {
    PSColorText(c, part, 1);
    text += part;
  }
  if (!known || Pen(gPens.curPen).style != 0) text += "[] 0 setdash 1 setlinecap ";
  psPatternFlag = 0;
  if (!known || Pen(gPens.curPen).size != 1) {
    SPrintf(part, "%.;%.1f setlinewidth ", double(PSLineUnit()));
    text += part;
  }
  WriteLine(&text);
  gPens.curPen = kNormalPen;
  // The stored colour changes only after the comparisons above, which may be reading this same
  // entry. A transparent selection keeps the old colour, the one the output still has.
  if (!gPens.penTransparent) normal.foreColor = c;
}

void PSSelectPen(int32 pen, DColor fore, DColor back) {
  if (!gPens.table) return;
  if (pen == kCurrentPen && gPens.curPen == kNormalPen) {
    const DColor own = Pen(kNormalPen).foreColor;
    PSSelectNormPen(gPens.penTransparent ? kDTransparent : own, own);
    return;
  }
  if (pen == kCurrentPen) pen = gPens.curPen;
  gPens.penTransparent = 0;
  if (pen < kNormalPenCopy || !PenInTable(pen)) {
    DInternalWarn("invalid pen was selected");
    gPens.curPen = 0;
    return;
  }
  PenEntry &entry = Pen(pen);
  // The black-and-white override follows the printer's depth.
  if (PSIsBW()) {
    // The entry's own colours are saved only on the first override; saving again would replace
    // them with the override colours, and a colour port could not get them back.
    if (!(entry.flags & kPenEntryOverride)) {
      entry.savedForeColor = entry.foreColor;
      entry.savedBackColor = entry.backColor;
      entry.flags |= kPenEntryOverride;
    }
    // The current pen is forgotten because it may be this very entry: compared with itself after
    // the update, it would show no difference and the new colour would not be written.
    if (entry.foreColor != fore || entry.backColor != back) gPens.curPen = 0;
    entry.foreColor = fore;
    entry.backColor = back;
  } else if (entry.flags & kPenEntryOverride) {
    entry.foreColor = entry.savedForeColor;
    entry.backColor = entry.savedBackColor;
    entry.flags &= uInt16(~kPenEntryOverride);
    gPens.curPen = 0;
  }
  if (pen == gPens.curPen && !(entry.flags & kPenEntryChanged)) return;
  entry.flags &= uInt16(~kPenEntryChanged);
  psPatternFlag = PenPatternSolid(entry) ? 0 : 1;
  if (psPatternFlag) BuildPatternOperands(entry);
  const bool known = PenInTable(gPens.curPen);
  const PenEntry *previous = known ? &Pen(gPens.curPen) : nullptr;
  std::string text;
  char part[96];
  if (!previous || previous->foreColor != entry.foreColor) {
    PSColorText(entry.foreColor, part, 1);
    text += part;
  }
  const float u = PSLineUnit();
  if (!previous || previous->style != entry.style) AppendDash(&text, entry.style, u);
  if (!previous || previous->size != entry.size) {
    // A pen of size 0 is a hairline of fixed width, not scaled by the line unit. Other sizes are:
    // size 2 with a unit of 4 gives 8.
    if (entry.size == 0)
      SPrintf(part, ".2 setlinewidth ");
    else
      SPrintf(part, "%.;%.1f setlinewidth ", double(float(entry.size) * u));
    text += part;
  }
  gPens.curPen = pen;
  WriteLine(&text);
}
