// Setting the colour of the selected text and of the typing style.
#include "ui/text/style_runs/style_run_table.h"

MgErr TXSetColorRange(TextRecHandle record, DColor colour, Bool32 resolve) {
  const TextRun outside = textrec::HeaderRun(record);
  const auto recolour = [&](DColor *c) {
    if (resolve)
      (void)DResolveColor(c);  // an invalid value is reported and cut to its colour bits
    else
      *c = colour;
  };
  recolour(&textrec::HeaderRun(record).colour);
  int32 start, end;
  textruns::SelectionRange(record, &start, &end);
  return textruns::RestyleRange(record, start, end, outside, [&](const TextRun &run) {
    TextRun changed = run;
    recolour(&changed.colour);
    return changed;
  });
}
