// Adding and removing style runs in a text record's block, and the
// selection as a range of its text.
#include "ui/text/style_runs/style_run_table.h"

#include <algorithm>
#include <cstring>

#include "zr/fonts.h"
#include "zr/memory.h"

namespace textruns {

// Ignores start, so TXNormalizeRuns can merge neighbouring runs that differ only in position.
bool SameStyle(const TextRun &a, const TextRun &b) {
  return a.colour == b.colour && TFontCompare(a.font, b.font, kTextRunFontMask) == 0;
}

MgErr Reserve(TextRecHandle record, int32 capacity) {
  // A capacity below the run count would cut off the last runs.
  return DSSetHandleSize(record, kTextRecRunsAt + capacity * int32(sizeof(TextRun)));
}

void InsertAt(TextRecHandle record, int32 index, const TextRun &run) {
  int32 &count = textrec::RunCount(record);
  TextRun *runs = textrec::Runs(record);
  // The shift comes before the copy, so run must not refer into this table. With 3 runs and index
  // 1, two move up; index 3 appends.
  memmove(runs + index + 1, runs + index, size_t(count - index) * sizeof(TextRun));
  runs[index] = run;
  ++count;
}

void RemoveAt(TextRecHandle record, int32 index) {
  int32 &count = textrec::RunCount(record);
  TextRun *runs = textrec::Runs(record);
  // Read first, because the shift overwrites this slot.
  const FontIndex font = runs[index].font;
  memmove(runs + index, runs + index + 1, size_t(count - index - 1) * sizeof(TextRun));
  --count;
  TDisposeFont(font);
}

void SelectionRange(TextRecHandle record, int32 *start, int32 *end) {
  // The end is clamped from the clamped start, so a reversed selection becomes empty: 8 and 3 in
  // 10 bytes give 8, 8.
  const int32 length = textrec::TextLength(record);
  *start = std::clamp(textrec::SelStart(record), 0, length);
  *end = std::clamp(textrec::SelEnd(record), *start, length);
}

}  // namespace textruns
