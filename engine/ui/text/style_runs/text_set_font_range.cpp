// Changing the font of the selected text and of the typing style.
#include "ui/text/style_runs/style_run_table.h"
#include "zr/fonts.h"
#include "zr/text_layout.h"

namespace {
int32 LowStyles(FontIndex font) {
  int32 style = 0;
  (void)TGetFontInfo(font, nullptr, nullptr, &style, nullptr);
  return style & kFontLowStyles;
}

// The styles that the given font, the typing font and every run in
// [start, end) all have: a toggle turns these off and the others on.
int32 CommonStyles(TextRecHandle record, FontIndex font, int32 start, int32 end) {
  int32 common = LowStyles(font) & LowStyles(textrec::HeaderRun(record).font);
  const int32 count = textrec::RunCount(record);
  if (count == 0 || start == end) return common;
  for (int32 i = GetFontRunIndex(record, start); i < count && textrec::Runs(record)[i].start < end; ++i)
    common &= LowStyles(textrec::Runs(record)[i].font);
  return common;
}
}  // namespace

MgErr TXSetFontRange(TextRecHandle record, FontIndex font, int32 mask) {
  int32 start, end;
  textruns::SelectionRange(record, &start, &end);
  const bool toggle = (mask & kFontAddStyle) && (mask & kFontToggleStyle);
  const int32 keep = toggle ? CommonStyles(record, font, start, end) : 0;

  TextRun outside = textrec::HeaderRun(record);  // takes over the header's reference
  const FontIndex typing = TApplyFontChange(outside.font, font, mask, keep);
  textrec::HeaderRun(record).font = typing;
  TXMarkChanged(record, start, end - start, end - start);
  const MgErr err = textruns::RestyleRange(record, start, end, outside, [&](const TextRun &run) {
    TextRun changed = run;
    changed.font = TApplyFontChange(run.font, font, mask, keep);
    TDisposeFont(run.font);
    return changed;
  });
  TDisposeFont(outside.font);
  return err;
}
