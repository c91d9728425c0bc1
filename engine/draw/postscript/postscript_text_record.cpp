// Text records on PostScript pages. A record of one simple line is written
// as a text box; any other (wrapped lines, autosizing, several style runs,
// a layout rect that is not the view) is written line by line and, within
// a line, run by run: each piece is measured with its screen font and
// placed where the screen puts it, so the printed record keeps the
// screen's layout. A line that does not fit the view is clipped to it.
// A turned record is written in its own orientation and turned back on the
// page by drawText, as the screen turns it; disabled text is dimmed as in
// a text box.
#include <algorithm>

#include "draw/postscript/postscript_internal.h"
#include "ui/fonts/font_table.h"
#include "ui/text/text_record_fields.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/fonts.h"
#include "zr/geometry.h"
#include "zr/memory.h"
#include "zr/pens.h"
#include "zr/text.h"
#include "zr/text_chars.h"
#include "zr/text_draw.h"
#include "zr/text_layout.h"

namespace {

// Paints the rect in the colour with the normal pen, the caller's pen
// kept; nothing for a transparent colour or an empty rect.
void PaintRecordBox(const Rect &rect, DColor colour, DColor bwColour) {
  if (colour == kDTransparent || DEmptyRect(&rect)) return;
  SavedPen saved{};
  DSaveCurPen(&saved);
  DSelectNormPen(colour, bwColour);
  DPaintRect(&rect);
  DRestoreCurPen(&saved);
}

// A record drawn line by line: several lines in a wrapping layout, the
// autosize layout, several style runs, or a layout rect that is not the
// view.
bool NeedsLines(TextRecHandle record) {
  const UHandle table = textrec::LineTable(record);
  const uInt32 kind = textrec::Kind(record);
  const int32 lines = table ? textrec::LineHeader(table)->count : 0;
  const Rect view = textrec::ViewRect(record);
  const LRect dest = textrec::DestRect(record);
  return (kind != kTextKindSingleLine && lines > 1) || kind == kTextKindAutosize || kind == kTextKindStackedAutosize ||
         textrec::RunCount(record) > 1 || dest.left != view.left || dest.top != view.top || dest.right != view.right ||
         dest.bottom != view.bottom;
}

// The run that styles the offset: the header run without runs.
TextRun PSRunAt(TextRecHandle record, int32 offset) {
  if (textrec::RunCount(record) == 0) return textrec::HeaderRun(record);
  return textrec::Runs(record)[GetFontRunIndex(record, offset)];
}

// The piece without the line-end characters at its end.
int32 PSWithoutLineEnd(const uInt8 *bytes, int32 start, int32 end, FontIndex font) {
  for (int32 n = 0; n < 2 && end - 1 >= start && TXIsLineEnd(bytes + end - 1, font); ++n) --end;
  return end;
}

}  // namespace

int32 PSDrawTextRun(TextRecHandle record, const LineEntry *line, int32 lineTop, int32 position, const uInt8 *text,
                    int32 length, const TextRun &run, const PSTextTurn &turn) {
  const FontIndex font = FontOrAppFont(run.font);
  const PSFontMeasures measures = PSMeasuresOfFont(font);
  const int32 size = measures.size, ascent = measures.ascent, descent = measures.descent,
              leading = measures.leading, style = measures.style;
  const uInt32 mode = textrec::Mode(record);
  UPtr shown = nullptr;
  if (mode & (kTextModePassword | kTextModeHex)) {
    int32 shownLength = length;
    shown = TXDisplayStr(mode, text, &shownLength, font);
    if (shown) {
      text = shown;
      length = shownLength;
    }
  }
  TextSize measured{};
  TMeasureTextOS(text, length, font, &measured);
  const int32 factor = measured.width * size;
  int32 escapedLength = length;
  UPtr escaped = factor ? PSEscapeString(text, &escapedLength) : nullptr;
  if (shown) DSDisposePtr(shown);
  if (!escaped) return measured.width;
  TextBWColours bw;
  TXBWColours(&bw);
  DColor fore = run.colour, bwFore = bw.text;
  PSDimTextColours(mode, textrec::Background(record), &fore, &bwFore);
  DSelectNormPen(fore, bwFore);
  PSAssignFont(font);
  // The piece's box: from the pen position as wide as the screen shows it,
  // its top placed so that every run's baseline is the line's.
  const int32 top = lineTop + line->ascent - ascent;
  const int32 total = leading + ascent + descent;
  PSWriteStringStart(escaped, escapedLength);
  (void)AZDisposePtr(escaped);
  PSWriteF(") %ld %ld %ld %ld %ld %ld  %ld %ld %ld %ld %ld  %ld %ld %ld %ld drawText %%ltrb %s", long(factor),
           long(size), long(ascent + descent), long(total), long(ascent), long(turn.centre.h), long(turn.centre.v),
           long(position), long(top), long(position + measured.width), long(top + line->height), 0L, long(style), 0L,
           long(turn.rotation), kPSLineEnd);
  return measured.width;
}

