// Finding the style run that styles a byte offset of a text record.
#include "ui/text/text_record_fields.h"
#include "zr/debug.h"
#include "zr/text_record.h"

int32 GetFontRunIndex(TextRecHandle record, int32 offset) {
  const int32 count = textrec::RunCount(record);
  if (count < 1) {
    DPrintf("Must be more than 1 font run to use GetFontRunIndex");
    return 0;
  }
  // Starts increase: the last run starting at or before the offset.
  const TextRun *runs = textrec::Runs(record);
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
  if (textrec::RunCount(record) < 2) return &textrec::HeaderRun(record);
  return textrec::Runs(record) + GetFontRunIndex(record, offset);
}
