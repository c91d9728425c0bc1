// The layout pass of a text record, by kind: one line (kinds 0 and 7 to
// 15), lines at line ends only (2 and 5, with autosize 3 and 6), wrapped
// lines (1 and 4). Rotated records are laid out in unrotated coordinates:
// their dest rect is the unrotated text's, against the view rect turned a
// quarter about its centre. Every pass ends by pinning the scroll.
#include "ui/text/text_layout_parts.h"
#include "zr/debug.h"

namespace textlayout {

void LayOutSingleLine(TextRecHandle record, int32 margin) {
  UHandle table = textrec::LineTable(record);
  if (!table) {
    table = NewLineTable(1);
    if (!table) {
      DInternalWarn("Couldn't allocate lt");
      return;
    }
    textrec::LineHeader(table)->goalH = kNoGoalH;
    textrec::LineTable(record) = table;
  } else if (SetLineCapacity(table, 1) != kErrNone) {
    DInternalWarn("Couldn't resize lt");
    return;
  }
  const Rect view = UnrotatedView(record);
  LineEntry line{0, 0, 0, 0, 0};
  TXMeasureRange(record, &line, textrec::TextLength(record));
  line.widthWithoutBlanks = line.width;
  textrec::Lines(table)[0] = line;
  textrec::LineHeader(table)->count = 1;
  // The margin insets the text along its direction.
  textrec::DestRect(record) = LRect{view.top, view.left + 1 + margin, view.top + line.height, view.right - margin};
}

}  // namespace textlayout

void TXCalText(TextRecHandle record) {
  if (!textrec::Text(record)) {
    DInternalWarn("no text in TXCalText");
    return;
  }
  const int32 margin = TXMargin(record);
  switch (textrec::Kind(record)) {
    case kTextKindCharWrap:
    case kTextKindWordWrap: textlayout::LayOutWrappedLines(record); break;
    case kTextKindHardBreaks:
    case kTextKindStacked: {
      textlayout::LayOutHardBreakLines(record);
      // The text area is never narrower than the view.
      const Rect view = textlayout::UnrotatedView(record);
      const int32 viewWidth = view.right - view.left;
      LRect &dest = textrec::DestRect(record);
      if (2 * margin + dest.right - dest.left < viewWidth - 1) dest.right = dest.left + viewWidth - 2 * margin - 1;
      break;
    }
    case kTextKindAutosize:
    case kTextKindStackedAutosize: textlayout::AutosizeView(record, margin); break;
    default: textlayout::LayOutSingleLine(record, margin); break;
  }
  if (textrec::LineTable(record)) textlayout::PinScroll(record, margin);
}

void TXEnsureLayout(TextRecHandle record) {
  UHandle table = textrec::LineTable(record);
  if (!table || (textrec::LineHeader(table)->dirty & 1)) TXCalText(record);
  if ((table = textrec::LineTable(record))) textrec::LineHeader(table)->dirty &= ~1;
}
