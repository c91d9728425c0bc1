// Freeing a text record with what it owns.
#include "ui/text/text_record_fields.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/text_record.h"

void TDispose(TextRecHandle record) {
  gTextStatus = 0;
  if (!record) return;
  const int32 size = DSGetHandleSize(record);
  if (size >= kTextRecHeaderSize && (textrec::Flags(record) & kTextRecActive)) {
    DPrintf("### Disposing Active Text!");
    TDeactivate(record, 1);
  }
  if (size >= kTextRecRunsAt) {
    const int32 runs = textrec::RunCount(record);
    // The run count is believed only if that many runs fit in the block; otherwise no run font is
    // released, rather than reading past the block's end.
    const int32 held = runs >= 0 && runs <= (size - kTextRecRunsAt) / int32(sizeof(TextRun)) ? runs : 0;
    TDisposeFont(textrec::HeaderRun(record).font);
    for (int32 i = 0; i < held; ++i) TDisposeFont(textrec::Runs(record)[i].font);
    if (UHandle lines = textrec::LineTable(record)) AZDisposeHandle(lines);
  }
  // A shared text is left to its owner. A null text is skipped too, which TLoad relies on to leave
  // its caller's text alive after a failed load.
  if (size >= kTextRecHeaderSize && textrec::Text(record) && !(textrec::Flags(record) & kTextRecSharedText))
    AZDisposeHandle(reinterpret_cast<UHandle>(textrec::Text(record)));
  DSDisposeHandle(record);
}
