// What the scrolling files share.
#pragma once

#include "ui/text/text_record_fields.h"

namespace textscroll {

// The line amounts of the record's position now (see text_scroll.cpp).
struct LineAmounts {
  int32 lineUp;    // down by this to show the line above (or the rest of a cut one)
  int32 lineDown;  // up by this to pass the first visible line
  int32 pageDown;  // the view height less this keeps the last whole line in view
};
LineAmounts Amounts(TextRecHandle record);
// The width of "M" in the typing font.
int32 ColumnStep(TextRecHandle record);
// The record's own scroll bars drawn again after a move.
void DrawBars(TextRecHandle record);

}  // namespace textscroll
