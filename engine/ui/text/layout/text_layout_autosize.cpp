// Autosize (kinds 3 and 6): the view rect follows the laid-out text. The
// text is laid out from the view's top left, moved to keep the view's
// right edge or centre for right-justified or centred text, and the view
// becomes the text's rect with the margin on both sides: added on the
// right for left-justified text, on the left for right-justified text and
// shared for centred text, so that the edge the text hangs from stays.
#include "ui/text/layout/text_layout_parts.h"

namespace textlayout {

bool AutosizeView(TextRecHandle record, int32 margin) {
  const Rect view = UnrotatedView(record);
  textrec::DestRect(record) = LRect{view.top, view.left + 1, view.bottom, view.right};
  if (!LayOutHardBreakLines(record)) return false;
  LRect &dest = textrec::DestRect(record);
  const uInt32 justify = textrec::Mode(record) & kTextModeJustifyMask;
  int32 shift = 0;
  if (justify == kTextModeJustifyRight)
    shift = view.right - dest.right;
  else if (justify == kTextModeJustifyCentre)
    shift = (view.right + view.left) / 2 - (dest.right + dest.left - 1) / 2;
  dest.left += shift;
  dest.right += shift;
  Rect sized = {int16(dest.top), int16(dest.left - 1), int16(dest.bottom), int16(dest.right)};
  sized.left = int16(sized.left - margin);
  sized.right = int16(sized.right + margin);
  if (justify == kTextModeJustifyRight) {
    sized.left = int16(sized.left - margin);
    sized.right = int16(sized.right - margin);
  } else if (justify != kTextModeJustifyCentre) {
    sized.left = int16(sized.left + margin);
    sized.right = int16(sized.right + margin);
  }
  if (textrec::Rotated(record)) RotateRect90(&sized);
  TXSetViewRect(record, &sized);
  return true;
}

}  // namespace textlayout
