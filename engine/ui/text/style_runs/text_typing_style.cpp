// Keeping the typing style (the header run) in step with the selection.
#include "ui/text/style_runs/style_run_table.h"
#include "zr/fonts.h"

void TXTypingStyleFromSelection(TextRecHandle record) {
  const int32 count = textrec::RunCount(record);
  if (count == 0) return;
  TextRun &header = textrec::HeaderRun(record);
  const FontIndex old = header.font;
  if (count == 1) {
    // The one run styles the whole text: it becomes the header run, with
    // its reference.
    header = textrec::Runs(record)[0];
    header.start = 0;
    textrec::RunCount(record) = 0;
    TDisposeFont(old);
    (void)textruns::Reserve(record, 0);  // giving bytes back cannot fail
    return;
  }
  const int32 selStart = textrec::SelStart(record);
  int32 index = GetFontRunIndex(record, selStart);
  // A caret at a run's start types in the style of the text before it.
  if (index > 0 && selStart == textrec::SelEnd(record) && textrec::Runs(record)[index].start == selStart) --index;
  const TextRun &run = textrec::Runs(record)[index];
  header.font = TDupFont(run.font);
  header.colour = run.colour;
  TDisposeFont(old);
}
