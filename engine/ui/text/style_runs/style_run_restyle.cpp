// Restyling a range of a text record's text: the runs are split at the
// range's ends and each run inside gets its new style.
#include "ui/text/style_runs/style_run_table.h"
#include "zr/fonts.h"

namespace textruns {

MgErr RestyleRange(TextRecHandle record, int32 start, int32 end, const TextRun &outside, const Restyle &restyle) {
  if (textrec::RunCount(record) == 0) {
    if (start == 0 && end == textrec::TextLength(record)) return kErrNone;
    // Before, inside and after the range; normalisation drops the empty
    // ones, so an empty range leaves the text in its old style.
    if (MgErr err = Reserve(record, 3)) return err;
    TextRun inside = outside;
    inside.start = start;
    inside.font = TDupFont(outside.font);
    InsertAt(record, 0, TextRun{0, TDupFont(outside.font), outside.colour});
    InsertAt(record, 1, restyle(inside));
    InsertAt(record, 2, TextRun{end, TDupFont(outside.font), outside.colour});
  } else {
    if (start == end) return kErrNone;
    int32 first, last;
    if (MgErr err = CreateSpaceForFRs(record, 0, start, end, &first, &last)) return err;
    for (int32 i = first; i <= last; ++i) {
      const TextRun old = textrec::Runs(record)[i];
      const TextRun changed = restyle(old);
      textrec::Runs(record)[i] = changed;
    }
  }
  TXNormalizeRuns(record);
  return kErrNone;
}

}  // namespace textruns
