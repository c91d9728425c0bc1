// Where runs and lines begin and end around an offset: the limits that
// word scans stop at, and the piece of one line and one run that holds an
// offset. Line starts and run starts both increase, so each lookup is a
// binary search for the last start at or before a position.
#include <algorithm>

#include "ui/text/text_record_fields.h"
#include "zr/debug.h"
#include "zr/text_chars.h"

namespace {
// The index of the last of count increasing starts that is <= position,
// or -1 when the first is already past it.
template <typename Entry>
int32 BoundsLastStartAtOrBefore(const Entry *entries, int32 count, int32 position) {
  int32 low = 0, high = count;  // the answer + 1 lies in [low, high]
  while (low < high) {
    const int32 middle = low + (high - low) / 2;
    if (entries[middle].start <= position)
      low = middle + 1;
    else
      high = middle;
  }
  return low - 1;
}

void BoundsCheckOffset(TextRecHandle record, int32 offset) {
  if (offset < 0 || offset > textrec::TextLength(record)) DAbort("Index to text pointer out of range");
}

UHandle BoundsLineTable(TextRecHandle record) {
  const UHandle table = textrec::LineTable(record);
  if (!table) DAbort("Line table not initialized");
  return table;
}

// The start of the entry after the one that holds position, else the end.
template <typename Entry>
int32 BoundsNextStart(const Entry *entries, int32 count, int32 position, int32 end) {
  const int32 next = BoundsLastStartAtOrBefore(entries, count, position) + 1;
  return next < count ? entries[next].start : end;
}
}  // namespace

int32 TXNextRunStart(TextRecHandle record, int32 offset) {
  BoundsCheckOffset(record, offset);
  return BoundsNextStart(textrec::Runs(record), textrec::RunCount(record), offset, textrec::TextLength(record));
}

int32 TXRunStartBefore(TextRecHandle record, int32 offset) {
  BoundsCheckOffset(record, offset);
  if (offset == 0) return 0;
  const int32 run = BoundsLastStartAtOrBefore(textrec::Runs(record), textrec::RunCount(record), offset - 1);
  return run > 0 ? textrec::Runs(record)[run].start : 0;
}

int32 TXLineStartBefore(TextRecHandle record, int32 offset) {
  BoundsCheckOffset(record, offset);
  const UHandle table = BoundsLineTable(record);
  if (offset == 0) return 0;
  const int32 line = BoundsLastStartAtOrBefore(textrec::Lines(table), textrec::LineHeader(table)->count, offset - 1);
  return line > 0 ? textrec::Lines(table)[line].start : 0;
}

int32 TXNextLineStart(TextRecHandle record, int32 offset) {
  BoundsCheckOffset(record, offset);
  const UHandle table = BoundsLineTable(record);
  return BoundsNextStart(textrec::Lines(table), textrec::LineHeader(table)->count, offset, textrec::TextLength(record));
}

FontIndex TXSegmentAt(TextRecHandle record, int32 offset, int32 *start, int32 *end) {
  const int32 length = textrec::TextLength(record);
  const UHandle table = textrec::LineTable(record);
  if (!table) {
    if (start) *start = 0;
    if (end) *end = length;
    return textrec::HeaderRun(record).font;
  }
  const FontIndex font = TRunAt(record, offset)->font;
  if (!start && !end) return font;
  const TextRun *runs = textrec::Runs(record);
  const int32 runCount = textrec::RunCount(record);
  const int32 run = BoundsLastStartAtOrBefore(runs, runCount, offset);
  const int32 runStart = run > 0 ? runs[run].start : 0;
  const int32 runEnd = BoundsNextStart(runs, runCount, offset, length);
  const LineEntry *lines = textrec::Lines(table);
  const int32 lineCount = textrec::LineHeader(table)->count;
  const int32 line = BoundsLastStartAtOrBefore(lines, lineCount, offset);
  const int32 lineStart = line > 0 ? lines[line].start : 0;
  const int32 lineEnd = BoundsNextStart(lines, lineCount, offset, length);
  if (start) *start = std::max(runStart, lineStart);
  if (end) *end = std::min(runEnd, lineEnd);
  return font;
}
