// Setting the selection of a text record.
#include "ui/text/text_record_fields.h"
#include "zr/text_style_runs.h"

// Clamps start into the text, then end between start and the length, so 8..3 in 10 bytes becomes
// 8..8, and refreshes the typing style.
void TSelectText(TextRecHandle record, int32 start, int32 end) {
  if (!textrec::BeginOperation(record)) return;
  const int32 length = textrec::TextLength(record);
  start = start < 0 ? 0 : start > length ? length : start;
  end = end < start ? start : end > length ? length : end;
  textrec::SelStart(record) = start;
  textrec::SelEnd(record) = end;
  TXTypingStyleFromSelection(record);
}
