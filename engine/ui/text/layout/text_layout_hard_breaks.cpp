// Lines that end only at line-end characters (kinds 2, 3, 5 and 6): one
// line per paragraph, one per character in stacked text, the whole text
// as one line in hex display. The lines are counted first so that the
// table is made to size.
#include <algorithm>
#include <vector>

#include "ui/text/layout/text_layout_parts.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/text_chars.h"

namespace textlayout {
namespace {

// A line found by the scan: where it starts, where its shown text ends
// (before the break characters) and where its words end (before the blanks
// that precede the break).
struct HardLine {
  int32 start;
  int32 contentEnd;
  int32 wordsEnd;
};

std::vector<HardLine> FindHardLines(TextRecHandle record, bool wholeText, bool stacked) {
  const int32 length = textrec::TextLength(record);
  const uInt8 *bytes = textrec::TextBytes(record);
  std::vector<HardLine> lines;
  if (length == 0) return lines;
  if (wholeText) return {HardLine{0, length, length}};
  RunCursor runs(record);
  int32 at = 0;
  while (at < length) {
    HardLine line{at, at, at};
    if (stacked) {
      at = std::min(TNextCharPos(bytes, at, runs.FontFor(at)), length);
      line.contentEnd = line.wordsEnd = at;
      lines.push_back(line);
      continue;
    }
    while (at < length) {
      const FontIndex font = runs.FontFor(at);
      if (TXIsLineEnd(bytes + at, font)) break;
      const bool blank = TXIsBlank(bytes + at, font);
      at = std::min(TNextCharPos(bytes, at, font), length);
      if (!blank) line.wordsEnd = at;
    }
    line.contentEnd = at;
    at = SkipLineEnd(record, at, &runs);
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

bool LayOutHardBreakLines(TextRecHandle record) {
  const uInt32 mode = textrec::Mode(record);
  const uInt32 kind = textrec::Kind(record);
  const bool hex = mode & kTextModeHex;
  const bool stacked = kind == kTextKindStacked || kind == kTextKindStackedAutosize;
  const int32 length = textrec::TextLength(record);
  const std::vector<HardLine> found = FindHardLines(record, hex, stacked);
  const bool endsWithBreak = !found.empty() && found.back().contentEnd < length;
  const bool finalEmptyLine = length == 0 || (!hex && !stacked && endsWithBreak);
  const int32 count = int32(found.size()) + (finalEmptyLine ? 1 : 0);

  UHandle table = textrec::LineTable(record);
  if (!table) {
    table = NewLineTable(count);
    if (!table) {
      DInternalWarn("Couldn't allocate lt");
      return false;
    }
    textrec::LineTable(record) = table;
    textrec::LineHeader(table)->goalH = kNoGoalH;
  } else if (SetLineCapacity(table, count) != kErrNone) {
    DInternalWarn("Couldn't resize lt");
    return false;
  }

  {
    LRect &dest = textrec::DestRect(record);
    dest.bottom = dest.top;
    dest.right = dest.left;
  }
  for (int32 i = 0; i < int32(found.size()); ++i) {
    const HardLine &line = found[size_t(i)];
    LineEntry entry{line.start, 0, 0, 0, 0};
    TXMeasureRange(record, &entry, line.contentEnd - line.start);
    entry.widthWithoutBlanks = entry.width;
    if (!hex && !stacked && line.wordsEnd < line.contentEnd)
      entry.widthWithoutBlanks =
          int16(entry.width - MeasureSpan(record, line.wordsEnd, line.contentEnd - line.wordsEnd, nullptr));
    textrec::Lines(table)[i] = entry;
    LRect &d = textrec::DestRect(record);
    d.bottom += entry.height;
    d.right = std::max(d.right, d.left + entry.width);
  }
  if (finalEmptyLine) {
    const LineEntry entry = FinalEmptyLine(record);
    textrec::Lines(table)[count - 1] = entry;
    textrec::DestRect(record).bottom += entry.height;
  }
  textrec::LineHeader(table)->count = count;
  return true;
}

}  // namespace textlayout
