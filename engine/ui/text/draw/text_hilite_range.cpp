// The selection highlight of a laid-out record: the part of the text
// between two offsets inverted line by line, or a caret bar for an empty
// range. What the line drawing needs to show a highlight again over text
// it has just drawn.
#include <algorithm>

#include "ui/text/layout/text_layout_parts.h"
#include "zr/colors.h"
#include "zr/draw.h"
#include "zr/text_chars.h"
#include "zr/text_draw.h"

namespace {

constexpr int32 kCaretWidth = 2;
constexpr uInt32 kRangeHighlight = 0x01000000;

// Where an offset shows: its line and the h at which it stands.
struct OffsetPlace {
  int32 line;
  int32 top;
  int32 h;
};

// An offset on a soft line break shows at the end of the line before it
// unless atLineStart places it at the start of the next.
OffsetPlace PlaceOf(TextRecHandle record, int32 offset, bool atLineStart) {
  int32 top = 0;
  const int32 i = textlayout::LineOfOffset(record, offset, atLineStart, &top);
  const LineEntry &line = textrec::Lines(textrec::LineTable(record))[i];
  const int32 width = textlayout::MeasureSpan(record, line.start, offset - line.start, nullptr);
  return OffsetPlace{i, top, textlayout::LineLeft(record, line) + width};
}

}  // namespace

void TXHiliteRange(TextRecHandle record, int32 from, Bool32 fromAtLineStart, int32 to, Bool32 toAtLineStart,
                   Bool32 noRotate) {
  const UHandle table = textrec::LineTable(record);
  if (!table) return;
  const int32 length = textrec::TextLength(record);
  from = std::clamp(from, int32(0), length);
  to = std::clamp(to, from, length);
  // Rects are worked out in the text's own orientation and turned onto
  // the port last; under noRotate the caller draws in that orientation.
  const bool turn = textrec::Rotated(record) && !noRotate;
  const Rect view = turn ? textlayout::UnrotatedView(record) : textrec::ViewRect(record);
  const LRect dest = textrec::DestRect(record);
  const int32 margin = TXMargin(record);

  DColor back = textrec::Background(record);
  DColor fore = textrec::HeaderRun(record).colour;
  if (back == kDTransparent) back = DColorToMIndex(fore, 1) == 1 ? 0xFFFFFF : 0x000000;
  if (fore == kDTransparent) fore = 0xFFFFFF;
  TextBWColours bw;
  TXBWColours(&bw);

  Point centre;
  RectCentroid(&textrec::ViewRect(record), &centre);
  const auto invert = [&](int32 top, int32 left, int32 bottom, int32 right, uInt32 kind) {
    Rect r{int16(std::max(top, int32(view.top))), int16(std::max(left, int32(view.left))),
           int16(std::min(bottom, int32(view.bottom))), int16(std::min(right, int32(view.right)))};
    if (DEmptyRect(&r)) return;
    if (turn) RotateRectAboutPt(&r, centre, textrec::Mode(record) & kTextModeRotatedCW);
    DHiliteRect(&r, back, fore, bw.background, kind);
  };

  const LineEntry *lines = textrec::Lines(table);
  const OffsetPlace start = PlaceOf(record, from, fromAtLineStart);
  if (from == to) {
    const int32 h = std::clamp(start.h, dest.left + 1, dest.right);
    invert(start.top, h - kCaretWidth, start.top + lines[start.line].height, h, 0);
    return;
  }
  const OffsetPlace end = PlaceOf(record, to, toAtLineStart);
  const int32 left = from == 0 ? start.h - margin - 1 : start.h;
  const int32 right = to == length ? end.h + margin : end.h;
  if (start.line == end.line) {
    invert(start.top, left, start.top + lines[start.line].height, right, kRangeHighlight);
    return;
  }
  invert(start.top, left, start.top + lines[start.line].height, dest.right + margin, kRangeHighlight);
  int32 top = start.top + lines[start.line].height;
  for (int32 i = start.line + 1; i < end.line; ++i) {
    invert(top, dest.left - margin - 1, top + lines[i].height, dest.right + margin, kRangeHighlight);
    top += lines[i].height;
  }
  invert(top, dest.left - margin - 1, top + lines[end.line].height, right, kRangeHighlight);
}