void PSDrawTextLines(TextRecHandle record) {
  const UHandle table = textrec::LineTable(record);
  if (!table) {
    DInternalWarn("No line table computed yet!");
    return;
  }
  // A turned record is laid out in its view turned about the centre; what
  // is written on the page is turned back.
  const Rect pageView = textrec::ViewRect(record);
  const uInt32 mode = textrec::Mode(record);
  PSTextTurn turn{PSTextRotation(mode), Point{0, 0}};
  Rect view = pageView;
  if (turn.rotation) {
    RectCentroid(&pageView, &turn.centre);
    RotateRect90(&view);
  }
  const auto onPage = [&turn](Rect box) {
    if (turn.rotation) RotateRectAboutPt(&box, turn.centre, turn.rotation > 0);
    return box;
  };
  const LRect dest = textrec::DestRect(record);
  const DColor background = textrec::Background(record);
  TextBWColours bw;
  TXBWColours(&bw);
  SavedPen saved{};
  DSaveCurPen(&saved);
  const int32 count = textrec::LineHeader(table)->count;
  int32 v = dest.top;
  for (int32 i = 0; i < count && v < view.bottom; ++i) {
    const LineEntry line = textrec::Lines(table)[i];
    const int32 lineTop = v;
    v += line.height;
    if (lineTop + line.height <= view.top) continue;
    const int32 length = textrec::TextLength(record);
    const int32 start = std::clamp(line.start, int32(0), length);
    const int32 end = i + 1 < count ? std::clamp(textrec::Lines(table)[i + 1].start, start, length) : length;
    // Where the line starts: as the screen places it.
    int32 h = dest.left;
    if (mode & kTextModeJustifyCentre)
      h += (dest.right - dest.left - line.widthWithoutBlanks) / 2;
    else if (mode & kTextModeJustifyRight)
      h = dest.right - line.width;
    h -= 1;
    const Rect box{int16(std::max(lineTop, int32(view.top))), view.left,
                   int16(std::min(lineTop + line.height, int32(view.bottom))), view.right};
    const Rect pageBox = onPage(box);
    PaintRecordBox(pageBox, background, bw.background);
    const bool clipped = lineTop < view.top || lineTop + line.height > view.bottom ||
                         line.width > view.right - view.left || h < view.left || h + line.width > view.right;
    if (clipped)
      PSWriteF("gsave %ld %ld %ld %ld rect clip%s", long(pageBox.left), long(pageBox.top), long(pageBox.right),
               long(pageBox.bottom), kPSLineEnd);
    for (int32 at = start; at < end;) {
      const int32 next = std::min(TXNextRunStart(record, at), end);
      const TextRun run = PSRunAt(record, at);
      const int32 pieceEnd =
          mode & kTextModeHex ? next : PSWithoutLineEnd(textrec::TextBytes(record), at, next, FontOrAppFont(run.font));
      if (pieceEnd > at) {
        // The text is copied: measuring and writing may move the record.
        const int32 n = pieceEnd - at;
        UPtr piece = AZNewPtr(n);
        if (!piece) break;
        std::copy_n(textrec::TextBytes(record) + at, n, piece);
        h += PSDrawTextRun(record, &line, lineTop, h, piece, n, run, turn);
        (void)AZDisposePtr(piece);
      }
      at = next;
    }
    if (clipped) {
      PSWriteF("grestore%s", kPSLineEnd);
      // The grestore put back the colour and line of the pen before the
      // gsave: the next selection is written again.
      DForgetCurPen();
    }
  }
  // Below the last line the view shows the record's background.
  if (v < view.bottom && (background != kDTransparent || (textrec::Flags(record) & kTextRecActive))) {
    const Rect rest{int16(std::max(v, int32(view.top))), view.left, view.bottom, view.right};
    DColor fill = background;
    if (fill == kDTransparent) fill = DColorToMIndex(textrec::HeaderRun(record).colour, 1) == 1 ? 0xFFFFFF : 0x000000;
    PaintRecordBox(onPage(rest), fill, bw.background);
  }
  DRestoreCurPen(&saved);
}

void PSTextDraw(UHandle handle) {
  const TextRecHandle record = TextRecHandle(handle);
  if (!record) {
    DInternalWarn("passed null Text");
    return;
  }
  TXEnsureLayout(record);
  if (textrec::Flags(record) & kTextRecCollapsed) {
    TextBWColours bw;
    TXBWColours(&bw);
    PaintRecordBox(textrec::ViewRect(record), textrec::Background(record), bw.background);
    return;
  }
  if (NeedsLines(record)) {
    PSDrawTextLines(record);
    return;
  }
  const int32 length = textrec::TextLength(record);
  const TextRun run = textrec::RunCount(record) == 1 ? textrec::Runs(record)[0] : textrec::HeaderRun(record);
  FontIndex font = run.font;
  if (!FontIsLive(font)) {
    DInternalWarn("unexpected font in TBox");
    font = gAppFont;
  }
  TextBWColours bw;
  TXBWColours(&bw);
  const Rect view = textrec::ViewRect(record);
  // The text is copied: the box's drawing may move the record.
  UPtr bytes = length > 0 ? AZNewPtr(length) : nullptr;
  if (length > 0 && !bytes) return;
  if (bytes) std::copy_n(textrec::TextBytes(record), length, bytes);
  // One line in a box whose last pixel column stays free, as on the screen.
  const uInt32 mode = (textrec::Mode(record) & ~uInt32(kTextModeKindMask)) | 8;
  TBox(&view, mode, bytes, length, font, run.colour, textrec::Background(record), bw.text, bw.background);
  if (bytes) (void)AZDisposePtr(bytes);
}
