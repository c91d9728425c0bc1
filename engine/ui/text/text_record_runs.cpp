// The style runs and fonts of a text record as its owners see them, and
// its small state queries.
#include "ui/fonts/font_table.h"
#include "ui/text/chars/text_char_kind.h"
#include "ui/text/text_record_fields.h"
#include "zr/draw.h"
#include "zr/text_layout.h"
#include "zr/text_style_runs.h"

// Answers queries about a record's style runs, fonts and flags, and sets fonts over the selection
// or a given range. Each public function asks BeginOperation first and gives a fixed answer or
// kErrArg when it refuses the record. With a run count of 0 the header run alone styles the text.
// Both font setters go through SetFontOverSelection and redraw only when asked and a line table
// exists.
int32 TGetNStyleRuns(TextRecHandle record) { return textrec::BeginOperation(record) ? textrec::RunCount(record) : 0; }

// Any output pointer may be null. The font is handed out without a reference of its own, unlike
// TGetFont's.
void TGetStyleRun(TextRecHandle record, int32 index, FontIndex *font, DColor *colour, int32 *start, int32 *end) {
  TextRun run{0, gAppFont, 0xFFFFFF};
  int32 runEnd = 0;
  if (textrec::BeginOperation(record)) {
    const int32 count = textrec::RunCount(record);
    const int32 length = textrec::TextLength(record);
    if (count == 0) {
      run = textrec::HeaderRun(record);
      runEnd = length;
    } else {
      // An index out of range is clamped: with 3 runs, -1 reads run 0 and 7 reads run 2.
      index = index < 0 ? 0 : index >= count ? count - 1 : index;
      run = textrec::Runs(record)[index];
      // A run stores only its start, so its end is the next run's start: runs at 0, 5 and 9 in 12
      // bytes end at 5, 9 and 12.
      runEnd = index + 1 < count ? textrec::Runs(record)[index + 1].start : length;
    }
  }
  if (font) *font = run.font;
  if (colour) *colour = run.colour;
  if (start) *start = run.start;
  if (end) *end = runEnd;
}

// The caller owns a reference in either case, the fallback to gAppFont included.
FontIndex TGetFont(TextRecHandle record) {
  if (!textrec::BeginOperation(record)) return FontAddRef(gAppFont);
  return FontAddRef(FontOrAppFont(textrec::HeaderRun(record).font));
}

namespace textops {

// Moves the dest rect's sides in by the margin (out for a negative one).
void InsetDestByMargin(TextRecHandle record, int32 margin) {
  LRect &dest = textrec::DestRect(record);
  dest.left += margin;
  dest.right -= margin;
}

// Applies the font over the selection, keeping a margin that follows the
// font at offset 0 right in the dest rect.
MgErr SetFontOverSelection(TextRecHandle record, FontIndex font, int32 mask) {
  const bool margin = textrec::Mode(record) & kTextModeMargin;
  // The old margin must come out before the font changes, since TXMargin answers for the new font
  // afterwards. If it goes from 4 to 6, the sides move out 4, then in 6.
  if (margin) InsetDestByMargin(record, -TXMargin(record));
  const MgErr err = TXSetFontRange(record, font, mask);
  if (margin) InsetDestByMargin(record, TXMargin(record));
  textrec::ClearGoalH(record);
  return err;
}

}  // namespace textops

MgErr TSetFont(TextRecHandle record, FontIndex font, int32 mask, Bool32 draw) {
  if (!textrec::BeginOperation(record)) return kErrArg;
  const MgErr err = textops::SetFontOverSelection(record, font, mask);
  if (draw && textrec::LineTable(record)) TDraw(record);
  return err;
}

MgErr TSetFontOfRange(TextRecHandle record, FontIndex font, int32 start, int32 end, int32 mask, Bool32 draw) {
  if (!textrec::BeginOperation(record)) return kErrArg;
  // The font goes over the selection, so the range is selected for the call and the caller's
  // selection put back, even on an error.
  const int32 selStart = textrec::SelStart(record), selEnd = textrec::SelEnd(record);
  TSelectText(record, start, end);
  const MgErr err = textops::SetFontOverSelection(record, font, mask);
  TSelectText(record, selStart, selEnd);
  if (draw && textrec::LineTable(record)) TDraw(record);
  return err;
}

Bool32 TIsActive(TextRecHandle record) {
  return textrec::BeginOperation(record) && (textrec::Flags(record) & kTextRecActive) ? 1 : 0;
}

Bool32 THasUnicodeRun(TextRecHandle record) {
  if (!textrec::BeginOperation(record)) return 0;
  const int32 count = textrec::RunCount(record);
  if (count <= 1) return TextCharKindOf(textrec::HeaderRun(record).font) == TextCharKind::kUnicode;
  for (int32 i = 0; i < count; ++i)
    if (TextCharKindOf(textrec::Runs(record)[i].font) == TextCharKind::kUnicode) return 1;
  return 0;
}

Bool32 TIsCollapsed(TextRecHandle record) {
  return !textrec::BeginOperation(record) || (textrec::Flags(record) & kTextRecCollapsed) ? 1 : 0;
}
