// Drawing a whole text record: the layout brought up to date only when the
// record needs more than one simple line, a collapsed record as its
// background, then either line by line or as one box.
#include "draw/pictures/picture_records.h"
#include "draw/screen_primitives.h"
#include "ui/fonts/font_table.h"
#include "ui/text/draw/text_draw_parts.h"
#include "ui/text/text_record_fields.h"
#include "zr/text_draw.h"
#include "zr/text_layout.h"

namespace {

// A record that is more than one unscrolled line of one style with
// nothing to highlight is drawn line by line.
bool DrawnByLines(TextRecHandle record) {
  const UHandle table = textrec::LineTable(record);
  if (!table) return false;
  const uInt32 kind = textrec::Kind(record);
  const int32 lines = textrec::LineHeader(table)->count;
  return (kind != kTextKindSingleLine && (lines > 1 || kind == kTextKindAutosize)) ||
         (textrec::Flags(record) & kTextRecActive) || (textrec::Mode(record) & kTextModeKeepHighlight) ||
         textrec::RunCount(record) > 1 || textrec::ViewRect(record).top != textrec::DestRect(record).top;
}

// The one line as a box of kind 8 over the view, in the font of its only
// run.
void DrawAsBox(TextRecHandle record) {
  const int32 length = textrec::TextLength(record);
  const TextRun run = textrec::RunCount(record) == 1 ? textrec::Runs(record)[0] : textrec::HeaderRun(record);
  FontIndex font = run.font;
  if (length > 0 && !FontIsLive(font)) {
    DInternalWarn("unexpected font in TBox");
    font = gAppFont;
  }
  TextBWColours bw;
  TXBWColours(&bw);
  const Rect view = textrec::ViewRect(record);
  const uInt32 mode = (textrec::Mode(record) & ~kTextModeKindMask) | 8;
  TBox(&view, mode, textrec::TextBytes(record), length, font, textrec::HeaderRun(record).colour,
       textrec::Background(record), bw.text, bw.background);
}

}  // namespace

void HostTDraw(TextRecHandle record) {
  if (!record) {
    DInternalWarn("passed null Text");
    return;
  }
  if (Recorded(kOpTDraw, record)) return;
  const uInt32 mode = textrec::Mode(record);
  if (textrec::Kind(record) != kTextKindSingleLine || textrec::RunCount(record) > 1 ||
      (mode & kTextModeKeepHighlight) || (textrec::Flags(record) & kTextRecActive))
    TXEnsureLayout(record);
  if (textrec::Flags(record) & kTextRecCollapsed) {
    TextBWColours bw;
    TXBWColours(&bw);
    textdraw::PaintBox(textrec::ViewRect(record), textrec::Background(record), bw.background);
    return;
  }
  if (DrawnByLines(record))
    TXDrawLines(record);
  else
    DrawAsBox(record);
}
