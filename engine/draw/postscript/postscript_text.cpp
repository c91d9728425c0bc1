// Text boxes on PostScript pages. The text is measured with the font on
// the screen and written as the operands of the prolog's drawText, which
// stretches the printer's font to exactly that width, so printed text
// takes the room it takes on the panel. The font is assigned before, and
// only when it changed.
#include <cstring>

#include "draw/postscript/postscript_internal.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/fonts.h"
#include "zr/geometry.h"
#include "zr/memory.h"
#include "zr/pens.h"
#include "zr/text.h"
#include "zr/text_record.h"

namespace {
constexpr int32 kTextPiece = 200;

void PaintBack(const Rect *rect, DColor back, DColor bwBack) {
  SavedPen saved{};
  DSaveCurPen(&saved);
  DSelectNormPen(back, bwBack);
  DPaintRect(rect);
  DRestoreCurPen(&saved);
}
}  // namespace

int32 PSTextRotation(uInt32 flags) {
  // The page's y grows downwards, so a positive angle turns clockwise.
  if (flags & kTextModeRotatedCW) return 90;
  if (flags & kTextModeRotatedCCW) return -90;
  return 0;
}

PSFontMeasures PSMeasuresOfFont(FontIndex font) {
  PSFontMeasures m;
  uInt8 name[256] = {0};
  int32 weight = 0;
  (void)TGetFontInfo(font, name, &m.size, &m.style, &weight);
  (void)TGetFontMetrics(font, &m.ascent, &m.descent, &m.leading);
  if (m.size < 0) m.size = int16(-m.size);
  m.style &= kFontLowStyles;
  return m;
}

void PSDimTextColours(uInt32 flags, DColor back, DColor *fore, DColor *bwFore) {
  if ((flags & kTextModeEditLevelMask) != kPSDimmedLevel) return;
  // The dimmed colour would not show on a black-and-white printer over a
  // transparent back or one of that very colour: the text is black there.
  if (PSIsBW() && (back == kDTransparent || back == kPSDimmedColour))
    *fore = *bwFore = 0;
  else
    *fore = *bwFore = kPSDimmedColour;
}

void PSWriteStringStart(const uInt8 *escaped, int32 length) {
  PSWrite("(");
  char piece[kTextPiece + 1];
  for (int32 at = 0; at < length; at += kTextPiece) {
    const int32 n = length - at < kTextPiece ? length - at : kTextPiece;
    std::memcpy(piece, escaped + at, size_t(n));
    piece[n] = 0;
    PSWrite(piece);
  }
}

void PSTextBox(const Rect *rect, uInt32 flags, const uInt8 *text, int32 length, FontIndex font, DColor fore,
               DColor back, DColor bwFore, DColor bwBack) {
  PSUpdateClip();
  if (flags & 0xC0) DInternalWarn("vertical justification in TBox!!");
  if (length == 0 || (length == 1 && text && text[0] == 0) || !text) {
    if (back != kDTransparent) PaintBack(rect, back, bwBack);
    return;
  }
  const uInt32 mode = flags & kTextModeKindMask;
  if (mode != kTextKindSingleLine && mode != 8) {
    // Every other layout is drawn through a temporary record; an autosized
    // one would change its own rect on every drawing, so it is laid out as
    // a plain box.
    if (mode == kTextKindAutosize) {
      DInternalWarn("TBox and autosize can cause infinite inval loop");
      flags &= ~uInt32(kTextModeKindMask);
    }
    const TextRecHandle record = TNew(rect, flags, text, length, font, fore, back);
    if (!record) return;
    TDraw(record);
    TDispose(record);
    return;
  }
  if (back != kDTransparent) PaintBack(rect, back, bwBack);
  PSDimTextColours(flags, back, &fore, &bwFore);
  DSelectNormPen(fore, bwFore);
  const PSFontMeasures measures = PSMeasuresOfFont(font);
  const int32 size = measures.size, ascent = measures.ascent, descent = measures.descent,
              leading = measures.leading, style = measures.style;
  const int32 total = leading + ascent + descent;
  TextSize measured{};
  TMeasureTextOS(text, length, font, &measured);
  const int32 k = mode == 8 && (flags & 0x30) != 0x10 ? 1 : 0;
  const int32 factor = (measured.width + k) * size;
  if (factor == 0) return;
  // Turned text is laid out in the rect turned a quarter about its centre
  // and drawn turned back about that centre.
  const int32 rotation = PSTextRotation(flags);
  Rect r = *rect;
  Point centre{0, 0};
  if (rotation) {
    RectCentroid(rect, &centre);
    RotateRect90(&r);
  }
  const int32 doClip = total > r.bottom - r.top || measured.width > r.right - r.left || (style & 0x07) ? 1 : 0;
  int32 escapedLength = length;
  UPtr escaped = PSEscapeString(text, &escapedLength);
  if (!escaped) return;
  PSAssignFont(font);
  PSWriteStringStart(escaped, escapedLength);
  (void)AZDisposePtr(escaped);
  PSWriteF(") %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld drawText%s", long(factor), long(size),
           long(ascent + descent), long(total), long(ascent), long(centre.h), long(centre.v), long(r.left), long(r.top),
           long(r.right), long(r.bottom), long(doClip), long(style), long(flags & 0x30), long(rotation), kPSLineEnd);
}
