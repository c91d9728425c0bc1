// Deleting the selected bytes of a text record.
#include <algorithm>
#include <cstring>

#include "ui/text/style_runs/style_run_table.h"
#include "zr/memory.h"
#include "zr/text_layout.h"

namespace textruns {

void DeleteRange(TextRecHandle record, int32 start, int32 end) {
  const int32 removed = end - start;
  if (removed > 0) {
    LStrHandle text = textrec::Text(record);
    const int32 length = (**text).cnt;
    memmove((**text).str + start, (**text).str + end, size_t(length - end));
    (**text).cnt = length - removed;
    TXMarkChanged(record, start, removed, 0);
    // A run inside the deleted bytes ends up at start, one after them
    // moves back with them.
    TextRun *runs = textrec::Runs(record);
    for (int32 i = 0, count = textrec::RunCount(record); i < count; ++i)
      if (runs[i].start > start) runs[i].start = start + runs[i].start - std::min(runs[i].start, end);
  }
  textrec::SelStart(record) = textrec::SelEnd(record) = start;
}

}  // namespace textruns

void TXDeleteSelection(TextRecHandle record) {
  int32 start, end;
  textruns::SelectionRange(record, &start, &end);
  textruns::DeleteRange(record, start, end);
  if (LStrHandle text = textrec::Text(record)) {
    // Giving bytes back cannot fail; a handle that stays larger is harmless.
    (void)AZSetHandleSize(reinterpret_cast<UHandle>(text), int32(sizeof(int32)) + (**text).cnt);
  }
  TXNormalizeRuns(record);
}
