// Drawing a laid-out record line by line. Only the lines that meet the
// view are drawn; each line is cut at its style runs and every piece is
// written on the line's one baseline (line top + line ascent), so fonts of
// different ascents line up. A rotated record is drawn unrotated into an
// off-screen pixmap whose pixels are then turned onto the port.
#include <algorithm>

#include "draw/draw_services.h"
#include "platform/fonts.h"
#include "platform/gdi/gdi.h"
#include "ui/fonts/font_table.h"
#include "ui/text/draw/text_draw_parts.h"
#include "ui/text/layout/text_layout_parts.h"
#include "ui/text/text_record_fields.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/memory.h"
#include "zr/text_chars.h"
#include "zr/text_draw.h"

namespace {

// The start of the run after the offset, no further than end.
int32 NextRunStart(TextRecHandle record, int32 offset, int32 end) {
  return std::min(TXNextRunStart(record, offset), end);
}

// The run that styles the offset: the header run without runs.
TextRun RunOf(TextRecHandle record, int32 offset) {
  if (textrec::RunCount(record) == 0) return textrec::HeaderRun(record);
  return textrec::Runs(record)[GetFontRunIndex(record, offset)];
}

// Whether any run that the line [start, end) touches has an italic or
// underlined font, whose pixels may reach beyond the line's box.
bool LineHasOverhangingFont(TextRecHandle record, int32 start, int32 end) {
  int32 at = start;
  do {
    const FontEntry *entry = FontEntryAt(FontOrAppFont(RunOf(record, at).font));
    if (entry->style & (kFontItalic | kFontUnderline)) return true;
    at = NextRunStart(record, at, end);
  } while (at < end);
  return false;
}

// The piece without the line-end characters at its end.
int32 WithoutLineEnd(const uInt8 *bytes, int32 start, int32 end, FontIndex font, bool unicode) {
  const int32 step = unicode ? 2 : 1;
  for (int32 n = 0; n < 2 && end - step >= start && TXIsLineEnd(bytes + end - step, font); ++n) end -= step;
  return end;
}

}  // namespace

namespace textdraw {

void PaintBelowLines(TextRecHandle record, const Rect &view, int32 v) {
  const DColor background = textrec::Background(record);
  const bool transparent = background == kDTransparent;
  if (v >= view.bottom || (transparent && !(textrec::Flags(record) & kTextRecActive))) return;
  const Rect rest{int16(std::max(v, int32(view.top))), view.left, view.bottom, view.right};
  TextBWColours bw;
  TXBWColours(&bw);
  DColor fill = background;
  if (transparent) fill = DColorToMIndex(textrec::HeaderRun(record).colour, 1) == 1 ? 0xFFFFFF : 0x000000;
  PaintBox(rest, fill, bw.background);
}

}  // namespace textdraw

