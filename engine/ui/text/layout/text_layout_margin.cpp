// The inset of a record's text on both sides under the margin mode: a
// tenth of the line height of the font at offset 0.
#include "ui/text/layout/text_layout_parts.h"

int32 TXMargin(TextRecHandle record) {
  if (!(textrec::Mode(record) & kTextModeMargin)) return 0;
  textlayout::LineMetrics metrics;
  metrics.Add(textlayout::FontAt(record, 0));
  return metrics.Height() / 10;
}
