// Line tables and the lines every layout kind shares: the empty line at
// the text's end and the line-end pairs.
#include <algorithm>

#include "ui/text/layout/text_layout_parts.h"
#include "zr/geometry.h"
#include "zr/memory.h"
#include "zr/text_chars.h"

namespace textlayout {

UHandle NewLineTable(int32 capacity) {
  return AZNewHClr(sizeof(LineTableHeader) + size_t(capacity) * sizeof(LineEntry));
}

MgErr SetLineCapacity(UHandle table, int32 capacity) {
  return AZSetHandleSize(table, int32(sizeof(LineTableHeader)) + capacity * int32(sizeof(LineEntry)));
}

LineEntry FinalEmptyLine(TextRecHandle record) {
  const int32 length = textrec::TextLength(record);
  const int32 runs = textrec::RunCount(record);
  const bool typingStyle = length == 0 || textrec::SelStart(record) == length || runs == 0;
  const FontIndex font = typingStyle ? textrec::HeaderRun(record).font : textrec::Runs(record)[runs - 1].font;
  LineMetrics metrics;
  metrics.Add(font);
  return LineEntry{length, int16(metrics.ascent), int16(metrics.Height()), 0, 0};
}

int32 SkipLineEnd(TextRecHandle record, int32 offset, RunCursor *runs) {
  const int32 length = textrec::TextLength(record);
  const uInt8 *bytes = textrec::TextBytes(record);
  if (offset >= length) return offset;
  const FontIndex font = runs->FontFor(offset);
  const bool cr = TXIsCR(bytes + offset, font);
  if (!cr && !TXIsLF(bytes + offset, font)) return offset;
  const int32 next = TNextCharPos(bytes, offset, font);
  if (next >= length) return length;
  const FontIndex nextFont = runs->FontFor(next);
  // CR LF and LF CR are one break; both belong to the line they end.
  if (cr ? TXIsLF(bytes + next, nextFont) : TXIsCR(bytes + next, nextFont))
    return std::min(TNextCharPos(bytes, next, nextFont), length);
  return next;
}

Rect UnrotatedView(TextRecHandle record) {
  Rect view = textrec::ViewRect(record);
  if (textrec::Rotated(record)) RotateRect90(&view);
  return view;
}

}  // namespace textlayout
