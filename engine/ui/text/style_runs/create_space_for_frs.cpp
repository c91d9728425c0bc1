// Splitting a text record's style runs so that a range begins and ends at
// run starts, the room for the runs a range edit adds.
#include "ui/text/style_runs/style_run_table.h"
#include "zr/debug.h"
#include "zr/fonts.h"

namespace {
// Makes a run start at offset, inside the text: the run that holds it is
// cut in two, the second piece taking a reference of its own.
void SplitRunsAt(TextRecHandle record, int32 offset) {
  if (offset <= 0 || offset >= textrec::TextLength(record)) return;
  const int32 index = GetFontRunIndex(record, offset);
  TextRun piece = textrec::Runs(record)[index];
  if (piece.start > offset) DAbort("f<0 in CreateSpaceForFRs");
  if (piece.start == offset) return;
  piece.start = offset;
  piece.font = TDupFont(piece.font);
  textruns::InsertAt(record, index + 1, piece);
}
}  // namespace

MgErr CreateSpaceForFRs(TextRecHandle record, int32 extra, int32 start, int32 end, int32 *first, int32 *last) {
  const int32 count = textrec::RunCount(record);
  if (MgErr err = textruns::Reserve(record, (count > 0 ? count : 1) + extra + 2)) return err;
  if (count == 0) {
    TextRun whole = textrec::HeaderRun(record);
    whole.start = 0;
    whole.font = TDupFont(whole.font);
    textruns::InsertAt(record, 0, whole);
  }
  SplitRunsAt(record, start);
  SplitRunsAt(record, end);
  *first = GetFontRunIndex(record, start);
  if (textrec::Runs(record)[*first].start < start) ++*first;  // start at or past the text's end
  *last = end > start ? GetFontRunIndex(record, end - 1) : *first - 1;
  return kErrNone;
}
