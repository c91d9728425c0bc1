// Restoring the style-run invariants of a text record after an edit.
#include "ui/text/style_runs/style_run_table.h"
#include "zr/memory.h"

void TXNormalizeRuns(TextRecHandle record) {
  using textruns::RemoveAt;
  const int32 length = textrec::TextLength(record);
  if (length == 0)
    while (textrec::RunCount(record) > 0) RemoveAt(record, textrec::RunCount(record) - 1);
  while (textrec::RunCount(record) > 0 && textrec::Runs(record)[0].start < 0) RemoveAt(record, 0);
  if (textrec::RunCount(record) > 0) textrec::Runs(record)[0].start = 0;

  // A run equal to the one before is merged into it; a run that does not
  // start after the one before is empty (or out of order) and goes.
  for (int32 i = 1; i < textrec::RunCount(record);) {
    const TextRun &before = textrec::Runs(record)[i - 1];
    const TextRun &run = textrec::Runs(record)[i];
    if (before.start < run.start) {
      if (textruns::SameStyle(before, run))
        RemoveAt(record, i);
      else
        ++i;
    } else {
      RemoveAt(record, i - 1);
      if (i > 1) --i;
    }
  }

  while (textrec::RunCount(record) > 0 && textrec::Runs(record)[textrec::RunCount(record) - 1].start >= length)
    RemoveAt(record, textrec::RunCount(record) - 1);
  if (textrec::RunCount(record) == 1 && textruns::SameStyle(textrec::Runs(record)[0], textrec::HeaderRun(record)))
    RemoveAt(record, 0);
  // Giving bytes back cannot fail; a block that stays larger is harmless.
  (void)textruns::Reserve(record, textrec::RunCount(record));
}
