// A text record's mode and colours.
#include "ui/text/layout/text_layout_parts.h"
#include "zr/draw.h"
#include "zr/geometry.h"
#include "zr/text_style_runs.h"

uInt32 TGetMode(TextRecHandle record) { return textrec::BeginOperation(record) ? textrec::Mode(record) : 0; }

namespace textops {

// The margin the record has with the margin bit set.
int32 MarginWhenOn(TextRecHandle record) {
  const uInt32 mode = textrec::Mode(record);
  textrec::Mode(record) = mode | kTextModeMargin;
  const int32 margin = TXMargin(record);
  textrec::Mode(record) = mode;
  return margin;
}

// Grows the view by the margin on both sides across the text (above and
// below when rotated); a negative margin shrinks it.
void GrowViewByMargin(TextRecHandle record, int32 margin, bool rotated) {
  Rect &view = textrec::ViewRect(record);
  if (rotated) {
    view.top = int16(view.top - margin);
    view.bottom = int16(view.bottom + margin);
  } else {
    view.left = int16(view.left - margin);
    view.right = int16(view.right + margin);
  }
}

// Every run (the whole text without runs) in the Unicode variant of its
// font; a run that cannot be converted stays as it was and ends the pass.
void ConvertRunsToUnicode(TextRecHandle record) {
  const int32 runs = textrec::RunCount(record) > 0 ? textrec::RunCount(record) : 1;
  for (int32 run = 0; run < runs; ++run)
    if (TXConvertRunToUnicode(record, run) != kErrNone) break;
  TXNormalizeRuns(record);
}

}  // namespace textops

void TSetMode(TextRecHandle record, uInt32 mode, Bool32 draw) {
  if (!textrec::BeginOperation(record)) return;
  const uInt32 old = textrec::Mode(record);
  if (mode == old) return;
  const uInt32 changed = old ^ mode;
  Rect kept = textlayout::RectWithScrollBars(record);

  uInt32 &flags = textrec::Flags(record);
  if ((changed & kTextModeKeepHighlight) && !((flags & kTextRecActive) && !(mode & kTextModeKeepHighlight))) {
    if (mode & kTextModeKeepHighlight)
      flags |= kTextRecHighlightShown;
    else
      flags &= ~kTextRecHighlightShown;
  }
  const uInt32 rotationChange = changed & (kTextModeRotatedCW | kTextModeRotatedCCW);
  if (rotationChange == kTextModeRotatedCW || rotationChange == kTextModeRotatedCCW) {
    // The box on screen turns with the text.
    RotateRect90(&kept);
    RotateRect90(&textrec::ViewRect(record));
  }
  const bool rotated = (mode & (kTextModeRotatedCW | kTextModeRotatedCCW)) != 0;
  if (changed & kTextModeMargin) {
    const int32 margin = textops::MarginWhenOn(record);
    textops::GrowViewByMargin(record, (mode & kTextModeMargin) ? margin : -margin, rotated);
  }
  if ((changed & kTextModeUnicode) && (mode & kTextModeUnicode)) textops::ConvertRunsToUnicode(record);

  textrec::Mode(record) = textrec::ModeWithoutBarsIfFitted(mode);
  constexpr uInt32 kViewBits =
      kTextModeJustifyMask | kTextModeVJustifyMask | 0x2 | kTextModeVScrollBar | kTextModeHScrollBar;
  if ((old ^ textrec::Mode(record)) & kViewBits) TXSetViewRect(record, &kept);
  TXMarkChanged(record, -1, 0, 0);
  if (draw) TDraw(record);
}

void TGetColors(TextRecHandle record, DColor *text, DColor *background) {
  if (!textrec::BeginOperation(record)) {
    if (text) *text = 0;
    if (background) *background = 0xFFFFFF;
    return;
  }
  if (text) *text = textrec::HeaderRun(record).colour;
  if (background) *background = textrec::Background(record);
}

MgErr TSetColors(TextRecHandle record, const DColor *text, const DColor *background, Bool32 draw) {
  if (!textrec::BeginOperation(record)) return kErrArg;
  if (!text && !background) return kErrNone;
  if (background) textrec::Background(record) = textrec::StoredBackground(*background);
  MgErr err = kErrNone;
  if (text) err = TXSetColorRange(record, *text, 0);
  if (draw && textrec::LineTable(record)) TDraw(record);
  return err;
}
