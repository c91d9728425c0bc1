// Recording edits for the next layout: one changed range is kept, widened
// to cover every edit since the last layout, with the net byte count.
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
  if (offset < lines->changeStart) {
    lines->changeLength += lines->changeStart - offset;
    lines->changeStart = offset;
  }
  lines->delta += inserted - removed;
  lines->changeLength += inserted - removed;
}
