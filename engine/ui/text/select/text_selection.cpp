// The selection of a text record: setting it, reading it, extending it by
// a drag or a shifted key, and flipping its highlight on the screen. The
// highlight is drawn by inversion, so flag 0x800 (shown) is kept exactly
// in step with what the screen holds: drawing it twice would take it
// away again.
#include <algorithm>

#include "ui/text/layout/text_layout_parts.h"
#include "ui/text/select/text_select_parts.h"
#include "zr/debug.h"
#include "zr/text_draw.h"
#include "zr/text_edit.h"
#include "zr/text_style_runs.h"
#include "zr/window_port.h"

void TSelectText(TextRecHandle record, int32 start, int32 end) {
  if (!textrec::BeginOperation(record)) return;
  const int32 length = textrec::TextLength(record);
  const bool wasEmpty = textrec::SelStart(record) == textrec::SelEnd(record);
  start = start < 0 ? 0 : start > length ? length : start;
  end = end < start ? start : end > length ? length : end;
  textrec::SelStart(record) = start;
  textrec::SelEnd(record) = end;
  TXTypingStyleFromSelection(record);
  const bool isEmpty = start == end;
  if ((textrec::Flags(record) & kTextRecActive) && wasEmpty != isEmpty)
    TXRestartBlink(isEmpty ? textops::kFirstBlinkMs : 0);
}

Bool32 TGetSelection(TextRecHandle record, int32 *start, int32 *end) {
  if (!record) {
    if (start) *start = 0;
    if (end) *end = 0;
    return 0;
  }
  if (start) *start = textrec::SelStart(record);
  if (end) *end = textrec::SelEnd(record);
  return textrec::SelStart(record) != textrec::SelEnd(record);
}

void TXToggleSelection(TextRecHandle record, Bool32) {
  if (textrec::Flags(record) & kTextRecCollapsed) return;
  if (!textrec::LineTable(record)) {
    DPrintf("Why do we not have a sysTE?");
    return;
  }
  const WindHandle window = TXCaretWindow();
  WSetupRec setup{};
  if (window) WSetup(window, &setup);
  textops::ToggleHighlight(record);
  if (window) WRestore(&setup);
}

Bool32 TXExtendSelection(TextRecHandle record, Bool32 anchorAtLineStart, Bool32 movingAtLineStart, int32 anchor,
                         int32 moving) {
  if (!textrec::LineTable(record)) return 0;
  const int32 length = textrec::TextLength(record);
  anchor = std::clamp(anchor, int32(0), length);
  moving = std::clamp(moving, int32(0), length);
  uInt32 &flags = textrec::Flags(record);
  const int32 oldStart = textrec::SelStart(record), oldEnd = textrec::SelEnd(record);
  const bool oldStartFlag = flags & kTextRecAnchorAtLineStart, oldEndFlag = flags & kTextRecCaretAtLineStart;

  textrec::SelStart(record) = std::min(anchor, moving);
  textrec::SelEnd(record) = std::max(anchor, moving);
  textrec::LineHeader(textrec::LineTable(record))->activeEnd = moving < anchor ? 1 : 0;
  if (moving < anchor) {
    flags = (flags | kTextRecCaretAtLineStart) & ~kTextRecAnchorAtLineStart;
  } else if (moving > anchor) {
    flags = (flags | kTextRecAnchorAtLineStart) & ~kTextRecCaretAtLineStart;
  } else if (flags & kTextRecCaretAtLineStart) {
    flags |= kTextRecAnchorAtLineStart;
  } else {
    flags &= ~kTextRecAnchorAtLineStart;
  }
  // The ends as the screen shows them: the start of the selection with the
  // flag of whichever end lies there, the end likewise.
  const bool newStartFlag = moving < anchor ? movingAtLineStart : anchorAtLineStart;
  const bool newEndFlag = moving < anchor ? anchorAtLineStart : movingAtLineStart;
  const int32 newStart = textrec::SelStart(record), newEnd = textrec::SelEnd(record);
  const int32 oldFrom = TXOffsetToPoint(record, oldStart, oldStartFlag, nullptr);
  const int32 oldTo = TXOffsetToPoint(record, oldEnd, oldEndFlag, nullptr);
  const int32 newFrom = TXOffsetToPoint(record, newStart, newStartFlag, nullptr);
  const int32 newTo = TXOffsetToPoint(record, newEnd, newEndFlag, nullptr);
  if (oldStart == newStart && oldEnd == newEnd && oldFrom == newFrom && oldTo == newTo) return 0;

  if (textrec::Flags(record) & kTextRecCollapsed) return 1;
  const bool shown = flags & kTextRecHighlightShown;
  const bool overlap = oldStart < oldEnd && newStart < newEnd && oldStart < newEnd && newStart < oldEnd;
  if (shown && overlap) {
    // Only the differences at each end change colour.
    if (oldStart != newStart)
      TXHiliteRange(record, std::min(oldStart, newStart), 0, std::max(oldStart, newStart), 0, 0);
    if (oldEnd != newEnd) TXHiliteRange(record, std::min(oldEnd, newEnd), 0, std::max(oldEnd, newEnd), 0, 0);
    return 1;
  }
  if (shown) TXHiliteRange(record, oldStart, oldStartFlag, oldEnd, oldEndFlag, 0);
  TXHiliteRange(record, newStart, newStartFlag, newEnd, newEndFlag, 0);
  flags |= kTextRecHighlightShown;
  return 1;
}
