// The lines of a text record as its owners see them: how many, the bytes
// of one, and selecting one.
#include <cstring>

#include "ui/text/text_record_fields.h"
#include "zr/draw.h"
#include "zr/memory.h"
#include "zr/text_layout.h"

int32 TNLines(TextRecHandle record) {
  if (!textrec::BeginOperation(record)) return -1;
  TXEnsureLayout(record);
  const UHandle table = textrec::LineTable(record);
  return table ? textrec::LineHeader(table)->count : -1;
}

namespace textops {

// The offsets of line `line` of the laid-out record; false for an index
// outside its table.
bool LineBounds(TextRecHandle record, int32 line, int32 *start, int32 *end) {
  const UHandle table = textrec::LineTable(record);
  const int32 count = textrec::LineHeader(table)->count;
  if (line < 0 || line >= count) return false;
  const LineEntry *lines = textrec::Lines(table);
  *start = lines[line].start;
  *end = line + 1 < count ? lines[line + 1].start : textrec::TextLength(record);
  return true;
}

}  // namespace textops

void TSelectLine(TextRecHandle record, int32 line, int32 *start, int32 *end) {
  if (!textrec::BeginOperation(record)) return;
  TXEnsureLayout(record);
  int32 lineStart = -1, lineEnd = -1;
  // The empty line after a final line end holds no text to select.
  const bool selectable = textrec::LineTable(record) && textops::LineBounds(record, line, &lineStart, &lineEnd) &&
                          !(line > 0 && lineStart == textrec::TextLength(record));
  if (selectable) {
    TSelectText(record, lineStart, lineEnd);
    textrec::Flags(record) |= kTextRecHighlightShown;
  } else {
    lineStart = lineEnd = -1;
    textrec::Flags(record) &= ~kTextRecHighlightShown;
  }
  if (start) *start = lineStart;
  if (end) *end = lineEnd;
  TDraw(record);
}

MgErr TGetLineText(TextRecHandle record, int32 line, UHandle *handle, int32 *start, int32 *end) {
  if (!textrec::BeginOperation(record)) return kErrArg;
  TXEnsureLayout(record);
  int32 lineStart = 0, lineEnd = textrec::TextLength(record);
  if (textrec::LineTable(record) && !textops::LineBounds(record, line, &lineStart, &lineEnd)) {
    if (handle && *handle) DSDisposeHandle(*handle);
    if (handle) *handle = nullptr;
    if (start) *start = 0;
    if (end) *end = 0;
    return kErrArg;
  }
  if (start) *start = lineStart;
  if (end) *end = lineEnd;
  if (!handle) return kErrNone;
  const int32 count = lineEnd - lineStart;
  if (const MgErr err = DSSetHandleSizeOrNew(handle, int32(offsetof(LStr, str)) + count)) return err;
  LStr *out = reinterpret_cast<LStr *>(**handle);
  out->cnt = count;
  if (count) std::memcpy(out->str, textrec::TextBytes(record) + lineStart, size_t(count));
  return kErrNone;
}
