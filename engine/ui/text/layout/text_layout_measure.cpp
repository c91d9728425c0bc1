// Measuring text of a record across its style runs: each piece in its
// run's font, through TTextSize, in its display form under password or hex
// display. A line's height is the largest ascent plus the largest descent
// and leading of the fonts it touches.
#include <algorithm>

#include "ui/fonts/font_table.h"
#include "ui/text/layout/text_layout_parts.h"
#include "zr/memory.h"
#include "zr/text_chars.h"

namespace textlayout {

FontIndex FontAt(TextRecHandle record, int32 offset) {
  const int32 runs = textrec::RunCount(record);
  if (runs < 1) return textrec::HeaderRun(record).font;
  return textrec::Runs(record)[GetFontRunIndex(record, offset)].font;
}

FontIndex RunCursor::FontFor(int32 offset) {
  // A hit needs no lookup. The initial range [0, -1) is empty, so the first call always looks up.
  // The cached range is not refreshed when the record's runs change, so a cursor must not outlive
  // such an edit.
  if (offset >= runStart_ && offset < runEnd_) return font_;
  const int32 runs = textrec::RunCount(record_);
  if (runs < 1) {
    font_ = textrec::HeaderRun(record_).font;
    runStart_ = 0;
    runEnd_ = INT32_MAX;
    return font_;
  }
  const int32 index = GetFontRunIndex(record_, offset);
  const TextRun *run = textrec::Runs(record_) + index;
  font_ = run->font;
  // The first run also covers offsets before its own start and the last one has no upper end, so
  // an offset at the text's end still finds a font.
  runStart_ = index == 0 ? 0 : run->start;
  runEnd_ = index + 1 < runs ? run[1].start : INT32_MAX;
  return font_;
}

void LineMetrics::Add(FontIndex font) {
  const FontEntry &entry = *FontEntryAt(FontOrAppFont(font));
  ascent = std::max<int32>(ascent, entry.ascent);
  // Descent and leading are compared as one sum: fonts with 3 + 2 and 4 + 0 give 5, not 4 + 2 = 6.
  descentLeading = std::max<int32>(descentLeading, entry.descent + entry.leading);
}

int32 PieceWidth(uInt32 mode, const uInt8 *bytes, int32 length, FontIndex font) {
  TextSize size{};
  // The display form's length goes into a copy, so that without a display form the raw bytes are
  // still measured with their own length.
  if (mode & (kTextModePassword | kTextModeHex)) {
    int32 shown = length;
    if (UPtr display = TXDisplayStr(mode, bytes, &shown, font)) {
      TTextSize(display, shown, font, &size);
      DSDisposePtr(display);
      return size.width;
    }
  }
  TTextSize(bytes, length, font, &size);
  return size.width;
}

int32 MeasureSpan(TextRecHandle record, int32 offset, int32 length, LineMetrics *metrics) {
  const uInt32 mode = textrec::Mode(record);
  const int32 runs = textrec::RunCount(record);
  const uInt8 *bytes = textrec::TextBytes(record);
  if (runs <= 1) {
    const FontIndex font = runs == 0 ? textrec::HeaderRun(record).font : textrec::Runs(record)[0].font;
    // The font is added even for a zero length, which gives an empty range a height.
    if (metrics) metrics->Add(font);
    return length > 0 ? PieceWidth(mode, bytes + offset, length, font) : 0;
  }
  // Cut at the run starts; a piece is measured in its run's font.
  int32 index = GetFontRunIndex(record, offset);
  int32 width = 0;
  const int32 end = offset + length;
  int32 at = offset;
  // The body runs at least once, so an empty range still adds the font of its run. With runs
  // starting at 0, 4 and 9, offset 2 and length 5 are measured as [2, 4) and [4, 7).
  do {
    const TextRun run = textrec::Runs(record)[index];
    const int32 runEnd = index + 1 < runs ? textrec::Runs(record)[index + 1].start : INT32_MAX;
    const int32 pieceEnd = std::min(end, runEnd);
    if (metrics) metrics->Add(run.font);
    if (pieceEnd > at) width += PieceWidth(mode, textrec::TextBytes(record) + at, pieceEnd - at, run.font);
    at = pieceEnd;
    ++index;
  } while (at < end);
  return width;
}

bool RangeHoldsSelection(TextRecHandle record, int32 offset, int32 length) {
  // Both ends count as inside: a caret at 5 is held by [0, 5) and by [5, 8).
  return textrec::SelStart(record) >= offset && textrec::SelEnd(record) <= offset + length;
}

}  // namespace textlayout

int32 TXMeasureRange(TextRecHandle record, LineEntry *entry, int32 length) {
  const int32 textLength = textrec::TextLength(record);
  const int32 start = std::clamp(entry->start, 0, textLength);
  // Start is clamped first, which keeps the upper bound here from going negative. In a text of 10
  // bytes, start 8 and length 5 measure 2 bytes.
  length = std::clamp(length, 0, textLength - start);
  textlayout::LineMetrics metrics;
  const int32 width = textlayout::MeasureSpan(record, start, length, &metrics);
  // The typing style's font counts towards the height of the line holding the selection, though no
  // byte may use it yet. Without runs MeasureSpan has already added that font.
  if (textrec::RunCount(record) > 0 && textlayout::RangeHoldsSelection(record, start, length))
    metrics.Add(textrec::HeaderRun(record).font);
  entry->ascent = int16(metrics.ascent);
  entry->height = int16(metrics.Height());
  // The entry's width stops at 32767, while the caller gets the full width back.
  entry->width = int16(std::min(width, 32767));
  return width;
}

int32 TXRangeWidth(TextRecHandle record, int32 offset, int32 length) {
  const int32 textLength = textrec::TextLength(record);
  offset = std::clamp(offset, 0, textLength);
  length = std::clamp(length, 0, textLength - offset);
  const int32 width = textlayout::MeasureSpan(record, offset, length, nullptr);
  // The margin is added on both sides only once a line table exists: width 100 with margin 2 gives
  // 104.
  return textrec::LineTable(record) ? width + 2 * TXMargin(record) : width;
}
