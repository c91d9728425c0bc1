// Freeing a text record with what it owns.
#include "zr/memory.h"
#include "zr/text_record.h"

void TDispose(TextRecHandle record) {
  if (!record) return;
  const int32 size = DSGetHandleSize(record);
  if (size >= kTextRecRunsAt) {
    const int32 runs = *reinterpret_cast<const int32 *>(*record + kTextRecRunCountAt);
    const int32 held = runs >= 0 && runs <= (size - kTextRecRunsAt) / int32(sizeof(TextRun)) ? runs : 0;
    TDisposeFont(reinterpret_cast<const TextRun *>(*record + kTextRecHeaderRunAt)->font);
    for (int32 i = 0; i < held; ++i) TDisposeFont(reinterpret_cast<const TextRun *>(*record + kTextRecRunsAt)[i].font);
    if (UHandle lines = *reinterpret_cast<UHandle *>(*record + kTextRecLineTableAt)) AZDisposeHandle(lines);
  }
  const auto *header = reinterpret_cast<const TextRecHeader *>(*record);
  if (size >= kTextRecHeaderSize && header->text && !(header->flags & kTextRecSharedText))
    AZDisposeHandle(reinterpret_cast<UHandle>(header->text));
  DSDisposeHandle(record);
}
