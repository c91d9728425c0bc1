// The layout pass of a text record, by kind: one line (kinds 0 and 7 to
// 15), lines at line ends only (2 and 5, with autosize 3 and 6), wrapped
// lines (1 and 4). Rotated records are laid out in unrotated coordinates:
// their dest rect is the unrotated text's, against the view rect turned a
// quarter about its centre. Every pass ends by pinning the scroll.
#include "ui/text/layout/text_layout_parts.h"
#include "zr/debug.h"

namespace textlayout {

bool LayOutSingleLine(TextRecHandle record, int32 margin) {
  UHandle table = textrec::LineTable(record);
  if (!table) {
    table = NewLineTable(1);
    if (!table) {
      DInternalWarn("Couldn't allocate lt");
      return false;
    }
    textrec::LineHeader(table)->goalH = kNoGoalH;
    textrec::LineTable(record) = table;
  } else if (SetLineCapacity(table, 1) != kErrNone) {
    DInternalWarn("Couldn't resize lt");
    return false;
  }
  const Rect view = UnrotatedView(record);
  LineEntry line{0, 0, 0, 0, 0};
  TXMeasureRange(record, &line, textrec::TextLength(record));
  line.widthWithoutBlanks = line.width;
  textrec::Lines(table)[0] = line;
  textrec::LineHeader(table)->count = 1;
  // The margin insets the text along its direction.
  textrec::DestRect(record) = LRect{view.top, view.left + 1 + margin, view.top + line.height, view.right - margin};
  return true;
}

}  // namespace textlayout

MgErr TXCalText(TextRecHandle record) {
  if (!textrec::Text(record)) {
    DInternalWarn("no text in TXCalText");
    return kErrArg;
  }
  const int32 margin = TXMargin(record);
  bool laidOut = false;
  switch (textrec::Kind(record)) {
    case kTextKindCharWrap:
    case kTextKindWordWrap: laidOut = textlayout::LayOutWrappedLines(record); break;
    case kTextKindHardBreaks:
    case kTextKindStacked: {
      laidOut = textlayout::LayOutHardBreakLines(record);
      if (!laidOut) break;
      // The text area is never narrower than the view.
      const Rect view = textlayout::UnrotatedView(record);
      const int32 viewWidth = view.right - view.left;
      LRect &dest = textrec::DestRect(record);
      if (2 * margin + dest.right - dest.left < viewWidth - 1) dest.right = dest.left + viewWidth - 2 * margin - 1;
      break;
    }
    case kTextKindAutosize:
    case kTextKindStackedAutosize: laidOut = textlayout::AutosizeView(record, margin); break;
    default: laidOut = textlayout::LayOutSingleLine(record, margin); break;
  }
  if (!laidOut) return kErrMemFull;
  if (textrec::LineTable(record)) textlayout::PinScroll(record, margin);
  return kErrNone;
}

void TXEnsureLayout(TextRecHandle record) {
  UHandle table = textrec::LineTable(record);
  if (table && !(textrec::LineHeader(table)->dirty & 1)) return;
  // A layout that could not be done keeps its change pending, so that the
  // next operation tries again rather than trusting the old lines.
  if (TXCalText(record) != kErrNone) return;
  if ((table = textrec::LineTable(record))) textrec::LineHeader(table)->dirty &= ~1;
}