void TXDrawLinePiece(TextRecHandle record, const LineEntry *line, int32 lineTop, const uInt8 *bytes, int32 length) {
  const uInt32 mode = textrec::Mode(record);
  const Rect view = textrec::ViewRect(record);
  const LRect dest = textrec::DestRect(record);
  const DColor background = textrec::Background(record);
  const UHandle table = textrec::LineTable(record);
  const LineEntry *lines = textrec::Lines(table);
  const int32 index = int32(line - lines);
  const int32 start = std::clamp(line->start, int32(0), length);
  const int32 end =
      index + 1 < textrec::LineHeader(table)->count ? std::clamp(lines[index + 1].start, start, length) : length;
  const int32 lineBottom = lineTop + line->height;

  Rect box{int16(std::max(lineTop, int32(view.top))), view.left, int16(std::min(lineBottom, int32(view.bottom))),
           view.right};
  int32 h = dest.left;
  if (mode & kTextModeJustifyCentre)
    h += (dest.right - dest.left - line->widthWithoutBlanks) / 2;
  else if (mode & kTextModeJustifyRight)
    h = dest.right - line->width;
  h -= 1;

  const bool clipped = lineTop < view.top || lineBottom > view.bottom || line->width > view.right - view.left ||
                       h < view.left || h + line->width > view.right || LineHasOverhangingFont(record, start, end);
  TextBWColours bw;
  TXBWColours(&bw);
  textdraw::PaintBox(box, background, bw.background);

  const auto dc = platform::HDC(gPort.hdc);
  // Black-and-white ports show the pair, and so does a panel image with
  // transparency, whose masks must see the text as black.
  const bool bwColours = DIsBW() != 0 || IGetExportMode() == kExportPanelImage;
  const bool opaque = background != kDTransparent;
  const Rect osBox = DMapRectToOS(&box);
  const platform::RECT clip{osBox.left, osBox.top, osBox.right, osBox.bottom};
  for (int32 at = start; at < end;) {
    const int32 next = NextRunStart(record, at, end);
    const TextRun run = RunOf(record, at);
    const FontIndex font = FontOrAppFont(run.font);
    const FontEntry entry = *FontEntryAt(font);
    const bool unicode = entry.flags & kFontFlagUnicode;
    const int32 pieceEnd = mode & kTextModeHex ? next : WithoutLineEnd(bytes, at, next, font, unicode);
    if (pieceEnd > at) {
      const textdraw::ShownText text(mode, bytes + at, pieceEnd - at, font, unicode);
      (void)platform::SetTextColor(dc, DColorToColorRef(bwColours ? bw.text : run.colour));
      if (opaque) (void)platform::SetBkColor(dc, DColorToColorRef(bwColours ? bw.background : background));
      TSelectOSFont(gPort.hdc, entry.osFont);
      if (platform::GetBkMode(dc) != platform::TRANSPARENT) DInternalWarn("wrong bk mode");
      const Point osAt = PointOfPacked(DMapPtCoordsToOS(h, lineTop + line->ascent - entry.ascent));
      const uInt32 options = clipped ? platform::ETO_CLIPPED : 0;
      // The line's last piece needs no width: nothing is placed after it.
      if (next >= end)
        TXDrawStringUnmeasured(gPort.hdc, osAt.h, osAt.v, options, &clip, text.bytes(), text.length(), font);
      else
        h += TXDrawString(gPort.hdc, osAt.h, osAt.v, options, &clip, text.bytes(), text.length(), font);
    }
    at = next;
  }
}

void TXDrawLines(TextRecHandle record) {
  if (textrec::Flags(record) & kTextRecCollapsed) return;
  if (!textrec::LineTable(record)) {
    DInternalWarn("line table hasn't been computed");
    return;
  }
  const bool rotated = textrec::Rotated(record);
  const bool clockwise = textrec::Mode(record) & kTextModeRotatedCW;
  const Rect realView = textrec::ViewRect(record);
  // A rotated record is drawn in its own orientation: its view rect turned
  // for the drawing, put back afterwards.
  const Rect view = rotated ? textdraw::Turned(realView) : realView;
  const bool active = textrec::Flags(record) & kTextRecActive;
  const bool transparent = textrec::Background(record) == kDTransparent;
  const int32 passes = transparent && !active && rotated && IGetExportMode() == kExportPanelImage ? 2 : 1;
  SavedPen pen;
  DSaveCurPen(&pen);
  for (int32 pass = 1; pass <= passes; ++pass) {
    if (rotated) {
      if (TXRotatePrepare(&view, &realView, pass, transparent, clockwise) != kErrNone) break;
      textrec::ViewRect(record) = view;
    }
    const UHandle table = textrec::LineTable(record);
    const int32 count = textrec::LineHeader(table)->count;
    int32 v = textrec::DestRect(record).top;
    int32 i = view.top < view.bottom ? textlayout::PassBlocksAbove(textrec::Lines(table), count, view.top, &v) : 0;
    for (; i < count && v < view.bottom; ++i) {
      // The record's text and table stay put while lines are drawn: drawing
      // allocates only pointer blocks.
      const LineEntry line = textrec::Lines(table)[i];
      if (v + line.height > view.top)
        TXDrawLinePiece(record, &textrec::Lines(table)[i], v, textrec::TextBytes(record), textrec::TextLength(record));
      v += line.height;
    }
    textdraw::PaintBelowLines(record, view, v);
    if (textrec::Flags(record) & kTextRecHighlightShown)
      TXHiliteRange(record, textrec::SelStart(record), textrec::Flags(record) & kTextRecAnchorAtLineStart,
                    textrec::SelEnd(record), textrec::Flags(record) & kTextRecCaretAtLineStart, rotated);
    if (rotated) {
      textrec::ViewRect(record) = realView;
      TXRotateFinish(&realView, clockwise, pass);
    }
  }
  DRestoreCurPen(&pen);
}
