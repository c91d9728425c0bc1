// Finding the style run that styles a byte offset of a text record.
#include "zr/debug.h"
#include "zr/text_record.h"

namespace {
int32 RunCount(TextRecHandle record) { return *reinterpret_cast<const int32 *>(*record + kTextRecRunCountAt); }
TextRun *Runs(TextRecHandle record) { return reinterpret_cast<TextRun *>(*record + kTextRecRunsAt); }
}  // namespace

int32 GetFontRunIndex(TextRecHandle record, int32 offset) {
  const int32 count = RunCount(record);
  if (count < 1) {
    DPrintf("Must be more than 1 font run to use GetFontRunIndex");
    return 0;
  }
  // Starts increase: the last run starting at or before the offset.
  const TextRun *runs = Runs(record);
  int32 low = 0, high = count - 1;
  while (low < high) {
    const int32 middle = low + (high - low + 1) / 2;
    if (runs[middle].start <= offset)
      low = middle;
    else
      high = middle - 1;
  }
  return low;
}

TextRun *TRunAt(TextRecHandle record, int32 offset) {
  if (RunCount(record) < 2) return reinterpret_cast<TextRun *>(*record + kTextRecHeaderRunAt);
  return Runs(record) + GetFontRunIndex(record, offset);
}
