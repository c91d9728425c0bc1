// Recording edits for the next layout: one changed range of the current
// text is kept, widened to cover every edit since the last layout, with
// the net byte count.
#include "ui/text/text_record_fields.h"
#include "zr/text_layout.h"

void TXMarkChanged(TextRecHandle record, int32 offset, int32 removed, int32 inserted) {
  const UHandle table = textrec::LineTable(record);
  if (!table) return;
  LineTableHeader *lines = textrec::LineHeader(table);
  if (offset < 0) {
    lines->changeStart = -1;
    lines->dirty |= 1;
    return;
  }
  if (removed == 0 && inserted == 0) return;
  if (!(lines->dirty & 1)) {
    lines->changeStart = offset;
    lines->changeLength = inserted;
    lines->delta = inserted - removed;
    lines->dirty |= 1;
    return;
  }
  if (lines->changeStart < 0) return;  // everything is laid out again anyway
  // The pending range [start, end) of the current text becomes the
  // smallest range of the new text that holds both it and this edit's
  // inserted bytes. Its end moves with the edit when it lies after the
  // removed bytes and stops at the inserted ones when they swallowed it; a
  // range that ended before an edit further on is stretched to cover it,
  // so that no edited line is taken for an unchanged one.
  const int32 start = lines->changeStart;
  const int32 end = start + lines->changeLength;
  int32 movedEnd = end;
  if (end >= offset + removed)
    movedEnd = end + inserted - removed;
  else if (end > offset)
    movedEnd = offset + inserted;
  const int32 newStart = offset < start ? offset : start;
  const int32 newEnd = movedEnd > offset + inserted ? movedEnd : offset + inserted;
  lines->changeStart = newStart;
  lines->changeLength = newEnd - newStart;
  lines->delta += inserted - removed;
}
